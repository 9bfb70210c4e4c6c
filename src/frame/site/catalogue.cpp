#include "frame/site/catalogue.h"

#include <initializer_list>

namespace qorid {

namespace {

// Column builders, named after the type letters the column names carry.
ColumnDef text(const char *name, int size) { return {QString::fromLatin1(name), ColumnType::Text, size}; }
ColumnDef flag(const char *name) { return text(name, 5); } // "True"/"False" and their variants
ColumnDef staffNo(const char *name) { return text(name, 20); }
ColumnDef integer(const char *name) { return {QString::fromLatin1(name), ColumnType::Integer, 0}; }
ColumnDef number(const char *name) { return {QString::fromLatin1(name), ColumnType::Float, 0}; }
ColumnDef timestamp(const char *name) { return {QString::fromLatin1(name), ColumnType::Timestamp, 0}; }
ColumnDef picture(const char *name) { return {QString::fromLatin1(name), ColumnType::Blob, 0}; }
ColumnDef memo(const char *name) { return {QString::fromLatin1(name), ColumnType::Memo, 0}; }
ColumnDef withDefault(ColumnDef column, const QString &value)
{
    column.defaultText = value;
    return column;
}

QStringList names(std::initializer_list<const char *> columns)
{
    QStringList list;
    for (const char *column : columns)
        list << QString::fromLatin1(column);
    return list;
}

class Catalogue {
public:
    void add(SiteDatabase database, const char *name, std::vector<ColumnDef> columns, QStringList primaryKey = {})
    {
        m_tables.push_back({database, TableDef{QString::fromLatin1(name), std::move(columns), std::move(primaryKey)}});
    }

    std::vector<SiteTable> take() { return std::move(m_tables); }

private:
    std::vector<SiteTable> m_tables;
};

// ---------------------------------------------------------------------------
// System database (GlobalIDHR)

void addSystemServiceTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::System;

    // The one-row counter table: each column holds the last number given out.
    c.add(db, "SYSNO", {integer("iUnique"), integer("StaffNo")});

    // Numbered messages, one text column per language.
    c.add(db, "messages",
          {integer("ikey"), text("messageEN", 500), text("messageSP", 500), text("messageIT", 500), text("messageDE", 500), text("messageFR", 500),
           text("messagePO", 500), text("messageGA", 500)});

    // Translations of form captions and hints, one column per language code.
    c.add(db, "lang",
          {text("form", 50), text("Objeto", 100), text("SP", 255), text("EN", 255), text("IT", 255), text("DE", 255), text("FR", 255),
           text("PO", 255), text("GA", 255)});

    // Help contexts of the forms.
    c.add(db, "Thelp", {text("AFormName", 50), integer("IHelpContext")});

    // Staff numbers and names known to the linked HR product; generated staff
    // numbers avoid these, and the access reports take names from here.
    c.add(db, "t_HRLnk", {staffNo("STAFFNO"), text("AFORENAMES", 50), text("ASURNAME", 50)}, names({"STAFFNO"}));

    // Display captions of the card-holder fields, and the tables they belong to.
    c.add(db, "label",
          {integer("AFIELD"), text("CAPTION", 100), text("CAPTIONGA", 100), text("TABLENAME", 50), text("FIELDNAME", 50), text("ATYPE", 10),
           flag("ALLOWQUERY"), flag("LMANDATORY"), integer("IFIELDSIZE"), text("AMASK", 50)},
          names({"AFIELD"}));
    c.add(db, "tables", {text("TABLENAME", 50), text("TABLEDISPLAYNAME", 100), text("ATYPE", 20), flag("ALLOWQUERY"), text("DATASET", 50)});
}

void addCardTemplateTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::System;

