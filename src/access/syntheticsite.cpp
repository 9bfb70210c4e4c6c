/*
 * Fills the controller database with a generated access configuration inside one transaction. It
 * empties the rule, template, unit group and card tables, then writes time rules, unit groups and
 * template entries, then cards. Each table is written through a BatchInsert, which collects values
 * column by column and sends them in one batch execution per flush. The first failing step returns
 * its error to the transaction call. generateSyntheticSite only fills in the expected compile row
 * counts once every write has succeeded.
 */
#include "access/syntheticsite.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace qorid {

namespace {

// Rule line n takes day kDays[n % 7], so a rule with more than seven lines starts again at Monday.
const std::array<const char *, 7> kDays = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
// Entry e of every template takes type kEntryTypes[e % 5], so with ten entries each type appears
// twice per template.
const std::array<const char *, 5> kEntryTypes = {"Clock", "Unit", "Biometric", "Group", "MAU"};
const std::array<int, 6> kReaders = {1, 2, 4, 8, 16, 32};
const std::array<const char *, 3> kAccessNames = {"Access Only", "Time Only", "Time & Access"};

// The number is one-based and padded to three digits: index 0 gives "Template 001" and index 49
// gives "Template 050".
QString templateName(int index) { return QStringLiteral("Template %1").arg(index + 1, 3, 10, QLatin1Char('0')); }

// Inserts rows column by column through one prepared statement.
class BatchInsert {
public:
    // One value list is kept per column, and the result of prepare is only remembered here; a
    // statement that failed to prepare is reported by the first flush.
    BatchInsert(const Database &database, const QString &statement, int columns) : m_query(database.handle()), m_columns(size_t(columns))
    {
        m_prepared = m_query.prepare(statement);
    }

    // Values past the column count are ignored, and missing ones come from QVariantList::value as
    // default QVariants.
    void add(const QVariantList &row)
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_columns[i].append(row.value(qsizetype(i)));
    }

    Status flush()
    {
        if (!m_prepared)
            return makeError(sqlErrorText(m_query.lastError()));
        // When nothing was collected, no statement runs; for example the groups batch writes
        // nothing when no entry is of type Group.
        if (m_columns.empty() || m_columns.front().isEmpty())
            return Status::success();
        // Each column list is bound as a whole to the next placeholder, in the order the columns
        // were created, so column i feeds the i-th "?" of the statement.
        for (const QVariantList &column : m_columns)
            m_query.addBindValue(column);
        const bool sent = m_query.execBatch();
        // The columns are emptied whether or not the batch succeeded, so the next flush only sends
        // rows added after this one.
        for (QVariantList &column : m_columns)
            column.clear();
        if (!sent)
            return makeError(sqlErrorText(m_query.lastError()));
        return Status::success();
    }

private:
    QSqlQuery m_query;
    std::vector<QVariantList> m_columns;
    bool m_prepared = false;
};

Status clearConfiguration(const Database &database)
{
    // Only these four tables are replaced, and the first failed delete stops the loop and is
    // returned.
    for (const char *table : {"AccRule", "AccGroup", "ClkGroup", "CONTROLLER_EMP_INFO"}) {
        if (Status cleared = database.execute(SqlQuery(QStringLiteral("delete from %1").arg(QLatin1String(table)))); !cleared)
            return cleared;
    }
    return Status::success();
}

