#include "design/templatebacks.h"

#include <QSize>

namespace qorid {

Status TemplateBacks::ensureTable() const
{
    const auto exists = m_system.tableExists(QStringLiteral("tidBack"));
    if (!exists)
        return makeError(exists.error());
    if (*exists)
        return Status::success();
    return m_system.executeSchemaChanges({QStringLiteral("create table tidBack (IDNAME varchar(50), BACKNAME varchar(50), SHORTEDGE integer)")});
}

Result<std::optional<BackPairing>> TemplateBacks::backOf(const QString &front) const
{
    if (Status made = ensureTable(); !made)
        return makeError(made.error());
    auto query = m_system.query(SqlQuery(QStringLiteral("select IDNAME, BACKNAME, SHORTEDGE from tidBack where upper(IDNAME) = upper(?)"), {front}));
    if (!query)
        return makeError(query.error());
    if (!query->next())
        return std::optional<BackPairing>();
    return std::optional<BackPairing>(BackPairing{query->value(0).toString(), query->value(1).toString(), query->value(2).toInt() != 0});
}

Result<QStringList> TemplateBacks::frontsOf(const QString &back) const
{
    if (Status made = ensureTable(); !made)
        return makeError(made.error());
    auto query = m_system.query(SqlQuery(QStringLiteral("select IDNAME from tidBack where upper(BACKNAME) = upper(?)"), {back}));
    if (!query)
        return makeError(query.error());
    QStringList fronts;
    while (query->next())
        fronts << query->value(0).toString();
    return fronts;
}

Status TemplateBacks::pair(const QString &front, const QString &back)
{
    if (Status made = ensureTable(); !made)
        return made;
    if (front.compare(back, Qt::CaseInsensitive) == 0)
        return makeError(QStringLiteral("A template cannot be its own back."));
    auto sizeOf = [this](const QString &name) -> Result<QSize> {
        auto query = m_system.query(SqlQuery(QStringLiteral("select ILENGTH, IHEIGHT from tid where upper(IDNAME) = upper(?)"), {name}));
        if (!query)
            return makeError(query.error());
        if (!query->next())
            return makeError(QStringLiteral("There is no template \"%1\".").arg(name));
        return QSize(query->value(0).toInt(), query->value(1).toInt());
    };
    const auto frontSize = sizeOf(front);
    if (!frontSize)
        return makeError(frontSize.error());
    const auto backSize = sizeOf(back);
    if (!backSize)
        return makeError(backSize.error());
    if (*frontSize != *backSize)
        return makeError(QStringLiteral("\"%1\" is %2 x %3 and \"%4\" is %5 x %6: a back must be the size of its front.")
                             .arg(back)
                             .arg(backSize->width())
                             .arg(backSize->height())
                             .arg(front)
                             .arg(frontSize->width())
                             .arg(frontSize->height()));
    return m_system.inTransaction([&]() -> Status {
        if (Status removed = m_system.execute(SqlQuery(QStringLiteral("delete from tidBack where upper(IDNAME) = upper(?)"), {front})); !removed)
            return removed;
        return m_system.execute(SqlQuery(QStringLiteral("insert into tidBack (IDNAME, BACKNAME, SHORTEDGE) values (?, ?, 0)"), {front, back}));
    });
}

Status TemplateBacks::unpair(const QString &front)
{
    if (Status made = ensureTable(); !made)
        return made;
    return m_system.execute(SqlQuery(QStringLiteral("delete from tidBack where upper(IDNAME) = upper(?)"), {front}));
}

Status TemplateBacks::setShortEdge(const QString &front, bool shortEdge)
{
    if (Status made = ensureTable(); !made)
        return made;
    return m_system.execute(SqlQuery(QStringLiteral("update tidBack set SHORTEDGE = ? where upper(IDNAME) = upper(?)"), {shortEdge ? 1 : 0, front}));
}

} // namespace qorid