    // Card templates: card size, background, photo, logo and signature frames,
    // then the barcode settings. Restoring the default template drops and
    // recreates this table without a key, so it has none here either.
    c.add(db, "tid",
          {text("IDNAME", 20),
           picture("GBACKIMAGE"),
           text("APLACEMENT", 30),
           text("ADESCRIPTION", 50),
           integer("ILENGTH"),
           text("TRANCOLOUR", 15),
           flag("ATRANSPARENT"),
           integer("IEMPTOP"),
           integer("IEMPLEFT"),
           integer("IEMPWIDTH"),
           integer("IEMPHEIGHT"),
           integer("IHEIGHT"),
           flag("LEMPIMGOFF"),
           text("ALOGOTRANCOLOUR", 15),
           flag("ALOGOTRANSPARENT"),
           integer("ILOGOTOP"),
           integer("ILOGOLEFT"),
           integer("ILOGOWIDTH"),
           flag("LLOGOIMGOFF"),
           integer("ILOGOHEIGHT"),
           picture("GLOGOIMAGE"),
           text("ASIGTRANCOLOUR", 15),
           text("ASIGTRANSPARENT", 15),
           integer("ASIGTOP"),
           integer("ASIGLEFT"),
           integer("ASIGWIDTH"),
           integer("ASIGHEIGHT"),
           flag("ASIGVISIBLE"),
           flag("lBarVis"),
           text("aBarField", 50),
           text("aBarType", 50),
           text("aBarShowLabel", 20),
           text("aBarShowLabelLoc", 20),
           flag("lBARCheckSum"),
           integer("iBarWidth"),
           integer("iBarHeight"),
           integer("iBarLeft"),
           integer("iBarTop"),
           integer("iBarFontSize"),
           text("aBarFontType", 50),
           text("aBarFontColour", 50),
           text("aBarFontStyle", 50)});

    // The text elements of each template.
    c.add(db, "tidLabels",
          {text("IDNAME", 20), integer("IKEY"), text("ACOMNAME", 50), text("ACAPTION", 255), integer("ITOP"), integer("ILEFT"), flag("ATRANSPARENT"),
           text("AFONTCOLOUR", 50), text("AFONTSTYLE", 50), text("ATRANCOLOUR", 50), text("ATYPE", 20), text("AFONTTYPE", 50), integer("IFONTSIZE"),
           text("AFIELDNO", 20)},
          names({"IDNAME", "IKEY"}));

    // The template printed on the back of a card: one row per front, names
    // as tid stores them (found without regard to case). SHORTEDGE is 1 when
    // a duplex printer turns the sheet over its short edge. The start-up
    // upgrade creates it by its own statement, without a key.
    c.add(db, "tidBack", {text("IDNAME", 20), text("BACKNAME", 20), integer("SHORTEDGE")});

    // Issue records of printed cards.
    c.add(db, "tidExpire",
          {staffNo("staffno"), integer("ikey"), timestamp("dIssued"), timestamp("dexpires"), text("aIssuedby", 50), integer("iIssueNo"),
           text("acardtype", 100)});
}

void addPageLayoutTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::System;

    // Page definitions for printing cards on sheets of labels. Measures are in
    // the row's own unit and may be inches, so they hold fractions.
    c.add(db, "tidPages",
          {text("APAGENAME", 50), text("APAGESETUP", 50), text("AUNITS", 10), number("IPAGEWIDTH"), number("IPAGEHEIGHT"), number("IPAGETOP"),
           number("IPAGELEFT"), number("IPAGERIGHT"), number("IPAGEBOTTOM"), number("ILABELTOP"), number("ILABELLEFT"), number("ILABELWIDTH"),
           number("ILABELHEIGHT"), number("ILABELHGAP"), number("ILABELVGAP"), integer("ILABELACROSS"), integer("ILABELDOWN")},
          names({"APAGENAME"}));

    // Standard paper sizes, each in its own unit.
    c.add(db, "tidPaperTypes", {text("APAPERNAME", 50), number("IWIDTH"), number("IHEIGHT"), text("AUNITS", 10)});

    // The catalogue of commercial label sheets, measures in inches.
    c.add(db, "srwLabel",
          {text("APAPER", 50), text("ADESC", 100), number("ILABELTOP"), number("ILABELLEFT"), number("ILABELWIDTH"), number("ILABELHEIGHT"),
           number("ILABELHGAP"), number("ILABELVGAP"), integer("ILABELACROSS"), integer("ILABELDOWN")});
}

void addFingerprintUnitTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::System;

    // Networked fingerprint units, the card-holders' templates and unit IDs,
    // and each card-holder's access on each unit (granted, and awaiting
    // transfer). The access console reads the units and the access rows
    // through the controller connection, which names this same database.
    c.add(db, "AnvizUnits",
          {integer("Clockid"), text("AIpAddress", 20), text("APort", 10), text("offline", 5), text("AName", 100), text("ALEVEL", 100), integer("iX"),
           integer("iY")});
    c.add(db, "fpAnviz",
          {staffNo("staffno"), memo("Finger0"), memo("Finger1"), memo("Finger2"), memo("Finger3"), memo("Finger4"), memo("Finger5"), memo("Finger6"),
           memo("Finger7"), memo("Finger8"), memo("Finger9"), flag("ladmin"), text("aID", 4)});
    c.add(db, "fpAnzSec", {integer("Clockid"), staffNo("staffno"), text("aSecurity", 20)});
    c.add(db, "fpAnzSecTemp", {integer("Clockid"), staffNo("staffno"), text("aSecurity", 20)});
    // A unit ID a unit may still hold for a card-holder who has since been
    // given another: the next download to that unit deletes it.
    c.add(db, "fpAnzFormerId", {integer("Clockid"), staffNo("staffno"), text("aID", 4)});

    // Three door-open windows per fingerprint unit.
    c.add(db, "AnvisDoorLock",
          {integer("Clockid"), timestamp("Time1Start"), timestamp("Time1End"), timestamp("Time2Start"), timestamp("Time2End"),
           timestamp("Time3Start"), timestamp("Time3End")});
}

// ---------------------------------------------------------------------------
// Card-holder database (EmployeeID)

void addCardHolderTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::CardHolder;

    // One row per card-holder, shared with the HR product; the classification
    // absClass decides which list a card-holder appears in. The program never
    // sets it, so its default decides where a new card-holder is listed.
    c.add(db, "master",
          {staffNo("StaffNo"),
           text("Surname", 50),
           text("Forenames", 50),
           text("MaidenName", 50),
           text("KnownAs", 50),
           text("PostName", 100),
           text("Address1", 100),
           text("Address2", 100),
           text("Address3", 100),
           text("Address4", 100),
           text("Address5", 100),
           text("Address6", 100),
           text("HomeTel", 30),
           text("WorkTel", 30),
           text("PagerNo", 30),
           text("FaxTel", 30),
           text("Email", 100),
           text("MobileTel", 30),
           text("AStatus", 50),
           text("NInumber", 20),
           text("ATitle", 20),
           text("Division", 50),
           text("Department", 50),
           text("JobTitle", 100),
           text("ALocation", 50),
           text("FPTime", 20),
           text("ContractType", 50),
           timestamp("ContractEndDate"),
           text("NoticePeriod", 50),
           text("PayPeriod", 20),
           number("NPay"),
           text("PayBasis", 20),
           number("ContractualHours"),
           flag("AllowOvertime"),
           text("AGrade", 20),
           text("PointOnScale", 20),
           text("CostCode", 20),
           text("Payroll", 20),
           text("Gender", 10),
           text("Ethnic", 50),
           text("MaritalStatus", 20),
           text("DrivingLicence", 50),
           timestamp("DOB"),
           timestamp("DateOfRetire"),
           timestamp("DateofJoin"),
           timestamp("DateofLeaving"),
           timestamp("DatePensionJoin"),
           timestamp("DateEndProbation"),
           text("TaxCode", 20),
           text("ContributionLetter", 10),
           number("LeaveCF"),
           text("User1", 50),
           text("User2", 50),
           text("User3", 50),
           text("User4", 50),
           timestamp("UserDate1"),
           timestamp("UserDate2"),
           number("UserNo1"),
           number("UserNo2"),
           integer("YearJoin"),
           integer("YearLeft"),
           integer("SAge"),
           number("LeaveAllowance"),
           number("LeaveTaken"),
           number("LeaveRemaining"),
           integer("ISchemeId"),
           text("Spare1", 50),
           text("Spare2", 50),
           text("Spare3", 50),
           text("Spare4", 50),
           text("ACurrency", 10),
           text("ABloodType", 10),
           text("AURL", 255),
           timestamp("DIncrementDate"),
           timestamp("DSchEffDate"),
           flag("LManHol"),
           number("NWTE"),
           number("NServiceDays"),
           withDefault(text("absClass", 50), kNewCardHolderClassification),
           integer("ikey")},
          names({"StaffNo"}));

    // Photographs; Stretch "True" marks the one printed on the card.
    c.add(db, "images", {staffNo("StaffNo"), integer("IKey"), picture("GImage"), text("ADescription", 50), flag("Stretch")},
          names({"StaffNo", "IKey"}));

    // Signatures; lCurrent "True" marks the one in use.
    c.add(db, "tempsig", {staffNo("STAFFNO"), integer("IKEY"), picture("GIMAGE"), text("ADESCRIPTION", 50), flag("lCurrent")});

    // Files attached to a card-holder's records.
    c.add(db, "Files",
          {staffNo("StaffNo"), integer("IKey"), text("FileName", 255), text("FileType", 50), text("AComment", 255), picture("AFile"),
           text("APath", 255), text("AQryName", 50)},
          names({"StaffNo", "IKey"}));

    // Named groups of card-holders and their members.
    c.add(db, "GrpNames", {text("ATYPE", 20), text("GROUPNAME", 50)}, names({"GROUPNAME"}));
    c.add(db, "Groups", {text("GroupName", 50), staffNo("StaffNo")}, names({"GroupName", "StaffNo"}));

    // Visitor register.
    c.add(db, "Visitors",
          {staffNo("staffno"), integer("ikey"), text("aForename", 100), text("asurname", 100), text("avisiting", 100), text("aCompany", 100),
           flag("lInUse"), timestamp("dfrom"), timestamp("dto"), text("acarreg", 100), memo("MNotes")});

    // Who is in the building, as the presence system last saw it.
    c.add(db, "tempIn", {staffNo("STAFFNO"), text("ALOCATION", 50), text("AIN", 30)});
}

void addHrDetailTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::CardHolder;
    const QStringList key = names({"StaffNo", "IKey"});

    // Detail records kept by the HR product beside the card-holders; this
    // program only creates them so that both products find their tables.
    c.add(db, "Absence",
          {staffNo("StaffNo"),  integer("IKey"),          timestamp("EndDate"), text("ACategory", 50), text("AReason", 100),   number("NCost"),
           number("XOnCost"),   number("AdditionalCost"), number("DaysLost"),   flag("IsAnnualLeave"), timestamp("StartDate"), memo("MNotes"),
           number("TotalCost"), integer("SDay"),          text("DayName", 20),  integer("SMonth"),     integer("SYear"),       text("ACurrency", 10),
           text("AType", 50),   number("NoDaysPay"),      number("NPay"),       number("NPayDed"),     flag("LActive"),        flag("LService")},
          key);
    c.add(db, "Notes",
          {staffNo("StaffNo"), integer("Ikey"), timestamp("DDate"), text("AType", 50), memo("MNotes"), flag("Followup"), timestamp("FollowupDate")},
          names({"StaffNo", "Ikey"}));
    c.add(db, "Accident",
          {staffNo("StaffNo"), integer("IKey"), timestamp("DateofAccident"), timestamp("TimeofAccident"), text("TypeofAccident", 50),
           text("TypeofInjury", 50), number("DaysLost"), text("ALocation", 50), flag("AccidentBookUpdated"), text("BookUpdatedBy", 50),
           flag("HSEInformed"), text("HSEInformedBy", 50), text("Witnesses", 255), memo("FollowUp"), memo("MNotes"), integer("SDay"),
           text("DayName", 20), integer("SMonth"), integer("SYear")},
          key);
    c.add(db, "Emergenc",
          {staffNo("StaffNo"), integer("IKey"), text("AName", 100), text("Relationship", 50), text("AAddress", 255), text("DayTelephone", 30),
           text("EveningTelephone", 30), text("BloodType", 10)},
          key);
    c.add(db, "tEmpLat", {staffNo("StaffNo"), integer("IKey"), timestamp("DDate"), number("NMinutes"), memo("MComments")}, key);
    c.add(db, "Bank",
          {staffNo("StaffNo"), integer("IKey"), text("AName", 100), text("AAddress", 255), text("AccountNumber", 30), text("ABranch", 100),
           text("SortCode", 20), text("AType", 50), flag("Lemts")},
          key);
    c.add(db, "InOut", {staffNo("STAFFNO"), integer("IKEY"), timestamp("DIN"), timestamp("DOUT"), memo("MNOTES"), text("AUSER", 20)},
          names({"STAFFNO", "IKEY"}));
}