Status addRulesAndTemplates(const Database &database, const SyntheticSiteShape &shape)
{
    BatchInsert rules(database,
                      QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, ikey) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      8);
    BatchInsert groups(database, QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values (?, ?, ?)"), 3);
    BatchInsert entries(database,
                        QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, "
                                       "ldefault, iportnum) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                        8);
    // TSTART and TEND are written as this fixed date combined with the line's time of day.
    const QDate zeroDate(1899, 12, 30);
    // Line keys rise across all rules starting above 1000, so the first line written gets key
    // 1001.
    qint64 key = 1000;
    int unit = 0;
    // Template t uses rule number t + 1, so every template has its own rule made of ruleLines
    // lines.
    for (int t = 0; t < shape.templates; ++t) {
        const int ruleNumber = t + 1;
        for (int line = 0; line < shape.ruleLines; ++line) {
            const QTime start(6 + line % 4, (line * 15) % 60);
            rules.add({QStringLiteral("Rule %1").arg(ruleNumber), ruleNumber, QLatin1String(kDays[size_t(line) % kDays.size()]),
                       QStringLiteral("FALSE"), QDateTime(zeroDate, start), QDateTime(zeroDate, start.addSecs(8 * 3600)),
                       line % 3 == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), ++key});
        }
        for (int e = 0; e < shape.entriesPerTemplate; ++e) {
            // The unit counter runs across all templates, so every entry names a unit of its own:
            // with the default shape, template 0 uses units 1 to 10 and template 1 uses 11 to 20.
            ++unit;
            const QString type = QLatin1String(kEntryTypes[size_t(e) % kEntryTypes.size()]);
            QString typeName = QString::number(unit);
            int rights = 0;
            // Unit entries get rights 1 or 2 by parity, and MAU entries get a reader bit from
            // kReaders; unit 7 gives 7 % 6 = 1, which is reader 2. Clock, Biometric and Group
            // entries keep rights 0.
            if (type == QLatin1String("Unit")) {
                rights = 1 + unit % 2;
            } else if (type == QLatin1String("MAU")) {
                rights = kReaders[size_t(unit) % kReaders.size()];
            } else if (type == QLatin1String("Group")) {
                // A Group entry names a group of its own with one member, using its unit as the
                // clock id and unit % 3 as the port.
                typeName = QStringLiteral("Group %1").arg(unit);
                groups.add({typeName, unit, unit % 3});
            }
            // The access type cycles with template and entry, and it is also the index of its name
            // in kAccessNames.
            const int accessType = (t + e) % 3;
            entries.add({templateName(t), type, typeName, ruleNumber, accessType, QLatin1String(kAccessNames[size_t(accessType)]),
                         QStringLiteral("False"), rights});
        }
    }
    // Rules are flushed first, then groups, then entries, and the first failing flush is returned.
    for (BatchInsert *batch : {&rules, &groups, &entries}) {
        if (Status flushed = batch->flush(); !flushed)
            return flushed;
    }
    return Status::success();
}

Status addCards(const Database &database, const SyntheticSiteShape &shape)
{
    BatchInsert cards(database,
                      QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO, aAccGroup) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      6);
    for (int c = 0; c < shape.cards; ++c) {
        // Card c is given template c % templates, so cards spread evenly; with no templates the
        // card's group name is empty.
        QString name = shape.templates > 0 ? templateName(c % shape.templates) : QString();
        // Cards 6, 13, 20 and so on carry the upper-case name, for example card 6 gets "TEMPLATE
        // 007".
        if (c % 7 == 6)
            name = name.toUpper();
        // EMP_NUM is eight digits from 00000001 and STAFFNO runs from S000001; the PIN is c %
        // 10000 padded to four digits, so it repeats every 10000 cards.
        cards.add({QStringLiteral("%1").arg(c + 1, 8, 10, QLatin1Char('0')), QStringLiteral("Card Holder %1").arg(c + 1),
                   QStringLiteral("%1").arg(c % 10000, 4, 10, QLatin1Char('0')), 0, QStringLiteral("S%1").arg(c + 1, 6, 10, QLatin1Char('0')), name});
        // Sending every 1000 cards keeps the collected columns to at most 1000 rows at a time.
        if ((c + 1) % 1000 == 0) {
            if (Status flushed = cards.flush(); !flushed)
                return flushed;
        }
    }
    // This last flush sends the remaining rows; when cards is a multiple of 1000 nothing is left
    // and it returns success.
    return cards.flush();
}

} // namespace

Result<SyntheticSiteSummary> generateSyntheticSite(const Database &globalProd, const SyntheticSiteShape &shape)
{
    // All three steps run inside the same inTransaction call, and the first error ends the lambda
    // and is handed back as its result.
    const Status written = globalProd.inTransaction([&]() -> Status {
        if (Status cleared = clearConfiguration(globalProd); !cleared)
            return cleared;
        if (Status added = addRulesAndTemplates(globalProd, shape); !added)
            return added;
        return addCards(globalProd, shape);
    });
    if (!written)
        return makeError(written.error());
    SyntheticSiteSummary summary;
    summary.cards = shape.cards;
    // With no templates no card names a template, so both expected counts stay 0.
    if (shape.templates > 0) {
        // With the default shape, 20000 × 10 gives 200000 CLKEMP rows, and times 5 rule lines
        // gives 1000000 ACCCTL rows.
        summary.expectedClkEmpRows = qint64(shape.cards) * shape.entriesPerTemplate;
        summary.expectedAccCtlRows = summary.expectedClkEmpRows * shape.ruleLines;
    }
    return summary;
}

} // namespace qorid
