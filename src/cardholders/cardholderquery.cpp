/*
 * Splits and rebuilds the text of the card-holder list query by searching a lower-cased copy for
 * "where ", "order " and "order by". The select part, the conditions and the order clause are cut
 * out of that one text. composed() rebuilds the where clause from a CardHolderFilter, binds every
 * value as a parameter and keeps the order clause, while withOrder() replaces only the order
 * clause. readUserFilter() supplies the hidden staff numbers and the view restriction that go into
 * that filter.
 */
#include "cardholders/cardholderquery.h"

namespace qorid {

namespace {

const QString kInitialText = QStringLiteral("select * from master ");

// Where the order clause starts, searched in lower case as the text is
// written; -1 when there is none.
qsizetype orderClauseStart(const QString &text) { return text.toLower().indexOf(QLatin1String("order by")); }

// Cuts before the first "where ", or else before the first "order ". When neither is found it
// drops the last character, which for the initial text "select * from master " is its trailing
// space.
QString baseText(const QString &text)
{
    const QString lower = text.toLower();
    qsizetype end = lower.indexOf(QLatin1String("where "));
    if (end < 0)
        end = lower.indexOf(QLatin1String("order "));
    if (end < 0)
        return text.left(text.size() - 1);
    return text.left(end);
}

} // namespace

bool isNoClassification(const QString &classification) { return classification.compare(kNoClassification, Qt::CaseInsensitive) == 0; }

CardHolderQuery CardHolderQuery::initial() { return CardHolderQuery(kInitialText); }

CardHolderQuery::CardHolderQuery(QString text, QVariantList bindings) : m_text(std::move(text)), m_bindings(std::move(bindings)) {}

QString CardHolderQuery::orderClause() const
{
    const qsizetype start = orderClauseStart(m_text);
    // Only the position comes from the lower-cased copy, so the clause keeps its original case.
    return start < 0 ? QString() : m_text.mid(start);
}

QString CardHolderQuery::selectPart() const { return baseText(m_text).trimmed(); }

QString CardHolderQuery::conditions() const
{
    const QString lower = m_text.toLower();
    const qsizetype where = lower.indexOf(QLatin1String("where "));
    if (where < 0)
        return {};
    // Skips the six characters of "where ". The conditions run up to the order clause, or to the
    // end of the text when there is none.
    const qsizetype start = where + qsizetype(std::char_traits<char>::length("where "));
    const qsizetype order = orderClauseStart(m_text);
    return (order < 0 ? m_text.mid(start) : m_text.mid(start, order - start)).trimmed();
}

Result<CardHolderQuery> CardHolderQuery::composed(const CardHolderFilter &filter) const
{
    if (m_text.isEmpty())
        return makeError(QStringLiteral("The card-holder query has no text"));

    QStringList conditions;
    QVariantList bindings;
    // Adds one placeholder per hidden staff number and binds the values in the same order.
    // Bindings therefore follow the order of the conditions: hidden, group, view, classification.
    if (!filter.hiddenStaffNumbers.isEmpty()) {
        QStringList marks;
        for (const QString &staff : filter.hiddenStaffNumbers) {
            marks << QStringLiteral("?");
            bindings << staff;
        }
        conditions << QStringLiteral("StaffNo not in ( %1) ").arg(marks.join(QLatin1Char(',')));
    }
    if (!filter.group.isEmpty()) {
        conditions << QStringLiteral("staffno in (select staffno from groups where groups.GroupName = ?)");
        bindings << filter.group;
    }
    if (!filter.view.field.isEmpty()) {
        // The field was checked against the real columns of master.
        conditions << QStringLiteral("Upper(%1) = Upper(?)").arg(filter.view.field);
        bindings << filter.view.value;
    }
    // A classification condition is always added, so a composed text always has a where clause.
    // kNoClassification matches a NULL aBSClass, or one whose trimmed value equals the bound empty
    // text.
    if (isNoClassification(filter.classification)) {
        conditions << QStringLiteral("(aBSClass is null or trim(aBSClass) = ?)");
        bindings << QStringLiteral(""); // a blank text, not NULL
    } else {
        conditions << QStringLiteral("upper(aBSClass) = upper(?)");
        bindings << filter.classification;
    }

    // baseText cuts before any existing where clause, so that clause is replaced rather than
    // extended. The result carries only the filter's bindings.
    QString text = baseText(m_text) + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const QString order = orderClause();
    if (!order.isEmpty())
        text += QLatin1Char(' ') + order;
    return CardHolderQuery(text, bindings);
}

CardHolderQuery CardHolderQuery::withOrder(const QString &orderClause) const
{
    const qsizetype start = orderClauseStart(m_text);
    // Keeps everything before "order by", where clause included, together with the existing
    // bindings; a space is added before the new clause if needed.
    QString text = start < 0 ? m_text : m_text.left(start);
    if (!text.endsWith(QLatin1Char(' ')))
        text += QLatin1Char(' ');
    return CardHolderQuery(text + orderClause, m_bindings);
}

Result<UserFilter> readUserFilter(const Database &central, const QString &securityCode, const QStringList &masterColumns)
{
    UserFilter filter;
    // Each TSecRec row of the security code adds one hidden staff number. If the query fails, the
    // error is returned and no filter.
    auto hidden = central.query(SqlQuery(QStringLiteral("Select StaffNo from TSecRec where AUserCode = ?"), {securityCode}));
    if (!hidden)
        return makeError(hidden.error());
    while (hidden->next())
        filter.hiddenStaffNumbers << hidden->value(0).toString();

    auto users = central.query(
        SqlQuery(QStringLiteral("select ARestrictViewField, ARestrictViewValue from users where upper(ASecurityCode) = upper(?)"), {securityCode}));
    if (!users)
        return makeError(users.error());
    // Only the first users row for the code is read; when there is no row, the filter has no view
    // restriction.
    if (users->next()) {
        const QString field = users->value(0).toString().trimmed();
        if (!field.isEmpty()) {
            // The field is matched against master's columns without regard to case, and the
            // column's own spelling is stored because composed() splices it into the SQL text. A
            // name with no match goes to ignoredViewField instead.
            const auto column = std::find_if(masterColumns.begin(), masterColumns.end(),
                                             [&field](const QString &c) { return c.compare(field, Qt::CaseInsensitive) == 0; });
            if (column == masterColumns.end())
                filter.ignoredViewField = field;
            else
                filter.view = {*column, users->value(1).toString()};
        }
    }
    return filter;
}

} // namespace qorid
