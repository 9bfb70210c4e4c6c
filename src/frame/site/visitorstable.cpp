/*
 * Makes sure a card-holder database has the Visitors table and that the system database describes
 * it. The table is created only when missing, with its statement adapted to the backend. Then
 * registerVisitorCaptions adds Visitors to the tables rows and one label row per caption, each
 * only when absent, so running it again on the same databases adds no duplicates.
 */
#include "frame/site/visitorstable.h"

#include "platform/textflag.h"

namespace qorid {

namespace {

// One label row: field is the AFIELD key, name the column in Visitors, caption the shown text and
// type the value stored in ATYPE.
struct VisitorCaption {
    int field;
    const char *name;
    const char *caption;
    const char *type;
};

constexpr VisitorCaption kVisitorCaptions[] = {
    {2343101, "staffno", "Employee Number", "A"},
    {2343102, "aForename", "Forename", "A"},
    {2343103, "asurname", "Surname", "A"},
    {2343104, "avisiting", "Visiting", "A"},
    {2343105, "dfrom", "From", "D"},
    {2343106, "dto", "To", "D"},
    {2343107, "MNotes", "Notes", "M"},
    {2343108, "acarreg", "Car registration", "A"},
    {2343109, "aCompany", "Company", "A"},
};

Status registerVisitorCaptions(const Database &system)
{
    // Counts instead of inserting blindly, so no duplicate is made; the name is compared
    // upper-cased, so a row spelt VISITORS or visitors also counts.
    const auto tableRows =
        system.scalar(SqlQuery(QStringLiteral("select count(*) from tables where upper(TABLENAME) = ?"), {QStringLiteral("VISITORS")}));
    if (!tableRows)
        return makeError(tableRows.error());
    if (tableRows->toLongLong() == 0) {
        if (Status added = system.execute(
                SqlQuery(QStringLiteral("insert into tables (TABLENAME, TABLEDISPLAYNAME, ATYPE, ALLOWQUERY) values (?, ?, ?, ?)"),
                         {QStringLiteral("Visitors"), QStringLiteral("Visitor information"), QStringLiteral("Employee"), flagText(true)}));
            !added)
            return added;
    }
    for (const VisitorCaption &caption : kVisitorCaptions) {
        // A caption is skipped whenever any label row has its AFIELD, whatever table that row
        // names.
        const auto known = system.scalar(SqlQuery(QStringLiteral("select count(*) from label where AFIELD = ?"), {caption.field}));
        if (!known)
            return makeError(known.error());
        if (known->toLongLong() > 0)
            continue;
        // Every caption gets field size 20, allowed in queries and not mandatory.
        if (Status added =
                system.execute(SqlQuery(QStringLiteral("insert into label (AFIELD, TABLENAME, FIELDNAME, CAPTION, ATYPE, IFIELDSIZE, "
                                                       "ALLOWQUERY, LMANDATORY) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                                        {caption.field, QStringLiteral("Visitors"), QString::fromUtf8(caption.name),
                                         QString::fromUtf8(caption.caption), QString::fromUtf8(caption.type), 20, flagText(true), flagText(false)}));
            !added)
            return added;
    }
    return Status::success();
}

} // namespace

Status ensureVisitorsTable(const Database &cardHolders, const Database &system)
{
    const auto exists = cardHolders.tableExists(QStringLiteral("Visitors"));
    if (!exists)
        return makeError(exists.error());
    if (!*exists) {
        const QString statement =
            QStringLiteral("CREATE TABLE  Visitors (   staffno\t varchar(20),   ikey\t INTEGER,   aForename varchar(100),   "
                           "asurname varchar(100),   avisiting varchar(100),   aCompany varchar(100),   lInUse varchar(5),   "
                           "dfrom timestamp,   dto timestamp,   acarreg varchar(100),   MNotes\t BLOB SUB_TYPE TEXT SEGMENT SIZE 80 ); ");
        QString adapted = cardHolders.dialect().adaptStatement(statement);
        // On MS SQL the Firebird text blob becomes text and timestamp becomes datetime, after the
        // dialect's own adaptation.
        if (cardHolders.kind() == BackendKind::MsSql)
            adapted.replace(QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 80"), QStringLiteral("text"))
                .replace(QStringLiteral("timestamp"), QStringLiteral("datetime"));
        if (Status created = cardHolders.execute(SqlQuery(adapted)); !created)
            return created;
    }
    // Captions are registered even when the table already existed, in one transaction on the
    // system database.
    return system.inTransaction([&] { return registerVisitorCaptions(system); });
}

} // namespace qorid
