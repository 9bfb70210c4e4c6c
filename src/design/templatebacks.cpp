/*
 * Keeps the front-to-back pairings in the tidBack table through SQL on the system database.
 * Lookups compare names in upper case, while writes use the spelling stored in tid, found by
 * locateTemplate. pair checks both templates and their sizes before replacing the front's row. The
 * upkeep calls keep the rows in step when templates are renamed, deleted or restored.
 */
#include "design/templatebacks.h"

#include "design/cardunits.h"
#include "design/templaterow.h"
#include "design/templatestore.h"
#include "design/templatetables.h"

#include <QSqlRecord>

#include <utility>
#include <vector>

namespace qorid {

namespace {

// The stored name of the template called `name` in any case.
Result<std::optional<QString>> locateTemplate(const Database &system, const QString &name)
{
    // Reads every template name and scans them in turn. The first case-insensitive match gives the
    // stored spelling; no match gives nullopt.
    const auto names = readTemplateNames(system);
    if (!names)
        return makeError(names.error());
    for (const QString &stored : *names) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return std::optional<QString>(stored);
    }
    return std::optional<QString>();
}

Result<QString> requireTemplate(const Database &system, const QString &name)
{
    const auto found = locateTemplate(system, name);
    if (!found)
        return makeError(found.error());
    if (!found->has_value())
        return makeError(QStringLiteral("There is no template named \"%1\"").arg(name));
    return **found;
}

struct CardSize {
    int width = 0;
    int height = 0;
};

Result<CardSize> templateSize(const Database &system, const QString &idName)
{
    // Only the first matching row is read; its ILENGTH and IHEIGHT are the width and height that
    // pair compares.
    auto rows = system.query(templateByNameQuery(idName));
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return makeError(QStringLiteral("There is no template named \"%1\"").arg(idName));
    const TemplateRow row = TemplateRow::fromRecord(rows->record());
    return CardSize{row.integer(tid::ILENGTH), row.integer(tid::IHEIGHT)};
}

// One decimal place, as in "85.0".
QString millimetres(int pixels) { return QString::number(CardPixels(pixels).toMm(), 'f', 1); }

} // namespace

QString differentSizeMessage(const QString &front, const QString &back, int frontWidth, int frontHeight, int backWidth, int backHeight)
{
    // %1 is the back and %2 the front, matching the order of the arguments to arg.
    return QStringLiteral("\"%1\" cannot be the back of \"%2\": the front is %3 x %4 mm, the back %5 x %6 mm")
        .arg(back, front, millimetres(frontWidth), millimetres(frontHeight), millimetres(backWidth), millimetres(backHeight));
}

TemplateBacks::TemplateBacks(const Database &system) : m_system(system) {}

Result<std::optional<BackPairing>> TemplateBacks::backOf(const QString &front) const
{
    // upper() on both sides finds the row whatever the case. If more than one row matches, the
    // first by BACKNAME is the one returned.
    auto rows = m_system.query(
        SqlQuery(QStringLiteral("select IDNAME, BACKNAME, SHORTEDGE from tidBack where upper(IDNAME) = upper(?) order by BACKNAME"), {front}));
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return std::optional<BackPairing>();
    const QSqlRecord record = rows->record();
    // Names come back as the table stores them, not as passed; any non-zero SHORTEDGE counts as
    // the short edge.
    return std::optional<BackPairing>(BackPairing{record.value(tidBack::IDNAME).toString(), record.value(tidBack::BACKNAME).toString(),
                                                  record.value(tidBack::SHORTEDGE).toInt() != 0});
}

Result<QStringList> TemplateBacks::frontsOf(const QString &back) const
{
    // Gives an empty list, not an error, when `back` is behind no front.
    auto rows = m_system.query(SqlQuery(QStringLiteral("select IDNAME from tidBack where upper(BACKNAME) = upper(?) order by IDNAME"), {back}));
    if (!rows)
        return makeError(rows.error());
    QStringList fronts;
    while (rows->next())
        fronts << rows->value(0).toString();
    return fronts;
}

