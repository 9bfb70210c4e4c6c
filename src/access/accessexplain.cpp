/*
 * Explains a card's access: for each card selected, its template's grid rows from readAccessGrids
 * and rowsByTemplate, turned into numbered units, rights, access levels and time windows. It also
 * tells whether the card's rows now in CLKEMP and ACCCTL match those rows. explainCards reads the
 * cards first, reads the grids once for all of them, and passes each card to explainOne, which
 * converts the rows and calls compiledRowsMatch. Unit labels and readable rights text are produced
 * for display.
 */
#include "access/accessexplain.h"

#include "access/accessvalues.h"

#include <QSqlQuery>

#include <algorithm>

namespace qorid {

namespace {

Result<qint64> integerOf(const QString &text)
{
    bool ok = false;
    // Spaces around the number are allowed; empty or non-numeric text fails with an error quoting
    // the text as given.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return makeError(QStringLiteral("conversion error from string \"%1\"").arg(text));
    return value;
}

QString timeText(const QVariant &stored)
{
    const auto time = readTimeOfDay(stored);
    // A value readTimeOfDay cannot read gives empty text rather than an error.
    if (!time)
        return {};
    // End of day is written as 24:00, which the HH:mm format cannot produce.
    return time->endOfDay ? QStringLiteral("24:00") : time->time.toString(QStringLiteral("HH:mm"));
}

Result<ExplainedRight> explainRight(const UnitRightRow &row)
{
    // Unit and access type must be integers; the first that is not ends the explanation. Rights
    // and access name stay text.
    const auto unit = integerOf(row.unit);
    if (!unit)
        return makeError(unit.error());
    const auto level = integerOf(row.accessType);
    if (!level)
        return makeError(level.error());
    return ExplainedRight{*unit, row.rights, *level, row.accessName};
}

Result<ExplainedWindow> explainWindow(const TimedEntryRow &row)
{
    const auto unit = integerOf(row.unit);
    if (!unit)
        return makeError(unit.error());
    // Start and end go through compilationDateTime and then timeText, so grid times and stored
    // times reduce to the same HH:mm text and can be compared.
    const auto start = windowTimeText(row.start);
    if (!start)
        return makeError(start.error());
    const auto end = windowTimeText(row.end);
    if (!end)
        return makeError(end.error());
    return ExplainedWindow{*unit, row.rights, row.dayOfWeek, row.allDay, *start, *end, row.pinRequired};
}

QString rightLine(const ExplainedRight &r)
{
    // Field order and the '|' separator make up the key compiledRowsMatch compares, so both sides
    // must be built by these two functions.
    return QStringList{QString::number(r.unit), r.rights, QString::number(r.accessType), r.accessName}.join(QLatin1Char('|'));
}

QString windowLine(const ExplainedWindow &w)
{
    return QStringList{QString::number(w.unit), w.rights, w.day, w.allDay, w.start, w.end, w.pinRequired}.join(QLatin1Char('|'));
}

} // namespace

Result<QString> windowTimeText(const QString &stored)
{
    const auto value = compilationDateTime(stored);
    if (!value)
        return makeError(value.error());
    return timeText(*value);
}

Result<QHash<qint64, UnitLabel>> readUnitLabels(const Database &globalProd)
{
    QHash<qint64, UnitLabel> labels;
    // QHash::insert replaces an existing key, so a BIOUNITS unit replaces an AnvizUnits unit with
    // the same number; both get multiAccess false.
    for (const QString &table : {QStringLiteral("AnvizUnits"), QStringLiteral("BIOUNITS")}) {
        auto q = globalProd.query(SqlQuery(QStringLiteral("select CLOCKID, ANAME from %1").arg(table)));
        if (!q)
            return makeError(q.error());
        while (q->next())
            labels.insert(q->value(0).toLongLong(), {q->value(1).toString(), false});
    }
    // A controller's number wins over a biometric unit's of the same number.
    auto q = globalProd.query(SqlQuery(QStringLiteral("select NUMBER, NAME, ATYPE from CONTROLLER_INFO")));
    if (!q)
        return makeError(q.error());
    while (q->next())
        labels.insert(q->value(0).toLongLong(), {q->value(1).toString(), sameName(q->value(2).toString(), QStringLiteral("Multi-Access"))});
    return labels;
}

QString rightsText(const QString &rights, bool multiAccess)
{
    bool ok = false;
    const int value = rights.toInt(&ok);
    // Rights that are not an integer are shown unchanged.
    if (!ok)
        return rights;
    if (!multiAccess) {
        // For an ordinary unit, 0 shows as Both, 1 as A and 2 as B; any other number is shown as
        // stored.
        if (value == 0)
            return QStringLiteral("Both");
        return value == 1 ? QStringLiteral("A") : value == 2 ? QStringLiteral("B") : rights;
    }
    QStringList readers;
    // For a multi-access unit the value is a bit set: each reader whose bit is set adds its
    // letter, joined by ", "; with no reader bit set, the stored text is shown.
    for (const int reader : kMultiAccessReaders) {
        if (value & reader)
            readers << readerSideLetter(reader);
    }
    return readers.isEmpty() ? rights : readers.join(QStringLiteral(", "));
}

Result<std::vector<CardAccess>> AccessExplainer::explainStaff(const QString &staffNo) const
{
    // The upper-cased column is compared with nameKey of the argument, so one staff number can
    // select several cards.
    return explainCards(
        SqlQuery(QStringLiteral("select emp_num, staffno, aAccGroup from CONTROLLER_EMP_INFO where upper(staffno) = ?"), {nameKey(staffNo)}));
}

Result<CardAccess> AccessExplainer::explainCard(const QString &cardNumber) const
{
    auto cards =
        explainCards(SqlQuery(QStringLiteral("select emp_num, staffno, aAccGroup from CONTROLLER_EMP_INFO where emp_num = ?"), {cardNumber}));
    if (!cards)
        return makeError(cards.error());
    // An unknown card is an error; when several rows match, the first is used.
    if (cards->empty())
        return makeError(QStringLiteral("The card %1 was not found").arg(cardNumber));
    return cards->front();
}

Result<std::vector<CardAccess>> AccessExplainer::explainCards(const SqlQuery &select) const
{
    std::vector<CardAccess> cards;
    {
        // The block ends the query's life before the grids are read on the same connection.
        auto q = m_globalProd.query(select);
        if (!q)
            return makeError(q.error());
        while (q->next())
            cards.push_back({compilationText(q->value(0)), compilationText(q->value(1)), compilationText(q->value(2)), {}, {}, true});
    }
    // With no card found, the grids are not read at all.
    if (cards.empty())
        return cards;
    SilentProgress progress;
    // The grids are read once and shared by every card in the list.
    const auto grids = readAccessGrids(m_globalProd, progress);
    if (!grids)
        return makeError(grids.error());
    const QHash<QString, TemplateGridRows> templates = rowsByTemplate(*grids);
    for (CardAccess &card : cards) {
        // A card without a template, or with one the grids lack, gets empty rows: no rights, no
        // windows, and it counts as in step only when nothing is compiled for it.
        const TemplateGridRows rows = templates.value(nameKey(card.templateName));
        auto explained = explainOne(rows, std::move(card));
        if (!explained)
            return makeError(explained.error());
        card = std::move(explained).value();
    }
    return cards;
}

// The rows the compilation writes for the card: its template's grid rows.
Result<CardAccess> AccessExplainer::explainOne(const TemplateGridRows &rows, CardAccess card) const
{
    // Rights come before windows, each in grid order; the first row that fails to convert fails
    // the whole call, not only this card.
    for (const UnitRightRow &row : rows.unitRights) {
        const auto right = explainRight(row);
        if (!right)
            return makeError(right.error());
        card.rights.push_back(*right);
    }
    for (const TimedEntryRow &row : rows.timeWindows) {
        const auto window = explainWindow(row);
        if (!window)
            return makeError(window.error());
        card.windows.push_back(*window);
    }
    const auto inStep = compiledRowsMatch(card);
    if (!inStep)
        return makeError(inStep.error());
    card.compiledInStep = *inStep;
    return card;
}

// Compared as sorted rows without their IKEY: the order the reading queries
// return rows in is not fixed, the rows are.
Result<bool> AccessExplainer::compiledRowsMatch(const CardAccess &card) const
{
    // Each line starts with R| or W|, so a right and a window with similar fields never match each
    // other.
    QStringList compiled;
    QStringList expected;
    auto rights = m_globalProd.query(SqlQuery(
        QStringLiteral("select CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, AACCESSLEVEL from CLKEMP where EMP_NUM = ?"), {card.cardNumber}));
    if (!rights)
        return makeError(rights.error());
    while (rights->next()) {
        compiled << QStringLiteral("R|")
                + rightLine({rights->value(0).toLongLong(), compilationText(rights->value(1)), rights->value(2).toLongLong(),
                             compilationText(rights->value(3))});
    }
    auto windows = m_globalProd.query(SqlQuery(
        QStringLiteral("select CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ from ACCCTL where EMP_NUM = ?"),
        {card.cardNumber}));
    if (!windows)
        return makeError(windows.error());
    while (windows->next()) {
        compiled << QStringLiteral("W|")
                + windowLine({windows->value(0).toLongLong(), compilationText(windows->value(1)), compilationText(windows->value(2)),
                              compilationText(windows->value(3)), timeText(windows->value(4)), timeText(windows->value(5)),
                              compilationText(windows->value(6))});
    }
    for (const ExplainedRight &right : card.rights)
        expected << QStringLiteral("R|") + rightLine(right);
    for (const ExplainedWindow &window : card.windows)
        expected << QStringLiteral("W|") + windowLine(window);
    // Duplicates survive the sort, so a row compiled twice for a card makes the lists differ.
    compiled.sort();
    expected.sort();
    return compiled == expected;
}

} // namespace qorid
