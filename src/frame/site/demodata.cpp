/*
 * Builds a sample site and adds it to a new site's databases and settings files. It takes the last
 * value of the SYSNO counter and, in memory, builds one list of insert and update statements for
 * each of the system, card-holder and controller databases. Row keys come from one KeySequence in
 * a fixed order. The counter is then advanced and each database's list is run inside its own
 * inTransaction call. After that, rule numbers, roll-call sides, a report setting and a drawn
 * floor plan are written under the global system directory. Sample photographs are drawn while the
 * rows are built, and with an MSSQL card-holder database they are written to disk at that point,
 * before any statement runs.
 */
#include "frame/site/demodata.h"

#include "platform/inifile.h"
#include "platform/pathutil.h"
#include "platform/textflag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <utility>
#include <vector>

namespace qorid {

namespace {

// ---------------------------------------------------------------------------
// The sample site

struct Ymd {
    // A year of zero marks a date that is not set; the code recognises a leaver by checking
    // left.year != 0.
    int year = 0;
    int month = 0;
    int day = 0;
};

const char *const kStaffTemplate = "Staff";
const char *const kFullAccessTemplate = "Full Access";
const char *const kOfficeHoursRule = "Office Hours";
const char *const kAllDayRule = "24 Hours";
const char *const kPerimeterGroup = "Perimeter";

// One sample card-holder. The fields feed master, images, t_HRLnk, the card rows and the
// fingerprint rows, so a single entry here appears in all of those tables.
struct DemoCardHolder {
    const char *staffNo;
    const char *title;
    const char *forenames;
    const char *surname;
    const char *gender;
    const char *division;
    const char *department;
    const char *jobTitle;
    const char *location;
    Ymd born;
    Ymd joined;
    Ymd left;                 // set for leavers
    const char *cardTemplate; // nullptr: no card yet; leavers' cards have an empty template
};

// clang-format off
const DemoCardHolder kCardHolders[] = {
    {"1001", "Mrs", "Margaret", "Hughes",     "Female", "Head Office", "Management",      "Managing Director",     "Head Office", {1968, 4, 12}, {2004, 9, 1},  {}, kFullAccessTemplate},
    {"1002", "Mr",  "David",    "Okafor",     "Male",   "Operations",  "Security",        "Security Supervisor",   "Main Gate",   {1979, 11, 3}, {2011, 2, 14}, {}, kFullAccessTemplate},
    {"1003", "Ms",  "Priya",    "Sharma",     "Female", "Head Office", "Finance",         "Finance Manager",       "Head Office", {1983, 7, 21}, {2015, 6, 1},  {}, kStaffTemplate},
    {"1004", "Mr",  "Tomasz",   "Nowak",      "Male",   "Operations",  "Warehouse",       "Warehouse Operative",   "Goods Yard",  {1990, 1, 30}, {2018, 3, 5},  {}, kStaffTemplate},
    {"1005", "Ms",  "Siobhan",  "Murphy",     "Female", "Head Office", "Human Resources", "HR Advisor",            "Head Office", {1987, 5, 9},  {2016, 10, 3}, {}, kStaffTemplate},
    {"1006", "Mr",  "James",    "Whitfield",  "Male",   "Research",    "Laboratory",      "Senior Chemist",        "Laboratory",  {1975, 9, 17}, {2009, 1, 12}, {}, kFullAccessTemplate},
    {"1007", "Dr",  "Amara",    "Mensah",     "Female", "Research",    "Laboratory",      "Research Scientist",    "Laboratory",  {1985, 12, 2}, {2017, 8, 21}, {}, kFullAccessTemplate},
    {"1008", "Mr",  "Luca",     "Bianchi",    "Male",   "Head Office", "IT",              "Systems Administrator", "Head Office", {1982, 3, 25}, {2013, 4, 8},  {}, kFullAccessTemplate},
    {"1009", "Ms",  "Chloe",    "Bennett",    "Female", "Head Office", "Reception",       "Receptionist",          "Main Gate",   {1996, 8, 14}, {2021, 1, 11}, {}, kStaffTemplate},
    {"1010", "Mr",  "Rajesh",   "Patel",      "Male",   "Head Office", "Sales",           "Sales Executive",       "Head Office", {1988, 10, 6}, {2019, 5, 13}, {}, kStaffTemplate},
    {"1011", "Ms",  "Hannah",   "Fischer",    "Female", "Operations",  "Warehouse",       "Shift Manager",         "Goods Yard",  {1981, 2, 27}, {2012, 11, 5}, {}, kStaffTemplate},
    {"1012", "Mr",  "Oliver",   "Grant",      "Male",   "Operations",  "Facilities",      "Maintenance Engineer",  "Main Gate",   {1977, 6, 19}, {2010, 7, 26}, {}, kFullAccessTemplate},
    {"1013", "Mrs", "Fatima",   "Rahman",     "Female", "Head Office", "Finance",         "Accounts Assistant",    "Head Office", {1992, 4, 3},  {2020, 2, 17}, {}, kStaffTemplate},
    {"1014", "Mr",  "Kwame",    "Asante",     "Male",   "Operations",  "Security",        "Security Officer",      "Main Gate",   {1986, 9, 11}, {2016, 3, 14}, {}, kFullAccessTemplate},
    {"1015", "Ms",  "Emily",    "Clarke",     "Female", "Head Office", "Sales",           "Account Manager",       "Head Office", {1990, 12, 23},{2018, 9, 10}, {}, kStaffTemplate},
    {"1016", "Mr",  "Daniel",   "Kowalski",   "Male",   "Operations",  "Warehouse",       "Forklift Driver",       "Goods Yard",  {1994, 7, 8},  {2022, 4, 4},  {}, kStaffTemplate},
    {"1017", "Ms",  "Mei Lin",  "Chen",       "Female", "Research",    "Laboratory",      "Laboratory Technician", "Laboratory",  {1997, 3, 16}, {2022, 9, 19}, {}, kStaffTemplate},
    {"1018", "Mr",  "Sean",     "O'Brien",    "Male",   "Operations",  "Facilities",      "Facilities Assistant",  "Main Gate",   {1973, 1, 28}, {2008, 5, 6},  {}, kStaffTemplate},
    {"1019", "Ms",  "Isabel",   "Santos",     "Female", "Head Office", "Human Resources", "HR Manager",            "Head Office", {1980, 10, 31},{2014, 1, 20}, {}, kStaffTemplate},
    {"1020", "Mr",  "Ahmed",    "Hassan",     "Male",   "Head Office", "IT",              "Support Technician",    "Head Office", {1999, 5, 24}, {2024, 11, 4}, {}, nullptr},
    {"1021", "Mr",  "Peter",    "Lawson",     "Male",   "Operations",  "Warehouse",       "Warehouse Operative",   "Goods Yard",  {1970, 8, 2},  {2006, 6, 12}, {2024, 6, 28}, ""},
    {"1022", "Ms",  "Joanne",   "Reid",       "Female", "Head Office", "Sales",           "Sales Executive",       "Head Office", {1991, 11, 15},{2017, 2, 6},  {2023, 11, 30}, ""},
};
// clang-format on

struct DemoGroup {
    // Members are staff numbers from kCardHolders. They are copied into Groups as given and are
    // not checked against that table.
    const char *name;
    std::vector<const char *> members;
};

// Each group becomes one GrpNames row and one Groups row per member, all in the card-holder
// database.
std::vector<DemoGroup> demoGroups()
{
    return {
        {"Fire Wardens", {"1002", "1011", "1014", "1019"}},
        {"First Aiders", {"1005", "1007", "1009"}},
        {"Night Shift", {"1004", "1014", "1016"}},
    };
}

// readerSide goes into Installed_Clocks.Reader_side as given. installed goes through flagText, so
// an uninstalled side still gets a row.
struct DemoSide {
    int readerSide;
    const char *letter;
    bool installed;
};

// number is the unit number that ClkGroup, AccGroup typeName, kPlacedSides and the ini files refer
// to. The sides each become one Installed_Clocks row.
struct DemoController {
    int number;
    const char *name;
    const char *type;
    const char *ipAddress;
    std::vector<DemoSide> sides;
};

// Two standard controllers (sides A and B) and a multi-access one (readers
// A to F, reader-side values 1 to 32).
std::vector<DemoController> demoControllers()
{
    return {
        {1, "Main Entrance", "Standard", "192.168.10.21", {{1, "A", true}, {2, "B", true}}},
        {2, "Goods Yard Gate", "Standard", "192.168.10.22", {{1, "A", true}, {2, "B", false}}},
        {3,
         "Laboratory",
         "Multi-Access",
         "192.168.10.23",
         {{1, "A", true}, {2, "B", true}, {4, "C", true}, {8, "D", true}, {16, "E", true}, {32, "F", true}}},
    };
}

// For an allDay line, start and end are not used for TEND: addAccessRuleRows writes endOfDay()
// instead of timeOfDay(end).
struct DemoRuleLine {
    const char *dayOfWeek;
    bool allDay;
    QTime start;
    QTime end;
};

// A named time rule. All of its lines share one rule number, which addAccessRuleRows takes from
// the key sequence.
struct DemoRule {
    const char *name;
    std::vector<DemoRuleLine> lines;
};

// typeName holds a unit number as text for "Clock", "Unit" and "MAU" entries, and a unit-group
// name for "Group". rule is a rule name, resolved to its number when the AccGroup row is written.
// accessType and accessName are written unchanged into iacctype and aaccName.
struct DemoTemplateEntry {
    const char *type; // "Clock", "Unit", "MAU" or "Group"
    const char *typeName;
    int portNumber;
    const char *rule;
    int accessType;
    const char *accessName;
};

struct DemoTemplate {
    const char *name;
    std::vector<DemoTemplateEntry> entries;
};

// "Office Hours" has one line for each weekday, 07:00 to 19:00. "24 Hours" is a single all-day
// line on "ALL".
std::vector<DemoRule> demoRules()
{
    std::vector<DemoRuleLine> officeDays;
    for (const char *day : {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY"})
        officeDays.push_back({day, false, QTime(7, 0), QTime(19, 0)});
    return {{kOfficeHoursRule, officeDays}, {kAllDayRule, {{"ALL", true, QTime(0, 0), QTime(0, 0)}}}};
}

// "Staff" grants the Perimeter unit group and port 1 of multi-access unit 3 during office hours.
// "Full Access" grants unit 1, unit 2 port 1, and unit 3 ports 1 and 4 all day. Rule names must
// match demoRules(), or iRuleid becomes 0.
std::vector<DemoTemplate> demoTemplates()
{
    return {
        {kStaffTemplate, {{"Group", kPerimeterGroup, 0, kOfficeHoursRule, 2, "Time & Access"}, {"MAU", "3", 1, kOfficeHoursRule, 0, "Access Only"}}},
        {kFullAccessTemplate,
         {{"Clock", "1", 0, kAllDayRule, 2, "Time & Access"},
          {"Unit", "2", 1, kAllDayRule, 0, "Access Only"},
          {"MAU", "3", 1, kAllDayRule, 0, "Access Only"},
          {"MAU", "3", 4, kAllDayRule, 0, "Access Only"}}},
    };
}

// Members of the unit group: controller number and reader-side rights.
const std::pair<int, int> kPerimeterMembers[] = {{1, 0}, {2, 1}};

// ---------------------------------------------------------------------------
// Values in the forms the tables hold

QString ruleFlagText(bool value) { return flagText(value, FlagSpelling::Upper); }

// Dates of birth, joining and leaving are stored as datetimes at 00:00 of that day.
QDateTime midnightOf(const Ymd &date) { return QDateTime(QDate(date.year, date.month, date.day), QTime(0, 0)); }

// Times of day are stored on the zero date, 30 Dec 1899; the end of an
// all-day period is 24:00, i.e. midnight of the following day.
QDateTime timeOfDay(const QTime &time) { return QDateTime(QDate(1899, 12, 30), time); }
QDateTime endOfDay() { return QDateTime(QDate(1899, 12, 31), QTime(0, 0)); }

// The sample text constants are read as UTF-8.
QString toQString(const char *text) { return QString::fromUtf8(text); }

// A card number is the digits of the staff number, padded to eight.
QString cardNumberFor(const QString &staffNo)
{
    // Non-digit characters are dropped before padding, so "1001" becomes "00001001". A staff
    // number with no digits at all would give "00000000".
    QString digits;
    for (const QChar c : staffNo) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits.rightJustified(8, QLatin1Char('0'));
}

// A new PIN is drawn for each card on every run, zero-padded to four characters; for example, 42
// becomes "0042".
QString randomPin() { return QString::number(QRandomGenerator::global()->bounded(9999)).rightJustified(4, QLatin1Char('0')); }

// Takes the first character of the forenames and of the surname, so both must be non-empty.
QString initialsOf(const DemoCardHolder &person) { return QString(toQString(person.forenames).at(0)) + toQString(person.surname).at(0); }

// ---------------------------------------------------------------------------
// Photographs

bool fontsAvailable() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

// A head-and-shoulders silhouette on a coloured background, the initials on
// the chest; the hue changes from one card-holder to the next.
QImage drawPhotograph(const QString &initials, int index)
{
    // Every photograph is 240 by 300 pixels whatever the card-holder.
    constexpr int width = 240;
    constexpr int height = 300;
    // The hue steps 47 degrees per card-holder and wraps at 360. Index 0 gives 0, index 1 gives
    // 47, and index 8 gives 376 mod 360 = 16.
    const int hue = (index * 47) % 360;
    const QColor background = QColor::fromHsv(hue, 80, 225);
    // The figure takes the opposite hue, and its brightness cycles through 70, 85, 100 and 115
    // every four card-holders, so neighbours differ even when their hues are close.
    const QColor figure = QColor::fromHsv((hue + 180) % 360, 70, 70 + (index % 4) * 15);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(figure);
    // The shapes are painted in order and later ones cover earlier ones, so the head is painted
    // over the neck and the neck over the shoulders.
    painter.drawEllipse(QRectF(20, 200, 200, 200)); // shoulders, running off the bottom edge
    painter.drawRect(QRectF(98, 150, 44, 70));      // neck
    painter.drawEllipse(QRectF(68, 50, 104, 128));  // head

    // QFont needs a QGuiApplication. Under a console-only application the initials are left out
    // and the silhouette alone is drawn.
    if (fontsAvailable()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        font.setBold(true);
        painter.setFont(font);
        // The initials are painted over the figure in a lighter shade of the background colour, so
        // they contrast with it.
        painter.setPen(background.lighter(120));
        painter.drawText(QRectF(20, 225, 200, 70), Qt::AlignCenter, initials);
    }
    // Painting is ended before the image is returned, so every stroke is in the returned copy.
    painter.end();
    return image;
}

Result<QByteArray> encodeImage(const QImage &image, const char *format)
{
    // The image is encoded into an in-memory buffer at quality 85. A failed save gives an error
    // naming the format, for example "JPG".
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 85))
        return makeError(QStringLiteral("A sample photograph could not be written as %1").arg(QString::fromLatin1(format)));
    return bytes;
}

// With an "MSSQL" card-holder database a photograph is a numbered bitmap file
// in the card-holder's folder and GImage holds the file's name.
Result<QByteArray> storePhotographFile(const QImage &image, const QString &globalSystemDirectory, const QString &staffNo)
{
    // An empty directory gives an error before any folder is made, so nothing is written relative
    // to the working directory.
    if (globalSystemDirectory.isEmpty())
        return makeError(QStringLiteral("The global system directory is not set, so the sample photographs cannot be stored"));
    // Each card-holder has its own folder, named after the staff number, under qorid/ in the
    // global system directory.
    const QString folder = withTrailingSeparator(globalSystemDirectory) + QStringLiteral("qorid/") + staffNo;
    if (!QDir().mkpath(folder))
        return makeError(QStringLiteral("The folder %1 could not be created").arg(folder));
    // The first free number is used: if 0.bmp and 1.bmp already exist, the photograph is written
    // as 2.bmp. Running the demo again therefore adds files rather than overwriting them.
    int number = 0;
    while (QFileInfo::exists(QStringLiteral("%1/%2.bmp").arg(folder).arg(number)))
        ++number;
    const QString fileName = QStringLiteral("%1.bmp").arg(number);
    if (!image.save(folder + QLatin1Char('/') + fileName, "BMP"))
        return makeError(QStringLiteral("The sample photograph %1 could not be written").arg(folder + QLatin1Char('/') + fileName));
    // Only the file name is returned, for example "2.bmp". It is returned as bytes so that both
    // storage modes give the same Result type for GImage.
    return fileName.toUtf8();
}

// ---------------------------------------------------------------------------
// Statements

using Row = std::vector<std::pair<const char *, QVariant>>;

// An insert of one row; table and column names are our own constants, every
// value is bound.
SqlQuery insertInto(const char *table, const Row &row)
{
    // The columns, placeholders and values are built in the row's order, so the nth "?" binds the
    // nth value.
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto &[column, value] : row) {
        columns << QString::fromLatin1(column);
        marks << QStringLiteral("?");
        values << value;
    }
    return {QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(QString::fromLatin1(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values};
}

// Hands out row keys after the counter's last value.
class KeySequence {
public:
    // Starts from the counter's stored value. next() hands out last+1, last+2 and so on, and
    // last() is the value written back to SYSNO.
    explicit KeySequence(qint64 last) : m_last(last) {}
    qint64 next() { return ++m_last; }
    qint64 last() const { return m_last; }

private:
    qint64 m_last;
};

// One statement list for each database, run by addDemoData in the order system, card holder,
// controller. ruleNumbers is filled while the statements are built and read later, when the rule
// numbers are written to the ini file.
struct DemoStatements {
    std::vector<SqlQuery> system;
    std::vector<SqlQuery> cardHolder;
    std::vector<SqlQuery> controller;
    std::vector<std::pair<QString, qint64>> ruleNumbers; // rule name and number, for Acctime.ini
};

// Takes two keys for each card-holder, the master ikey and then the images IKey. With 22 sample
// card-holders that is 44 keys, counter+1 to counter+44. If a photograph cannot be stored, the
// function returns at once and no group rows are added.
Status addCardHolderRows(DemoStatements &out, KeySequence &keys, const Database &cardHolder, const QString &globalSystemDirectory)
{
    // With MSSQL the photograph goes to a file and GImage holds its name; any other back end
    // stores the JPEG bytes in GImage.
    const bool photographFiles = cardHolder.kind() == BackendKind::MsSql;
    int index = 0;
    for (const DemoCardHolder &person : kCardHolders) {
        const QString staffNo = toQString(person.staffNo);
        const QString forenames = toQString(person.forenames);
        const QString surname = toQString(person.surname);
        // Leavers are detected from the leaving date alone; cardTemplate plays no part in this.
        const bool leaver = person.left.year != 0;
        // The address is lower-cased, and apostrophes and spaces are removed, so a two-word
        // forename or a surname with an apostrophe still gives a single dotted name.
        const QString emailName = QString(forenames + QLatin1Char('.') + surname).toLower().remove(QLatin1Char('\'')).remove(QLatin1Char(' '));

        // KnownAs is the first word of the forenames. WorkTel numbers run from 100 for the first
        // card-holder upwards. The "Current" classification literal matches
        // kNewCardHolderClassification.
        Row master{
            {"StaffNo", staffNo},
            {"Surname", surname},
            {"Forenames", forenames},
            {"KnownAs", forenames.section(QLatin1Char(' '), 0, 0)},
            {"PostName", forenames + QLatin1Char(' ') + surname},
            {"Address1", QStringLiteral("Riverside Business Park")},
            {"Address2", QStringLiteral("Mill Lane")},
            {"Address3", QStringLiteral("Northbridge")},
            {"WorkTel", QStringLiteral("01632 960%1").arg(100 + index)},
            {"Email", emailName + QStringLiteral("@example.com")},
            {"ATitle", toQString(person.title)},
            {"Division", toQString(person.division)},
            {"Department", toQString(person.department)},
            {"JobTitle", toQString(person.jobTitle)},
            {"ALocation", toQString(person.location)},
            {"Gender", toQString(person.gender)},
            {"DOB", midnightOf(person.born)},
            {"DateofJoin", midnightOf(person.joined)},
            {"absClass", leaver ? QStringLiteral("Leaver") : QStringLiteral("Current")},
            {"ikey", keys.next()},
        };
        // The DateofLeaving column is left out of the insert for current staff.
        if (leaver)
            master.push_back({"DateofLeaving", midnightOf(person.left)});
        out.cardHolder.push_back(insertInto("master", master));

        // The loop index drives the photograph colours, so the order of kCardHolders decides each
        // card-holder's colour.
        const QImage photograph = drawPhotograph(initialsOf(person), index);
        const Result<QByteArray> stored =
            photographFiles ? storePhotographFile(photograph, globalSystemDirectory, staffNo) : encodeImage(photograph, "JPG");
        if (!stored)
            return makeError(stored.error());
        // IKey is taken after ikey, so a card-holder's image key is always one more than that
        // card-holder's master key.
        out.cardHolder.push_back(insertInto("images",
                                            {{"StaffNo", staffNo},
                                             {"IKey", keys.next()},
                                             {"GImage", stored.value()},
                                             {"ADescription", QStringLiteral("Sample photograph")},
                                             {"Stretch", flagText(true)}}));

        // The HR link row goes to the system database, not the card-holder database.
        out.system.push_back(insertInto("t_HRLnk", {{"STAFFNO", staffNo}, {"AFORENAMES", forenames}, {"ASURNAME", surname}}));
        ++index;
    }

    // The ATYPE value for each group name is the fixed text "AType".
    for (const DemoGroup &group : demoGroups()) {
        out.cardHolder.push_back(insertInto("GrpNames", {{"ATYPE", QStringLiteral("AType")}, {"GROUPNAME", toQString(group.name)}}));
        for (const char *member : group.members)
            out.cardHolder.push_back(insertInto("Groups", {{"GroupName", toQString(group.name)}, {"StaffNo", toQString(member)}}));
    }
    return Status::success();
}

// Side rows take one key each, and these follow the card-holder keys. With 2, 2 and 6 sides that
// is 10 keys, counter+45 to counter+54. Every controller gets the same port, active flag, status
// and status timestamp.
void addControllerRows(DemoStatements &out, KeySequence &keys)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const DemoController &controller : demoControllers()) {
        out.controller.push_back(insertInto("CONTROLLER_INFO",
                                            {{"NUMBER", controller.number},
                                             {"NAME", toQString(controller.name)},
                                             {"IPADDRESS", toQString(controller.ipAddress)},
                                             {"PORTNUM", 4001},
                                             {"CONACTIVE", 1},
                                             {"STATUS", QStringLiteral("OK")},
                                             {"STATUS_TS", now},
                                             {"ATYPE", toQString(controller.type)},
                                             {"DOOR_OVERRIDE_MODE", 0},
                                             {"DOOR_OVERRIDE_MODIFIED", 0}}));
        // Each side's name is the controller name followed by " Side " and the letter, for example
        // "Laboratory Side C".
        for (const DemoSide &side : controller.sides) {
            out.controller.push_back(
                insertInto("Installed_Clocks",
                           {{"iClockid", keys.next()},
                            {"Clock_Number", controller.number},
                            {"Reader_side", side.readerSide},
                            {"Installed", flagText(side.installed)},
                            {"Access_Side_Name", toQString(controller.name) + QStringLiteral(" Side ") + toQString(side.letter)}}));
        }
    }
}

// Following the keys above, the "Office Hours" rule number is counter+55 and its five lines are
// counter+56 to counter+60. The "24 Hours" rule is counter+61 and its line is counter+62. Rule
// numbers and line keys come from the same sequence, one after the other.
void addAccessRuleRows(DemoStatements &out, KeySequence &keys)
{
    for (const DemoRule &rule : demoRules()) {
        // The rule number is taken before the rule's lines, and it is recorded so that the
        // template entries and Acctime.ini can use it.
        const qint64 ruleNumber = keys.next();
        out.ruleNumbers.push_back({toQString(rule.name), ruleNumber});
        for (const DemoRuleLine &line : rule.lines) {
            out.controller.push_back(insertInto("AccRule",
                                                {{"aRuleName", toQString(rule.name)},
                                                 {"iRuleNUM", ruleNumber},
                                                 {"ADAYOFWEEK", toQString(line.dayOfWeek)},
                                                 {"LALLDAY", ruleFlagText(line.allDay)},
                                                 {"TSTART", timeOfDay(line.start)},
                                                 {"TEND", line.allDay ? endOfDay() : timeOfDay(line.end)},
                                                 {"LPINREQ", ruleFlagText(false)},
                                                 {"ikey", keys.next()}}));
        }
    }

    // Each member row names a controller number and a port, for the Perimeter group that the Staff
    // template refers to.
    for (const auto &[controllerNumber, port] : kPerimeterMembers) {
        out.controller.push_back(
            insertInto("ClkGroup", {{"aGroupName", toQString(kPerimeterGroup)}, {"iClockID", controllerNumber}, {"iPortid", port}}));
    }

    for (const DemoTemplate &accessTemplate : demoTemplates()) {
        for (const DemoTemplateEntry &entry : accessTemplate.entries) {
            // If no rule has a matching name, ruleNumber stays 0. If names were repeated, the last
            // match would win, since the loop does not stop early.
            qint64 ruleNumber = 0;
            for (const auto &[name, number] : out.ruleNumbers) {
                if (name == toQString(entry.rule))
                    ruleNumber = number;
            }
            out.controller.push_back(insertInto("AccGroup",
                                                {{"aGroupName", toQString(accessTemplate.name)},
                                                 {"aType", toQString(entry.type)},
                                                 {"aTypename", toQString(entry.typeName)},
                                                 {"iRuleid", ruleNumber},
                                                 {"iacctype", entry.accessType},
                                                 {"aaccName", toQString(entry.accessName)},
                                                 {"ldefault", flagText(false)},
                                                 {"iportnum", entry.portNumber}}));
        }
    }
}

// Takes no keys. Card numbers and PINs are derived or drawn instead.
void addCardRows(DemoStatements &out)
{
    for (const DemoCardHolder &person : kCardHolders) {
        // The one card-holder without a template gets no card row. Leavers' empty template still
        // produces a card row, with an empty aAccGroup.
        if (person.cardTemplate == nullptr)
            continue;
        const QString staffNo = toQString(person.staffNo);
        // EMP_NUM holds the padded card number, and STAFFNO links the card back to master.
        out.controller.push_back(insertInto("CONTROLLER_EMP_INFO",
                                            {{"EMP_NUM", cardNumberFor(staffNo)},
                                             {"NAME", toQString(person.forenames) + QLatin1Char(' ') + toQString(person.surname)},
                                             {"PIN_NUM", randomPin()},
                                             {"IN_OUT", 0},
                                             {"STAFFNO", staffNo},
                                             {"aAccGroup", toQString(person.cardTemplate)}}));
    }
}

// Two fingerprint units on loopback addresses, where the unit simulator
// (qorid-fpunit-sim --address 127.0.0.11, and .12) stands in for them, with
// each current card-holder's access there and sample templates for a few.
struct DemoFingerprintUnit {
    // clockId values are kept apart from controller numbers 1 to 3 and from the biometric terminal
    // 30001.
    int clockId;
    const char *name;
    const char *address;
};
// The first unit is the one addFloorPlanRows places on the plan.
constexpr DemoFingerprintUnit kFingerprintUnits[] = {{20001, "Main Gate", "127.0.0.11"}, {20002, "Laboratory", "127.0.0.12"}};

// fpAnviz keeps a template as the decimal values of its bytes, three digits each.
QString demoTemplateText(int seed)
{
    // The text starts with "192", followed by 337 three-digit groups, making 3 + 1011 = 1014
    // characters in all. The same seed always gives the same text.
    QString text = QStringLiteral("192");
    // The seed is mixed into a fixed start value, so each seed begins a different sequence.
    quint32 value = 2166136261u ^ quint32(seed);
    for (int i = 1; i < 338; ++i) {
        value = value * 1103515245u + 12345u;
        // Every seventh group is "000". The other groups take bits 16 to 23 of the running value,
        // a number from 0 to 255, padded to three digits; 7 becomes "007".
        text += QString::number(i % 7 == 0 ? 0 : (value >> 16) & 0xFF).rightJustified(3, QLatin1Char('0'));
    }
    return text;
}

// On the Laboratory unit, Research staff get "Access Only" and everyone else "No Access". On any
// other unit, Warehouse staff get "Time Only" and the rest "Time & Access".
QString demoAccess(const DemoCardHolder &person, const DemoFingerprintUnit &unit)
{
    // Units and divisions are compared by their C-string names, so a change to kFingerprintUnits
    // or to the division names changes these results.
    const bool laboratory = qstrcmp(unit.name, "Laboratory") == 0;
    if (laboratory)
        return qstrcmp(person.division, "Research") == 0 ? QStringLiteral("Access Only") : QStringLiteral("No Access");
    return qstrcmp(person.department, "Warehouse") == 0 ? QStringLiteral("Time Only") : QStringLiteral("Time & Access");
}

void addFingerprintRows(DemoStatements &out)
{
    for (const DemoFingerprintUnit &unit : kFingerprintUnits) {
        // The port and the offline flag are stored as text, unlike Clockid.
        out.system.push_back(insertInto("AnvizUnits",
                                        {{"Clockid", unit.clockId},
                                         {"AIpAddress", QString::fromLatin1(unit.address)},
                                         {"APort", QStringLiteral("5010")},
                                         {"offline", QStringLiteral("False")},
                                         {"AName", QString::fromLatin1(unit.name)}}));
    }
    // index counts only current card-holders, because leavers are skipped before it is
    // incremented.
    int index = 0;
    for (const DemoCardHolder &person : kCardHolders) {
        if (person.left.year != 0)
            continue;
        const QString staffNo = toQString(person.staffNo);
        // aID is the last four characters of the staff number, for example "1001" from "1001".
        Row fingerprints{{"staffno", staffNo}, {"aID", staffNo.right(4)}};
        // Only the first six current card-holders get templates, with seeds 1 and 2, 3 and 4, and
        // so on up to 11 and 12. The others get an fpAnviz row without fingers.
        if (index < 6) {
            fingerprints.push_back({"Finger0", demoTemplateText(2 * index + 1)});
            fingerprints.push_back({"Finger1", demoTemplateText(2 * index + 2)});
        }
        out.system.push_back(insertInto("fpAnviz", fingerprints));
        // Every current card-holder gets an fpAnzSec row on both units, including those without
        // templates.
        for (const DemoFingerprintUnit &unit : kFingerprintUnits)
            out.system.push_back(insertInto("fpAnzSec", {{"Clockid", unit.clockId}, {"staffno", staffNo}, {"aSecurity", demoAccess(person, unit)}}));
        ++index;
    }
}

// The ground floor of the demo site, an area of the access console with a
// drawn plan (access/groundfloor.png) and units placed on it.
const QString kDemoArea = QStringLiteral("Ground Floor");
// Places one reader side on the ground-floor plan. x and y are pixel positions on the plan drawn
// by drawFloorPlan, which is 900 by 580 pixels.
struct DemoPlacement {
    int controller;
    int readerSide;
    int x;
    int y;
};
// Each entry must name a Clock_Number and Reader_side pair that addControllerRows inserts.
// Otherwise its update matches no row and changes nothing.
constexpr DemoPlacement kPlacedSides[] = {{1, 1, 70, 470}, {1, 2, 250, 470}, {2, 1, 660, 500}, {3, 1, 560, 90}, {3, 2, 700, 90}};

// These are updates, not inserts, so they only work because they are appended after the controller
// and fingerprint-unit inserts in the same lists. Calling this function before addControllerRows
// or addFingerprintRows would leave the positions unset.
void addFloorPlanRows(DemoStatements &out)
{
    for (const DemoPlacement &p : kPlacedSides)
        out.controller.push_back(
            SqlQuery(QStringLiteral("update Installed_Clocks set ALEVEL = ?, IX = ?, IY = ? where Clock_Number = ? and Reader_side = ?"),
                     {kDemoArea, p.x, p.y, p.controller, p.readerSide}));
    // Only the first fingerprint unit is placed on the plan; the second has no position.
    out.system.push_back(SqlQuery(QStringLiteral("update AnvizUnits set ALEVEL = ?, IX = ?, IY = ? where Clockid = ?"),
                                  {kDemoArea, 120, 380, kFingerprintUnits[0].clockId}));
}

// Draws four rooms in the quadrants inside the outer wall. Their rectangles share edges at x = 440
// and y = 320.
QImage drawFloorPlan()
{
    QImage plan(900, 580, QImage::Format_RGB32);
    plan.fill(QColor(245, 245, 240));
    QPainter painter(&plan);
    painter.setPen(QPen(QColor(60, 60, 60), 6));
    // The outer wall is drawn at (20, 20) with a size of 860 by 540, leaving a 20-pixel margin on
    // the 900 by 580 image.
    painter.drawRect(20, 20, 860, 540);
    painter.setPen(QPen(QColor(90, 90, 90), 3));
    const struct {
        QRect room;
        const char *name;
    } rooms[] = {{{20, 20, 420, 300}, "Offices"},
                 {{440, 20, 440, 300}, "Laboratory"},
                 {{20, 320, 420, 240}, "Reception"},
                 {{440, 320, 440, 240}, "Goods Yard"}};
    for (const auto &room : rooms) {
        // The fill is inset by 3 pixels so that the 3-pixel room outline drawn next stays visible.
        painter.fillRect(room.room.adjusted(3, 3, -3, -3), QColor(225, 232, 240));
        painter.drawRect(room.room);
        // As with the photographs, room names are only drawn when a QGuiApplication exists.
        if (fontsAvailable()) {
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
            painter.drawText(room.room.adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(room.name));
        }
    }
    return plan;
}

// Writes groundfloor.png and a floor.ini entry whose section is the area name and whose key
// "image" names the file. kDemoArea must match the ALEVEL written by addFloorPlanRows.
Status writeFloorPlan(const QString &globalSystemDirectory)
{
    const QString folder = globalSystemDirectory + QStringLiteral("access/");
    if (!QDir().mkpath(folder) || !drawFloorPlan().save(folder + QStringLiteral("groundfloor.png"), "PNG"))
        return makeError(QStringLiteral("Cannot write the demo floor plan in %1").arg(folder));
    // Returns the ini write's own status, so a failed write is reported as the result of the whole
    // demo.
    return IniFile(folder + QStringLiteral("floor.ini")).writeString(kDemoArea, QStringLiteral("image"), QStringLiteral("groundfloor.png"));
}

// One biometric terminal on loopback, where the terminal simulator
// (qorid-terminal-sim, port 4370) stands in for it, with the fingerprint
// server's records of a few card-holders: identifiers, cards, fingers, access
// on the terminal and a short change log.
void addBiometricTerminalRows(DemoStatements &out)
{
    // The terminal's clock id is used for both the BIOUNITS row and its bioSEC rows.
    constexpr int kTerminal = 30001;
    out.controller.push_back(insertInto("BIOUNITS",
                                        {{"CLOCKID", kTerminal},
                                         {"ANAME", QStringLiteral("Reception Terminal")},
                                         {"ONLINE", QStringLiteral("Yes")},
                                         {"AIPADDRESS", QStringLiteral("127.0.0.1")},
                                         {"APORT", QStringLiteral("4370")},
                                         {"ATYPE", QStringLiteral("A14")},
                                         {"AUNITTYPE", QStringLiteral("Simulated")}}));
    // Only the first four current card-holders are given records. Once four are done, the loop
    // keeps running but skips every remaining entry.
    int index = 0;
    for (const DemoCardHolder &person : kCardHolders) {
        if (person.left.year != 0 || index >= 4)
            continue;
        // index is incremented before use, so the records are numbered 1 to 4: BioId "00001" to
        // "00004" and cards 4000101 to 4000104.
        ++index;
        const QString staffNo = toQString(person.staffNo);
        // The first of these card-holders is flagged as admin. Card-holders 2 and 4 also get a
        // second finger.
        Row fingerprint{{"staffno", staffNo},
                        {"BioId", QString::number(index).rightJustified(5, QLatin1Char('0'))},
                        {"aCardNum", QString::number(4000100 + index)},
                        {"finger0", QStringLiteral("demo template")},
                        {"ladmin", index == 1 ? QStringLiteral("True") : QStringLiteral("False")}};
        if (index % 2 == 0)
            fingerprint.push_back({"finger1", QStringLiteral("demo template")});
        out.controller.push_back(insertInto("FINGERPRINT", fingerprint));
        out.controller.push_back(insertInto("bioSEC", {{"CLOCKID", kTerminal}, {"STAFFNO", staffNo}, {"ASECURITY", QStringLiteral("Access Only")}}));
        // The change date's day advances with index mod 3, so the four entries fall on three
        // different days.
        out.controller.push_back(insertInto(
            "BIOFINGERUPDATES",
            {{"staffno", staffNo}, {"ATYPE", QStringLiteral("Enrolled")}, {"DCHANGED", QDateTime(QDate(2026, 3, 6 + index % 3), QTime(23, 59))}}));
    }
}

// Runs the statements in list order and stops at the first failure. The error is prefixed with the
// database name, for example "name: error".
Status executeAll(const Database &database, const std::vector<SqlQuery> &statements)
{
    for (const SqlQuery &statement : statements) {
        if (Status done = database.execute(statement); !done)
            return makeError(QStringLiteral("%1: %2").arg(database.name(), done.error()));
    }
    return Status::success();
}

// An invalid value means the select returned no row. A row whose iUnique is null comes back valid
// and null, and is passed on.
Result<QVariant> readUniqueCounter(const Database &system)
{
    const Result<QVariant> value = system.scalar(SqlQuery(QStringLiteral("select iUnique from SYSNO")));
    if (!value)
        return makeError(value.error());
    if (!value->isValid())
        return makeError(QStringLiteral("The counter table SYSNO has no row"));
    return value;
}

// Writes the counter's new last value, unless another writer moved it since
// it was read.
Status advanceUniqueCounter(const Database &system, const QVariant &readValue, qint64 lastKey)
{
    // A null counter needs "is null", because "iUnique = ?" never matches a null value. Either
    // way, the update only succeeds if the value still equals the one read.
    const SqlQuery update = readValue.isNull()
        ? SqlQuery(QStringLiteral("update SYSNO set iUnique = ? where iUnique is null"), {lastKey})
        : SqlQuery(QStringLiteral("update SYSNO set iUnique = ? where iUnique = ?"), {lastKey, readValue.toLongLong()});
    Result<QSqlQuery> done = system.query(update);
    if (!done)
        return makeError(done.error());
    // If the count is anything other than one row, the counter was changed or removed since it was
    // read. The error is returned from the transaction callback before any system statement runs.
    if (done.value().numRowsAffected() != 1)
        return makeError(QStringLiteral("The counter iUnique of SYSNO changed while the sample data was being added"));
    return Status::success();
}

// Writes one key per rule under the section "Timerule": the rule's name, with its number as the
// value. With no global system directory, nothing is written and the result is success.
Status recordRuleNumbers(const DemoStatements &statements, const QString &globalSystemDirectory)
{
    if (globalSystemDirectory.isEmpty())
        return Status::success();
    const IniFile ruleFile(withTrailingSeparator(globalSystemDirectory) + QStringLiteral("Acctime.ini"));
    for (const auto &[name, number] : statements.ruleNumbers) {
        if (Status written = ruleFile.writeInteger(QStringLiteral("Timerule"), name, static_cast<int>(number)); !written)
            return written;
    }
    return Status::success();
}

// The emergency roll-call counts the main entrance's side A as the way in
// and side B as the way out (EmergencyAccess.ini: section = unit number,
// key = reader side).
Status recordRollCallUnitTypes(const QString &globalSystemDirectory)
{
    // With no global system directory this step is skipped, as are the other ini writes.
    if (globalSystemDirectory.isEmpty())
        return Status::success();
    const IniFile types(withTrailingSeparator(globalSystemDirectory) + QStringLiteral("EmergencyAccess.ini"));
    // Side 1 is written first. If that write fails, the "Out" entry for side 2 is never written.
    if (Status written = types.writeString(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("In")); !written)
        return written;
    return types.writeString(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Out"));
}

// The laboratory is the demo's access unit, which the report of clockings
// without access first compares the other units with ("Set Acc Units").
Status writeDemoReportSettings(const QString &globalSystemDirectory)
{
    // The key "3" is the Laboratory controller's number in demoControllers().
    if (globalSystemDirectory.isEmpty())
        return Status::success();
    const IniFile globalIni(withTrailingSeparator(globalSystemDirectory) + QStringLiteral("global.ini"));
    return globalIni.writeString(QStringLiteral("ReportUnitSelect"), QStringLiteral("3"), QStringLiteral("true"));
}

} // namespace

// A page of ten cards on an A4 sheet of business-card labels, as the page
// editor fills it from the catalogue's "2 x 5 labels 85 x 54 mm" sheet in
// millimetres; the default 321 x 202 card fits its labels.
void addPageRows(DemoStatements &out)
{
    // The layout fits the A4 sheet. Across: 15 + 2 × 85 + 10 = 195 mm of the 210 mm width. Down:
    // 13 + 5 × 54 = 283 mm of the 297 mm height, with no vertical gap.
    out.system.push_back(insertInto("tidPages",
                                    {{"APAGENAME", QStringLiteral("A4 2 x 5 cards")},
                                     {"APAGESETUP", QStringLiteral("A4")},
                                     {"AUNITS", QStringLiteral("MM")},
                                     {"IPAGEWIDTH", 210.0},
                                     {"IPAGEHEIGHT", 297.0},
                                     {"IPAGETOP", 0.0},
                                     {"IPAGELEFT", 0.0},
                                     {"IPAGERIGHT", 0.0},
                                     {"IPAGEBOTTOM", 0.0},
                                     {"ILABELTOP", 13.0},
                                     {"ILABELLEFT", 15.0},
                                     {"ILABELWIDTH", 85.0},
                                     {"ILABELHEIGHT", 54.0},
                                     {"ILABELHGAP", 10.0},
                                     {"ILABELVGAP", 0.0},
                                     {"ILABELACROSS", 2},
                                     {"ILABELDOWN", 5}}));
}

// The back of the default template "Main": where to return a found card,
// the staff number as a Code 128 barcode and in figures, and the rules of
// use. It has the front's size, so the two print as one two-sided card.
const QString kDemoFrontTemplate = QStringLiteral("Main");
const QString kDemoBackTemplate = QStringLiteral("Main Back");

// top and left go straight into ITOP and ILEFT. fontStyle becomes a null AFONTSTYLE when it is not
// set.
struct DemoBackLabel {
    const char *name;
    const char *caption;
    int top;
    int left;
    const char *fontStyle; // nullptr: plain
};

// Each label takes one key, so the seven labels use counter+63 to counter+69, the last keys handed
// out.
const DemoBackLabel kDemoBackLabels[] = {
    {"Label0", "If found, please return to:", 6, 8, "FSBOLD"},
    {"Label1", "Tarvex Ltd, Unit 4, Riverside Park, Cork", 20, 8, nullptr},
    {"Label2", "This card remains the property of Tarvex Ltd.", 40, 8, nullptr},
    {"Label3", "Wear it where it can be seen while on site.", 54, 8, nullptr},
    {"Label4", "Do not lend it; report a lost card at once.", 68, 8, nullptr},
    {"Label5", "Staff number", 180, 8, "FSBOLD"},
    {"LblData1", "[Employee Number]", 180, 100, nullptr},
};

// Writes the back template row, then one tidLabels row per label, then the tidBack row linking
// "Main" to it. The front template "Main" itself is not inserted here.
void addBackTemplateRows(DemoStatements &out, KeySequence &keys)
{
    out.system.push_back(insertInto("tid",
                                    {{"IDNAME", kDemoBackTemplate},
                                     {"APLACEMENT", QStringLiteral("Normal")},
                                     {"ADESCRIPTION", QStringLiteral("Back of the staff card")},
                                     {"ILENGTH", 321},
                                     {"IHEIGHT", 202},
                                     {"TRANCOLOUR", QStringLiteral("clWindow")},
                                     {"ATRANSPARENT", QStringLiteral("True")},
                                     {"LEMPIMGOFF", QStringLiteral("False")},
                                     {"LLOGOIMGOFF", QStringLiteral("False")},
                                     {"ASIGVISIBLE", QStringLiteral("False")},
                                     {"lBarVis", QStringLiteral("T")},
                                     {"aBarField", QStringLiteral("Employee Number")},
                                     {"aBarType", QStringLiteral("5")}, // Code 128
                                     {"aBarShowLabel", QStringLiteral("0")},
                                     {"aBarShowLabelLoc", QStringLiteral("5")},
                                     {"lBARCheckSum", QStringLiteral("F")},
                                     {"iBarWidth", 220},
                                     {"iBarHeight", 60},
                                     {"iBarLeft", 50},
                                     {"iBarTop", 100},
                                     {"iBarFontSize", 8},
                                     {"aBarFontType", QStringLiteral("MS Sans Serif")},
                                     {"aBarFontColour", QStringLiteral("clBlack")},
                                     {"aBarFontStyle", QString()}}));
    // Every label is attached to the back template through IDNAME and gets its own IKEY.
    for (const DemoBackLabel &label : kDemoBackLabels) {
        out.system.push_back(insertInto("tidLabels",
                                        {{"IDNAME", kDemoBackTemplate},
                                         {"IKEY", keys.next()},
                                         {"ACOMNAME", toQString(label.name)},
                                         {"ACAPTION", toQString(label.caption)},
                                         {"ITOP", label.top},
                                         {"ILEFT", label.left},
                                         {"ATRANSPARENT", QStringLiteral("True")},
                                         {"AFONTCOLOUR", QStringLiteral("clWindowText")},
                                         {"AFONTSTYLE", label.fontStyle ? QVariant(toQString(label.fontStyle)) : QVariant()},
                                         {"ATYPE", QStringLiteral("LABEL")},
                                         {"AFONTTYPE", QStringLiteral("MS Sans Serif")},
                                         {"IFONTSIZE", 8}}));
    }
    // Links the front and back templates through IDNAME and BACKNAME, with SHORTEDGE 0.
    out.system.push_back(insertInto("tidBack", {{"IDNAME", kDemoFrontTemplate}, {"BACKNAME", kDemoBackTemplate}, {"SHORTEDGE", 0}}));
}

// Calls must keep this order. Every step that takes keys runs before the counter is advanced, and
// the updates in addFloorPlanRows follow the inserts they change. If the system database fails, no
// card-holder or controller statements run, and a failure in any database stops the ini and
// floor-plan writes.
Status addDemoData(const SiteConnections &site, const QString &globalSystemDirectory)
{
    // Nothing is built if the counter cannot be read, so no photograph files are written in that
    // case.
    const Result<QVariant> counter = readUniqueCounter(site.system);
    if (!counter)
        return makeError(counter.error());

    // A null counter converts to 0, so keys then start at 1.
    KeySequence keys(counter->toLongLong());
    DemoStatements statements;
    // Only this step can fail while the statements are built, because it may store photographs.
    if (Status built = addCardHolderRows(statements, keys, site.cardHolder, globalSystemDirectory); !built)
        return built;
    addControllerRows(statements, keys);
    addAccessRuleRows(statements, keys);
    addCardRows(statements);
    addFingerprintRows(statements);
    addFloorPlanRows(statements);
    addBiometricTerminalRows(statements);
    addPageRows(statements);
    addBackTemplateRows(statements, keys);

    // The keys are taken first: should a later database fail, the numbers
    // already handed out are simply never used.
    Status status = site.system.inTransaction([&]() -> Status {
        // The counter is advanced in the same transaction callback as the system inserts, and
        // before them, so a moved counter stops every system insert.
        if (Status advanced = advanceUniqueCounter(site.system, *counter, keys.last()); !advanced)
            return advanced;
        return executeAll(site.system, statements.system);
    });
    if (!status)
        return status;
    // The card-holder statements start only after the system transaction has returned success.
    status = site.cardHolder.inTransaction([&] { return executeAll(site.cardHolder, statements.cardHolder); });
    if (!status)
        return status;
    // The controller statements hold the card, rule, template, placement and biometric rows, so
    // they run last of the three databases.
    status = site.controller.inTransaction([&] { return executeAll(site.controller, statements.controller); });
    if (!status)
        return status;
    // Ini files are written only after all three databases have succeeded.
    if (Status recorded = recordRuleNumbers(statements, globalSystemDirectory); !recorded)
        return recorded;
    if (Status recorded = recordRollCallUnitTypes(globalSystemDirectory); !recorded)
        return recorded;
    if (Status written = writeDemoReportSettings(globalSystemDirectory); !written)
        return written;
    return writeFloorPlan(globalSystemDirectory);
}

} // namespace qorid
