#include "frame/cardholderindexes.h"

namespace qorid {

namespace {

constexpr char kClassificationIndex[] = "QORID_MASTER_CLASS";

struct IndexDef {
    const char *name;
    const char *columns;     // a column list, or an expression
    bool expression = false; // an index on an expression rather than on columns
    bool descending = false; // Firebird reads an index in one direction only
};

// Both back ends: the ascending orders, the upper-cased searches and the
// classification menu's distinct values.
constexpr IndexDef kCommon[] = {
    {"QORID_MASTER_SURNAME", "Surname, StaffNo"},          {"QORID_MASTER_FORENAMES", "Forenames, StaffNo"},
    {"QORID_MASTER_USTAFFNO", "upper(StaffNo)", true},     {"QORID_MASTER_USURNAME", "upper(Surname)", true},
    {"QORID_MASTER_UFORENAMES", "upper(Forenames)", true}, {kClassificationIndex, "absClass"},
};

// Firebird walks an index forwards only, so the reverse orders (prior, last)
// have descending indexes of their own. StaffNo ascending is master's key.
constexpr IndexDef kFirebirdOnly[] = {
    {"QORID_MASTER_SURNAME_D", "Surname, StaffNo", false, true},
    {"QORID_MASTER_FORENAMES_D", "Forenames, StaffNo", false, true},
    {"QORID_MASTER_STAFFNO_D", "StaffNo", false, true},
};

// SQLite counts a classification from this index without reading the rows;
// Firebird has to visit every row to count it anyway.
constexpr IndexDef kSqliteOnly[] = {
    {"QORID_MASTER_UCLASS", "upper(absClass)", true},
};

QString statementFor(const IndexDef &index, BackendKind kind)
{
    const QString name = QLatin1String(index.name);
    const QString columns = QLatin1String(index.columns);
    if (kind == BackendKind::InterBase) {
        const QString kindWord = index.descending ? QStringLiteral("create descending index") : QStringLiteral("create index");
        if (index.expression)
            return QStringLiteral("%1 %2 on master computed by (%3)").arg(kindWord, name, columns);
        return QStringLiteral("%1 %2 on master (%3)").arg(kindWord, name, columns);
    }
    return QStringLiteral("create index %1 on master (%2)").arg(name, columns);
}

} // namespace

std::vector<IndexStatement> cardHolderIndexStatements(BackendKind kind)
{
    std::vector<IndexStatement> statements;
    if (kind == BackendKind::MsSql)
        return statements;
    const auto add = [&](const IndexDef &index) { statements.push_back({QLatin1String(index.name), statementFor(index, kind)}); };
    for (const IndexDef &index : kCommon)
        add(index);
    if (kind == BackendKind::InterBase) {
        for (const IndexDef &index : kFirebirdOnly)
            add(index);
    } else {
        for (const IndexDef &index : kSqliteOnly)
            add(index);
    }
    return statements;
}

IndexCreation createCardHolderIndexes(const Database &cardHolders)
{
    IndexCreation creation;
    const auto hasMaster = cardHolders.tableExists(QStringLiteral("master"));
    if (!hasMaster) {
        creation.failed << hasMaster.error();
        return creation;
    }
    if (!*hasMaster)
        return creation;
    for (const IndexStatement &index : cardHolderIndexStatements(cardHolders.kind())) {
        const auto exists = cardHolders.indexExists(index.name);
        if (!exists) {
            creation.failed << index.statement + QStringLiteral(": ") + exists.error();
            continue;
        }
        if (*exists)
            continue;
        if (Status made = cardHolders.executeSchemaChanges({index.statement}); made)
            creation.executed << index.statement;
        else
            creation.failed << index.statement + QStringLiteral(": ") + made.error();
    }
    return creation;
}

QString classificationIndexName() { return QLatin1String(kClassificationIndex); }

} // namespace qorid