// ---------------------------------------------------------------------------
// Central database (CentralGlobalID)

void addCentralTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::Central;

    // Users of each product. Passwords are kept only as Argon2id hashes.
    c.add(db, "users",
          {text("Asystem", 20), text("cUserCode", 20), flag("lAdministrator"), text("aSecurityCode", 20), text("ARestrictViewField", 50),
           text("ARestrictViewValue", 100), text("aPasswordHash", 255), text("aRole", 40)},
          names({"Asystem", "cUserCode"}));
    // The site's own roles: a name and the keys of its rights, comma-separated.
    c.add(db, "tUserRoles", {text("ARoleName", 40), text("ARights", 400)}, names({"ARoleName"}));

    // Per-security-code restrictions: which tables and fields a user may see
    // or change, and which card-holders are hidden from them.
    c.add(db, "tSecTbl", {text("AUserCode", 20), text("ATableName", 50), flag("LView"), flag("LInsert"), flag("LEdit"), flag("LDelete")});
    c.add(db, "tSecFld", {text("AUserCode", 20), text("ATableName", 50), text("AFieldName", 50), flag("LView"), flag("LEdit")});
    c.add(db, "TSecRec", {text("AUserCode", 20), staffNo("StaffNo")});
}

// ---------------------------------------------------------------------------
// Controller database (Global-Prod), shared with the controller service

void addAccessConfigurationTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::Controller;

    // Controllers as the controller service registers them; the program
    // writes only the two override columns.
    c.add(db, "CONTROLLER_INFO",
          {integer("NUMBER"), text("NAME", 100), text("IPADDRESS", 50), integer("PORTNUM"), integer("CONACTIVE"), text("STATUS", 50),
           timestamp("STATUS_TS"), text("ATYPE", 50), integer("DOOR_OVERRIDE_MODE"), integer("DOOR_OVERRIDE_MODIFIED")});

    // Reader sides of the controllers, switched on and named by the operator
    // and placed on the floor plans.
    c.add(db, "Installed_Clocks",
          {integer("iClockid"), integer("Clock_Number"), integer("Reader_side"), flag("Installed"), text("Access_Side_Name", 100),
           text("alevel", 100), integer("ix"), integer("iy")});

    // Time rules (one row per day line), unit groups (one row per member) and
    // access templates (one row per unit or unit group).
    c.add(db, "AccRule",
          {text("aRuleName", 100), integer("iRuleNUM"), text("ADAYOFWEEK", 20), flag("LALLDAY"), timestamp("TSTART"), timestamp("TEND"),
           flag("LPINREQ"), integer("ikey")});
    c.add(db, "ClkGroup", {text("aGroupName", 100), integer("iClockID"), integer("iPortid")});
    c.add(db, "AccGroup",
          {text("aGroupName", 100), text("aType", 10), text("aTypename", 50), integer("iRuleid"), integer("iacctype"), text("aaccName", 50),
           flag("ldefault"), integer("iportnum")});

    // Cards: number, PIN, holder and access template.
    c.add(db, "CONTROLLER_EMP_INFO",
          {text("EMP_NUM", 20), text("NAME", 150), text("PIN_NUM", 10), integer("IN_OUT"), staffNo("STAFFNO"), text("aAccGroup", 100)});

    // Timed door modes, and the marker of an emergency override in force.
    c.add(db, "Clock_Door_Modes",
          {integer("iClockID"), integer("iKey"), timestamp("dStart"), timestamp("dend"), text("adayOfWeek", 20), integer("itype")});
    c.add(db, "DOOR_EMER", {integer("IEMER")});
}

void addCompiledAccessTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::Controller;

    // What the controller service reads: the compiled unit rights and time
    // windows of every card, rebuilt as a whole by the access compilation.
    c.add(db, "CLKEMP",
          {text("EMP_NUM", 20), staffNo("STAFFNO"), integer("IKEY"), integer("CONTROLLER_NUM"), text("Reader_side_rights", 100),
           integer("IACCESSLEVEL"), text("AACCESSLEVEL", 50)});
    c.add(db, "ACCCTL",
          {text("EMP_NUM", 20), staffNo("STAFFNO"), integer("IKEY"), integer("CONTROLLER_NUM"), text("Reader_side_rights", 100),
           text("ADAYOFWEEK", 20), flag("LALLDAY"), timestamp("TSTART"), timestamp("TEND"), flag("LPINREQ")});

    // The controller service's working copy of the unit rights.
    c.add(db, "ACCTEMP",
          {text("EMP_NUM", 20), staffNo("STAFFNO"), integer("IKEY"), integer("CONTROLLER_NUM"), text("Reader_side_rights", 100),
           integer("IACCESSLEVEL"), text("AACCESSLEVEL", 50)});
}

void addControllerEventTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::Controller;

    // Written by the controller service: the rights each controller holds,
    // card presentations, and the access and clocking log.
    c.add(db, "CONTROLLER_EMP_ACCESS_INFO",
          {text("EMP_NUM", 20), integer("CONTROLLER_NUM"), text("Reader_side_rights", 100), integer("ACCESS_USER"), integer("TIME_USER")});
    c.add(db, "CONTROLLER_LOGIN_INFO", {text("EMP_NUM", 20), integer("CONTROLLER_NUM"), text("Reader_side", 100), timestamp("CONTROLLER_TS")});
    c.add(db, "EMPACC",
          {staffNo("STAFFNO"), integer("ICLOCKNO"), text("Reader_side_rights", 100), timestamp("DACCESS"), timestamp("TACCESS"), text("ATIME", 20),
           timestamp("DTIMESTAMP"), flag("LACCESSGRANTED"), flag("LCLOCKIN")});
}

void addBiometricTerminalTables(Catalogue &c)
{
    constexpr auto db = SiteDatabase::Controller;

    // Kept by the fingerprint server of the SDK terminals: enrolled
    // fingerprints, their change log, the terminals and each card-holder's
    // access on each terminal.
    c.add(db, "FINGERPRINT",
          {staffNo("staffno"), text("BioId", 10), text("aCardNum", 20), memo("finger0"), memo("finger1"), memo("finger2"), memo("finger3"),
           memo("finger4"), memo("finger5"), memo("finger6"), memo("finger7"), memo("finger8"), memo("finger9"), flag("ladmin")});
    c.add(db, "BIOFINGERUPDATES", {staffNo("staffno"), text("ATYPE", 50), timestamp("DCHANGED")});
    // AIPADDRESS to AUNITTYPE: how the program reaches each terminal and what kind it is.
    c.add(db, "BIOUNITS",
          {integer("CLOCKID"), text("ANAME", 100), text("ONLINE", 5), text("ALEVEL", 100), integer("IX"), integer("IY"), text("AIPADDRESS", 20),
           text("APORT", 10), text("ATYPE", 10), text("AUNITTYPE", 50)});
    c.add(db, "bioSEC", {integer("CLOCKID"), staffNo("STAFFNO"), text("ASECURITY", 20)});
}

// ---------------------------------------------------------------------------
// Database list, local tables under the global system directory

void addDatabaseListTables(Catalogue &c)
{
    // The card-holder databases a workstation can switch between.
    c.add(SiteDatabase::DbList, "dblist", {text("Name", 50), text("Type", 20), text("Location", 255), text("Description", 100)});
}

std::vector<SiteTable> buildCatalogue()
{
    Catalogue catalogue;
    addSystemServiceTables(catalogue);
    addCardTemplateTables(catalogue);
    addPageLayoutTables(catalogue);
    addFingerprintUnitTables(catalogue);
    addCardHolderTables(catalogue);
    addHrDetailTables(catalogue);
    addCentralTables(catalogue);
    addAccessConfigurationTables(catalogue);
    addCompiledAccessTables(catalogue);
    addControllerEventTables(catalogue);
    addBiometricTerminalTables(catalogue);
    addDatabaseListTables(catalogue);
    return catalogue.take();
}

} // namespace

const std::vector<SiteTable> &siteTables()
{
    static const std::vector<SiteTable> tables = buildCatalogue();
    return tables;
}

const TableDef *findSiteTable(SiteDatabase database, const QString &name)
{
    for (const SiteTable &table : siteTables()) {
        if (table.database == database && table.definition.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table.definition;
    }
    return nullptr;
}

} // namespace qorid
