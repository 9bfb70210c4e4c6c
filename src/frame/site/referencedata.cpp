#include "frame/site/referencedata.h"

#include "platform/textflag.h"

#include <cmath>

namespace qorid {

namespace {

// A null database value.
const QVariant null;

// ---------------------------------------------------------------------------
// Numbered messages. Only the numbers are fixed by the program; the texts
// are what a new site starts with and may be changed by the site.

struct Message {
    int number;
    const char *text;
};

const Message messages[] = {
    // Headers of every numbered message box: "<778> <number>" when the
    // number exists, "<779>" when it does not.
    {778, "QorID message"},
    {779, "QorID error"},

    // Login and logout through the login component (shown before the system
    // database is open, so the operator usually sees the number instead).
    {749, "Unable to start the login component"},
    {750, "Unable to end the login session"},

    // Connecting the card-holder database at start-up and after a switch:
    // 644, the error text, then 645 + " " + 646 on one line.
    {644, "Unable to connect to the employee database"},
    {645, "Please check that the database location is correct"},
    {646, "and that the database server is running"},
    // Connecting a listed card-holder database while adding signature tables:
    // 812, the error text, then 813.
    {812, "Unable to connect to the employee database"},
    {813, "Please check its location in the database list"},

    // Composing the card-holder list query.
    {591, "The employee list has no query text to filter"},

    // Main window status bar: "Current Group" panel after "Show All
    // Employees", and the "Employee Count" panel's text before the count.
    {569, "All Employees"},
    {586, "Employee Count:"},
    // Main window commands that drive outside components.
    {589, "Unable to create the new visitors database"},
    {596, "Unable to show the About box"},

    // Group forms: translating their texts when shown.
    {10, "Unable to translate the texts of this window"},
    // Group membership window: shown after the card-holder's post name.
    {672, " is a member of these groups:"},
    // Adding a card-holder to a group: 820 + staff number + 821.
    {819, "Please select a group"},
    {820, "Please select the group to which employee"},
    {821, "is to be added"},
    // Removing a card-holder from a group: 823 + staff number + 822.
    {822, "is to be removed"},
    {823, "Please select the group from which employee"},
    // New-group assistant: caption of "Next" on the name page and back again.
    {241, "&Finish"},
    {242, "&Next >"},
    // New-group assistant: checks of the new group's name.
    {202, "Please enter a name for the group"},
    {851, "A group name must not contain an apostrophe (')"},
    {203, "The group could not be created; a group of this name may already exist"},
    // Maintain groups: deleting a group.
    {201, "Are you sure you wish to delete this group?"},

    // Batch printing: opening the list of card-holder databases.
    {940, "No employee databases are listed in the database list"},
    {837, "Unable to open the employee database"},

    // Progress window of the access compilation and employee access: shown
    // directly after "QorID" in the window caption.
    {573, " - Please wait"},
};

SeedRows messageTable()
{
    SeedRows seed{SiteDatabase::System, QStringLiteral("messages"), {QStringLiteral("ikey"), QStringLiteral("MessageEN")}, {}};
    for (const Message &message : messages)
        seed.rows.push_back({message.number, QString::fromUtf8(message.text)});
    return seed;
}

// ---------------------------------------------------------------------------
// Field captions. Data labels and barcodes name card-holder fields by these
// captions, so they must be unique; "Employee Number", "Post Name",
// "Department" and "Division" are used by the default template.

struct Caption {
    const char *fieldName;
    const char *caption;
    const char *type; // A text, D date, N number, I integer, L flag, M memo
    int fieldSize;
};

// The columns of `master`, in the order the card-holder data module lists
// them. Their AFIELD numbers are 1001, 1002, ... in this order; the numbers
// are also the keys of the field selection, so never reorder this list.
const Caption masterCaptions[] = {
    {"StaffNo", "Employee Number", "A", 20},
    {"Surname", "Surname", "A", 50},
    {"Forenames", "Forenames", "A", 50},
    {"MaidenName", "Maiden Name", "A", 50},
    {"KnownAs", "Known As", "A", 50},
    {"PostName", "Post Name", "A", 50},
    {"Address1", "Address Line 1", "A", 50},
    {"Address2", "Address Line 2", "A", 50},
    {"Address3", "Address Line 3", "A", 50},
    {"Address4", "Address Line 4", "A", 50},
    {"Address5", "Address Line 5", "A", 50},
    {"Address6", "Address Line 6", "A", 50},
    {"HomeTel", "Home Telephone", "A", 30},
    {"WorkTel", "Work Telephone", "A", 30},
    {"PagerNo", "Pager Number", "A", 30},
    {"FaxTel", "Fax Number", "A", 30},
    {"Email", "Email", "A", 100},
    {"MobileTel", "Mobile Telephone", "A", 30},
    {"AStatus", "Status", "A", 30},
    {"NInumber", "NI Number", "A", 20},
    {"ATitle", "Title", "A", 20},
    {"Division", "Division", "A", 50},
    {"Department", "Department", "A", 50},
    {"JobTitle", "Job Title", "A", 50},
    {"ALocation", "Location", "A", 50},
    {"FPTime", "Full or Part Time", "A", 20},
    {"ContractType", "Contract Type", "A", 30},
    {"ContractEndDate", "Contract End Date", "D", 10},
    {"NoticePeriod", "Notice Period", "A", 30},
    {"PayPeriod", "Pay Period", "A", 20},
    {"NPay", "Pay", "N", 12},
    {"PayBasis", "Pay Basis", "A", 20},
    {"ContractualHours", "Contractual Hours", "N", 8},
    {"AllowOvertime", "Overtime Allowed", "L", 5},
    {"AGrade", "Grade", "A", 20},
    {"PointOnScale", "Point on Scale", "A", 20},
    {"CostCode", "Cost Code", "A", 20},
    {"Payroll", "Payroll", "A", 30},
    {"Gender", "Gender", "A", 10},
    {"Ethnic", "Ethnic Origin", "A", 50},
    {"MaritalStatus", "Marital Status", "A", 20},
    {"DrivingLicence", "Driving Licence", "A", 30},
    {"DOB", "Date of Birth", "D", 10},
    {"DateOfRetire", "Retirement Date", "D", 10},
    {"DateofJoin", "Date Joined", "D", 10},
    {"DateofLeaving", "Date Left", "D", 10},
    {"DatePensionJoin", "Pension Join Date", "D", 10},
    {"DateEndProbation", "Probation End Date", "D", 10},
    {"TaxCode", "Tax Code", "A", 10},
    {"ContributionLetter", "Contribution Letter", "A", 5},
    {"LeaveCF", "Leave Carried Forward", "N", 8},
    {"User1", "User Field 1", "A", 50},
    {"User2", "User Field 2", "A", 50},
    {"User3", "User Field 3", "A", 50},
    {"User4", "User Field 4", "A", 50},
    {"UserDate1", "User Date 1", "D", 10},
    {"UserDate2", "User Date 2", "D", 10},
    {"UserNo1", "User Number 1", "N", 12},
    {"UserNo2", "User Number 2", "N", 12},
    {"YearJoin", "Year Joined", "I", 4},
    {"YearLeft", "Year Left", "I", 4},
    {"SAge", "Age", "I", 3},
    {"LeaveAllowance", "Leave Allowance", "N", 8},
    {"LeaveTaken", "Leave Taken", "N", 8},
    {"LeaveRemaining", "Leave Remaining", "N", 8},
    {"ISchemeId", "Scheme Number", "I", 10},
    {"Spare1", "Spare 1", "A", 50},
    {"Spare2", "Spare 2", "A", 50},
    {"Spare3", "Spare 3", "A", 50},
    {"Spare4", "Spare 4", "A", 50},
    {"ACurrency", "Currency", "A", 10},
    {"ABloodType", "Blood Type", "A", 10},
    {"AURL", "Web Address", "A", 100},
    {"DIncrementDate", "Increment Date", "D", 10},
    {"DSchEffDate", "Scheme Effective Date", "D", 10},
    {"LManHol", "Manual Holidays", "L", 5},
    {"NWTE", "Whole-Time Equivalent", "N", 8},
    {"NServiceDays", "Service Days", "N", 8},
};
constexpr int firstMasterField = 1001;

// The visitor register's captions, exactly as the fingerprint manager
// registers them when it creates the table; that registration skips rows
// whose AFIELD exists, so delivering them here changes nothing.
struct NumberedCaption {
    int field;
    Caption caption;
};

const NumberedCaption visitorCaptions[] = {
    {2343101, {"staffno", "Employee Number", "A", 20}},
    {2343102, {"aForename", "Forename", "A", 20}},
    {2343103, {"asurname", "Surname", "A", 20}},
    {2343104, {"avisiting", "Visiting", "A", 20}},
    {2343105, {"dfrom", "From", "D", 20}},
    {2343106, {"dto", "To", "D", 20}},
    {2343107, {"MNotes", "Notes", "M", 20}},
    {2343108, {"acarreg", "Car registration", "A", 20}},
    {2343109, {"aCompany", "Company", "A", 20}},
};

QVariantList captionRow(int field, const QString &table, const Caption &caption, bool mandatory)
{
    return {field,
            table,
            QString::fromUtf8(caption.fieldName),
            QString::fromUtf8(caption.caption),
            QString::fromUtf8(caption.type),
            caption.fieldSize,
            flagText(true),
            flagText(mandatory)};
}

SeedRows captionLabels()
{
    SeedRows seed{SiteDatabase::System,
                  QStringLiteral("label"),
                  {QStringLiteral("AFIELD"), QStringLiteral("TABLENAME"), QStringLiteral("FIELDNAME"), QStringLiteral("CAPTION"),
                   QStringLiteral("ATYPE"), QStringLiteral("IFIELDSIZE"), QStringLiteral("ALLOWQUERY"), QStringLiteral("LMANDATORY")},
                  {}};
    int field = firstMasterField;
    for (const Caption &caption : masterCaptions) {
        const bool isKey = field == firstMasterField; // the staff number
        seed.rows.push_back(captionRow(field++, QStringLiteral("master"), caption, isKey));
    }
    for (const NumberedCaption &visitor : visitorCaptions)
        seed.rows.push_back(captionRow(visitor.field, QStringLiteral("Visitors"), visitor.caption, false));
    return seed;
}

// The card-holder list takes its field captions from the `label` rows of the
// tables whose data set is the card-holder query "QRYEMPDTS".
SeedRows captionTables()
{
    return {SiteDatabase::System,
            QStringLiteral("tables"),
            {QStringLiteral("TABLENAME"), QStringLiteral("TABLEDISPLAYNAME"), QStringLiteral("ATYPE"), QStringLiteral("ALLOWQUERY"),
             QStringLiteral("Dataset")},
            {
                {QStringLiteral("master"), QStringLiteral("Employee details"), QStringLiteral("Employee"), QStringLiteral("True"),
                 QStringLiteral("QRYEMPDTS")},
                {QStringLiteral("Visitors"), QStringLiteral("Visitor information"), QStringLiteral("Employee"), QStringLiteral("True"), null},
            }};
}

// ---------------------------------------------------------------------------
// Paper sizes, each in its own unit ("MM" or "Inches").

SeedRows paperTypes()
{
    return {SiteDatabase::System,
            QStringLiteral("tidPaperTypes"),
            {QStringLiteral("APAPERNAME"), QStringLiteral("IWIDTH"), QStringLiteral("IHEIGHT"), QStringLiteral("AUNITS")},
            {
                {QStringLiteral("A3"), 297.0, 420.0, QStringLiteral("MM")},
                {QStringLiteral("A4"), 210.0, 297.0, QStringLiteral("MM")},
                {QStringLiteral("A5"), 148.0, 210.0, QStringLiteral("MM")},
                {QStringLiteral("A6"), 105.0, 148.0, QStringLiteral("MM")},
                {QStringLiteral("B5"), 176.0, 250.0, QStringLiteral("MM")},
                {QStringLiteral("Letter"), 8.5, 11.0, QStringLiteral("Inches")},
                {QStringLiteral("Legal"), 8.5, 14.0, QStringLiteral("Inches")},
                {QStringLiteral("Executive"), 7.25, 10.5, QStringLiteral("Inches")},
                {QStringLiteral("Tabloid"), 11.0, 17.0, QStringLiteral("Inches")},
                // ID-1 plastic card, landscape like the card templates.
                {QStringLiteral("CR80 card"), 85.6, 53.98, QStringLiteral("MM")},
            }};
}

// ---------------------------------------------------------------------------
// Label-sheet catalogue. The catalogue is kept in inches; sheets designed in
// millimetres are converted here. The first label's position is measured
// from the sheet's corner (a page made from the catalogue has no margins).

struct Sheet {
    const char *paper;
    const char *description;
    double top, left, width, height, horizontalGap, verticalGap;
    int across, down;
};

const Sheet metricSheets[] = {
    {"A4", "2 x 5 labels 85 x 54 mm (business cards)", 13.5, 15.0, 85.0, 54.0, 10.0, 0.0, 2, 5},
    {"A4", "2 x 4 labels 99.1 x 67.7 mm", 13.1, 4.65, 99.1, 67.7, 2.5, 0.0, 2, 4},
    {"A4", "2 x 7 labels 99.1 x 38.1 mm", 15.15, 4.65, 99.1, 38.1, 2.5, 0.0, 2, 7},
    {"A4", "2 x 8 labels 99.1 x 33.9 mm", 12.9, 4.65, 99.1, 33.9, 2.5, 0.0, 2, 8},
    {"A4", "3 x 6 labels 63.5 x 46.6 mm", 8.7, 7.25, 63.5, 46.6, 2.5, 0.0, 3, 6},
    {"A4", "3 x 7 labels 63.5 x 38.1 mm", 15.15, 7.25, 63.5, 38.1, 2.5, 0.0, 3, 7},
    {"A4", "3 x 8 labels 70 x 37 mm", 0.5, 0.0, 70.0, 37.0, 0.0, 0.0, 3, 8},
    {"A4", "4 x 10 labels 48.5 x 25.4 mm", 21.5, 8.0, 48.5, 25.4, 0.0, 0.0, 4, 10},
};

const Sheet inchSheets[] = {
    {"Letter", "2 x 5 labels 3.5 x 2 in (business cards)", 0.5, 0.75, 3.5, 2.0, 0.0, 0.0, 2, 5},
    {"Letter", "2 x 3 labels 4 x 3.333 in", 0.5, 0.15625, 4.0, 3.3333, 0.1875, 0.0, 2, 3},
    {"Letter", "2 x 7 labels 4 x 1.333 in", 0.8334, 0.15625, 4.0, 1.3333, 0.1875, 0.0, 2, 7},
    {"Letter", "2 x 10 labels 4 x 1 in", 0.5, 0.15625, 4.0, 1.0, 0.1875, 0.0, 2, 10},
    {"Letter", "3 x 10 labels 2.625 x 1 in", 0.5, 0.1875, 2.625, 1.0, 0.125, 0.0, 3, 10},
    {"Letter", "4 x 20 labels 1.75 x 0.5 in", 0.5, 0.3, 1.75, 0.5, 0.3, 0.0, 4, 20},
};

// Millimetres to inches, rounded up in the fourth decimal: the page editor
// truncates when it converts back, so a 85 mm label must come back as 85 mm
// rather than 84.
double inchesFromMm(double mm) { return std::ceil(mm / 25.4 * 10000.0 - 1e-6) / 10000.0; }

QVariantList sheetRow(const Sheet &sheet, double (*toInches)(double))
{
    return {QString::fromUtf8(sheet.paper),
            QString::fromUtf8(sheet.description),
            toInches(sheet.top),
            toInches(sheet.left),
            toInches(sheet.width),
            toInches(sheet.height),
            toInches(sheet.horizontalGap),
            toInches(sheet.verticalGap),
            sheet.across,
            sheet.down};
}

SeedRows labelSheets()
{
    SeedRows seed{SiteDatabase::System,
                  QStringLiteral("srwLabel"),
                  {QStringLiteral("APAPER"), QStringLiteral("ADESC"), QStringLiteral("ILABELTOP"), QStringLiteral("ILABELLEFT"),
                   QStringLiteral("ILABELWIDTH"), QStringLiteral("ILABELHEIGHT"), QStringLiteral("ILABELHGAP"), QStringLiteral("ILABELVGAP"),
                   QStringLiteral("ILABELACROSS"), QStringLiteral("ILABELDOWN")},
                  {}};
    for (const Sheet &sheet : metricSheets)
        seed.rows.push_back(sheetRow(sheet, inchesFromMm));
    for (const Sheet &sheet : inchSheets)
        seed.rows.push_back(sheetRow(sheet, [](double inches) { return inches; }));
    return seed;
}

// ---------------------------------------------------------------------------
// Default template "Main": the rows the default-template routine inserts,
// keys and values as that routine writes them (flags in its own mixed case).

constexpr int lastDefaultTemplateKey = 156351;

SeedRows defaultTemplate()
{
    return {SiteDatabase::System,
            QStringLiteral("tid"),
            {QStringLiteral("IDNAME"), QStringLiteral("APLACEMENT"), QStringLiteral("ADESCRIPTION"), QStringLiteral("ILENGTH"),
             QStringLiteral("TRANCOLOUR"), QStringLiteral("ATRANSPARENT"), QStringLiteral("IEMPTOP"), QStringLiteral("IEMPLEFT"),
             QStringLiteral("IEMPWIDTH"), QStringLiteral("IEMPHEIGHT"), QStringLiteral("IHEIGHT"), QStringLiteral("LEMPIMGOFF"),
             QStringLiteral("ALOGOTRANCOLOUR"), QStringLiteral("ALOGOTRANSPARENT"), QStringLiteral("ILOGOTOP"), QStringLiteral("ILOGOLEFT"),
             QStringLiteral("ILOGOWIDTH"), QStringLiteral("LLOGOIMGOFF"), QStringLiteral("ILOGOHEIGHT")},
            {
                {QStringLiteral("Main"), QStringLiteral("Normal"), QStringLiteral(" "), 321, QStringLiteral("clWindow"), QStringLiteral("true"), 0,
                 222, 96, 125, 202, QStringLiteral("true"), QStringLiteral("clWindow"), QStringLiteral("True"), 0, 0, 0, QStringLiteral("False"), 0},
            }};
}

struct Element {
    int key;
    const char *name;
    const char *caption;
    int top, left;
    const char *transparent;
    const char *fontStyle; // nullptr: NULL
    const char *fontName;
    int fontSize;
};

const Element defaultElements[] = {
    {156337, "lblMagInfo", "lblMagInfo", 136, 56, "False", nullptr, "Times New Roman", 8},
    {156338, "Label4", "Post Name", 103, 7, "True", "FSBOLD", "MS Sans Serif", 8},
    {156339, "Label6", "Department", 126, 7, "True", "FSBOLD", "MS Sans Serif", 8},
    {156340, "Label7", "Division", 152, 7, "True", "FSBOLD", "MS Sans Serif", 8},
    {156342, "Label0", "Tarvex ", 4, 100, "True", "FSBOLDFSITALIC", "Tahoma", 12},
    {156344, "LblData3", "[Post Name]", 103, 100, "True", nullptr, "MS Sans Serif", 8},
    {156345, "LblData4", "[Department]", 126, 100, "True", nullptr, "MS Sans Serif", 8},
    {156346, "LblData5", "[Division]", 151, 100, "True", nullptr, "MS Sans Serif", 8},
    {156347, "Label3", "Employee Number", 29, 106, "True", "FSBOLD", "MS Sans Serif", 8},
    {156348, "LblData2", "[Employee Number]", 49, 107, "True", nullptr, "MS Sans Serif", 8},
    {156349, "Label2", "ID Expire Date", 185, 152, "True", "FSBOLD", "MS Sans Serif", 8},
    {156350, "Label5", "", 104, 160, "True", nullptr, "MS Sans Serif", 8},
    {lastDefaultTemplateKey, "LblData1", "[ID Expire Date]", 185, 239, "True", nullptr, "MS Sans Serif", 8},
};

SeedRows defaultTemplateElements()
{
    SeedRows seed{SiteDatabase::System,
                  QStringLiteral("tidLabels"),
                  {QStringLiteral("IDNAME"), QStringLiteral("IKEY"), QStringLiteral("ACOMNAME"), QStringLiteral("ACAPTION"), QStringLiteral("ITOP"),
                   QStringLiteral("ILEFT"), QStringLiteral("ATRANSPARENT"), QStringLiteral("AFONTCOLOUR"), QStringLiteral("AFONTSTYLE"),
                   QStringLiteral("ATRANCOLOUR"), QStringLiteral("ATYPE"), QStringLiteral("AFONTTYPE"), QStringLiteral("IFONTSIZE"),
                   QStringLiteral("AFIELDNO")},
                  {}};
    for (const Element &element : defaultElements) {
        seed.rows.push_back({QStringLiteral("Main"), element.key, QString::fromUtf8(element.name), QString::fromUtf8(element.caption), element.top,
                             element.left, QString::fromUtf8(element.transparent), QStringLiteral("clWindowText"),
                             element.fontStyle ? QVariant(QString::fromUtf8(element.fontStyle)) : null, null, QStringLiteral("LABEL"),
                             QString::fromUtf8(element.fontName), element.fontSize, null});
    }
    return seed;
}

// ---------------------------------------------------------------------------
// Counters: each holds the last number given out. Row keys continue after
// the default template's element keys; generated staff numbers start at 1.

SeedRows counters()
{
    return {SiteDatabase::System, QStringLiteral("SYSNO"), {QStringLiteral("iUnique"), QStringLiteral("StaffNo")}, {{lastDefaultTemplateKey, 0}}};
}

std::vector<SeedRows> buildReferenceData()
{
    return {messageTable(), captionTables(), captionLabels(), paperTypes(), labelSheets(), counters(), defaultTemplate(), defaultTemplateElements()};
}

} // namespace

const std::vector<SeedRows> &referenceData()
{
    static const std::vector<SeedRows> data = buildReferenceData();
    return data;
}

const SeedRows &defaultTemplateRow()
{
    static const SeedRows row = defaultTemplate();
    return row;
}

const SeedRows &defaultTemplateElementRows()
{
    static const SeedRows rows = defaultTemplateElements();
    return rows;
}

} // namespace qorid