Status TemplateBacks::pair(const QString &front, const QString &back)
{
    // Checks run in order: both names exist, they differ even ignoring case, and their sizes
    // match. The first failure is returned and nothing is written.
    const auto frontName = requireTemplate(m_system, front);
    if (!frontName)
        return makeError(frontName.error());
    const auto backName = requireTemplate(m_system, back);
    if (!backName)
        return makeError(backName.error());
    if (frontName->compare(*backName, Qt::CaseInsensitive) == 0)
        return makeError(QStringLiteral("\"%1\" cannot be its own back").arg(*frontName));

    const auto frontSize = templateSize(m_system, *frontName);
    if (!frontSize)
        return makeError(frontSize.error());
    const auto backSize = templateSize(m_system, *backName);
    if (!backSize)
        return makeError(backSize.error());
    if (frontSize->width != backSize->width || frontSize->height != backSize->height)
        return makeError(differentSizeMessage(*frontName, *backName, frontSize->width, frontSize->height, backSize->width, backSize->height));

    const auto previous = backOf(*frontName);
    if (!previous)
        return makeError(previous.error());
    // The edge setting of a back being replaced carries over; with no previous pairing, the new
    // one starts on the long edge.
    const bool shortEdge = previous->has_value() && (*previous)->shortEdge;
    return m_system.inTransaction([&]() -> Status {
        // Delete then insert inside one transaction, so the front is left with one row naming the
        // back in stored spelling. For example, pair("staff", "STAFF BACK") stores "Staff" and
        // "Staff Back" when tid spells them so.
        if (Status removed = m_system.execute(SqlQuery(QStringLiteral("delete from tidBack where upper(IDNAME) = upper(?)"), {*frontName})); !removed)
            return removed;
        return m_system.execute(SqlQuery(QStringLiteral("insert into tidBack (IDNAME, BACKNAME, SHORTEDGE) values (?, ?, ?)"),
                                         {*frontName, *backName, shortEdge ? 1 : 0}));
    });
}

Status TemplateBacks::unpair(const QString &front) { return forgetFront(front); }

Status TemplateBacks::setShortEdge(const QString &front, bool shortEdge)
{
    const auto pairing = backOf(front);
    if (!pairing)
        return makeError(pairing.error());
    if (!pairing->has_value())
        return makeError(QStringLiteral("\"%1\" has no back").arg(front));
    // The update matches the front's name as the pairing stores it. A front with no back is an
    // error rather than a no-op.
    return m_system.execute(
        SqlQuery(QStringLiteral("update tidBack set SHORTEDGE = ? where upper(IDNAME) = upper(?)"), {shortEdge ? 1 : 0, (*pairing)->front}));
}

Status TemplateBacks::renameTemplate(const QString &oldName, const QString &newName)
{
    // Only an exactly equal name is skipped, so a rename that changes only the case still rewrites
    // the rows.
    if (oldName == newName)
        return Status::success();
    return m_system.inTransaction([&]() -> Status {
        // Both columns are updated, so a template that is the front of one pairing and the back of
        // others keeps all of them.
        if (Status fronts =
                m_system.execute(SqlQuery(QStringLiteral("update tidBack set IDNAME = ? where upper(IDNAME) = upper(?)"), {newName, oldName}));
            !fronts)
            return fronts;
        return m_system.execute(SqlQuery(QStringLiteral("update tidBack set BACKNAME = ? where upper(BACKNAME) = upper(?)"), {newName, oldName}));
    });
}

Status TemplateBacks::forgetFront(const QString &front)
{
    // No matching row is not an error, which lets unpair be called on a front without a back.
    return m_system.execute(SqlQuery(QStringLiteral("delete from tidBack where upper(IDNAME) = upper(?)"), {front}));
}

Status TemplateBacks::dropPairingsOfMissingTemplates()
{
    const auto names = readTemplateNames(m_system);
    if (!names)
        return makeError(names.error());
    QStringList present;
    for (const QString &name : *names)
        present << name.toUpper();
    auto rows = m_system.query(SqlQuery(QStringLiteral("select IDNAME, BACKNAME from tidBack")));
    if (!rows)
        return makeError(rows.error());
    // Orphans are gathered while reading and deleted afterwards, with names compared in upper case
    // against the templates present.
    std::vector<std::pair<QString, QString>> orphans;
    while (rows->next()) {
        const QString front = rows->value(0).toString();
        const QString back = rows->value(1).toString();
        if (!present.contains(front.toUpper()) || !present.contains(back.toUpper()))
            orphans.emplace_back(front, back);
    }
    return m_system.inTransaction([&]() -> Status {
        for (const auto &[front, back] : orphans) {
            // An exact match is enough here, since the values were read from the table itself.
            if (Status removed = m_system.execute(SqlQuery(QStringLiteral("delete from tidBack where IDNAME = ? and BACKNAME = ?"), {front, back}));
                !removed)
                return removed;
        }
        return Status::success();
    });
}

} // namespace qorid
