#include "cardholders/cardholderbrowser.h"

#include <QSet>
#include <QSqlField>

namespace qorid {

QString sortColumnName(SortColumn column)
{
    switch (column) {
    case SortColumn::Forenames: return QStringLiteral("Forenames");
    case SortColumn::Surname: return QStringLiteral("Surname");
    case SortColumn::StaffNo: return QStringLiteral("StaffNo");
    }
    return {};
}

SortColumn sortColumnFromSetting(const QString &setting)
{
    const QString upper = setting.trimmed().toUpper();
    if (upper == QLatin1String("FORENAMES"))
        return SortColumn::Forenames;
    if (upper == QLatin1String("SURNAME"))
        return SortColumn::Surname;
    return SortColumn::StaffNo;
}

CardHolderBrowser::CardHolderBrowser(AppContext &context, CardHolderData &data) : m_context(context), m_data(data) {}

static const Database &cardHolderDatabase(AppContext &context) { return context.global().connection(ConnectionId::EmployeeID); }

Status CardHolderBrowser::reopen()
{
    const QString keep = currentStaffNumber();
    close();
    // Only the staff numbers are kept, so only they are read when the query
    // is the usual whole-row select of master.
    SqlQuery query = m_data.cardHolderQuery().sql();
    static const QString wholeRows = QStringLiteral("select * from master");
    if (query.text.startsWith(wholeRows, Qt::CaseInsensitive))
        query.text = QStringLiteral("select StaffNo from master") + query.text.mid(wholeRows.size());
    auto rows = cardHolderDatabase(m_context).query(query);
    if (!rows)
        return makeError(rows.error());
    const int staffColumn = rows->record().indexOf(QStringLiteral("StaffNo"));
    if (staffColumn < 0)
        return makeError(QStringLiteral("The card-holder list has no StaffNo column"));
    while (rows->next()) {
        const QString staff = rows->value(staffColumn).toString();
        m_positions.insert(staff, int(m_keys.size()));
        m_keys << staff;
    }
    m_open = true;
    if (m_keys.isEmpty())
        return Status::success();
    return moveTo(m_positions.value(keep, 0));
}

void CardHolderBrowser::close()
{
    m_keys.clear();
    m_positions.clear();
    m_position = -1;
    m_record = QSqlRecord();
    m_open = false;
}

QString CardHolderBrowser::currentStaffNumber() const { return m_position < 0 ? QString() : m_keys.at(m_position); }

CardRecord CardHolderBrowser::currentCardRecord() const
{
    CardRecord record;
    record.values = m_record;
    record.staffNumber = currentStaffNumber();
    record.name = m_record.value(QStringLiteral("Forenames")).toString() + QLatin1Char(' ') + m_record.value(QStringLiteral("Surname")).toString();
    return record;
}

Status CardHolderBrowser::loadCurrentRecord()
{
    m_record = QSqlRecord();
    if (m_position < 0)
        return Status::success();
    auto rows = cardHolderDatabase(m_context).query(SqlQuery(QStringLiteral("select * from master where StaffNo = ?"), {m_keys.at(m_position)}));
    if (!rows)
        return makeError(rows.error());
    if (rows->next())
        m_record = rows->record();
    return Status::success();
}

Status CardHolderBrowser::moveTo(int position)
{
    if (m_keys.isEmpty()) {
        m_position = -1;
        return loadCurrentRecord();
    }
    m_position = std::clamp(position, 0, int(m_keys.size()) - 1);
    return loadCurrentRecord();
}

Status CardHolderBrowser::moveToStaffNumber(const QString &staffNumber)
{
    const auto found = m_positions.constFind(staffNumber);
    if (found == m_positions.cend())
        return makeError(QStringLiteral("%1 is not in the card-holder list").arg(staffNumber));
    return moveTo(*found);
}

Status CardHolderBrowser::first() { return moveTo(0); }
Status CardHolderBrowser::prior() { return moveTo(m_position - 1); }
Status CardHolderBrowser::next() { return moveTo(m_position + 1); }
Status CardHolderBrowser::last() { return moveTo(int(m_keys.size()) - 1); }

Result<bool> CardHolderBrowser::search(const SearchRequest &request, bool fromNext)
{
    // The field names a column, so it must be one of master's.
    const QStringList columns = m_data.masterColumns();
    const auto column =
        std::find_if(columns.begin(), columns.end(), [&](const QString &c) { return c.compare(request.field, Qt::CaseInsensitive) == 0; });
    if (column == columns.end())
        return makeError(QStringLiteral("There is no field %1").arg(request.field));
    QString pattern = request.value;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    if (request.partial)
        pattern += QLatin1Char('%');
    const QString condition = request.ignoreCase ? QStringLiteral("upper(%1) like upper(?) escape '\\'").arg(*column)
                                                 : QStringLiteral("%1 like ? escape '\\'").arg(*column);
    auto rows = cardHolderDatabase(m_context).query(SqlQuery(QStringLiteral("select StaffNo from master where ") + condition, {pattern}));
    if (!rows)
        return makeError(rows.error());
    QSet<QString> matches;
    while (rows->next())
        matches.insert(rows->value(0).toString());
    for (int i = fromNext ? m_position + 1 : 0; i < m_keys.size(); ++i) {
        if (matches.contains(m_keys.at(i))) {
            if (Status moved = moveTo(i); !moved)
                return makeError(moved.error());
            return true;
        }
    }
    return false;
}

void CardHolderBrowser::setOrder(SortColumn column)
{
    m_sort = column;
    m_data.setCardHolderQuery(m_data.cardHolderQuery().withOrder(QStringLiteral("order by ") + sortColumnName(column)));
}

Status CardHolderBrowser::sortBy(SortColumn column)
{
    setOrder(column);
    const bool wasOpen = m_open;
    if (wasOpen) {
        if (Status reopened = reopen(); !reopened)
            return reopened;
    }
    return rememberOrder(column);
}

SortColumn CardHolderBrowser::savedOrder() const
{
    return sortColumnFromSetting(
        m_context.settings().qoridIni().readString(QStringLiteral("General"), QStringLiteral("Sort"), QStringLiteral("staffno")));
}

Status CardHolderBrowser::rememberOrder(SortColumn column) const
{
    return m_context.settings().qoridIni().writeString(QStringLiteral("General"), QStringLiteral("Sort"), sortColumnName(column));
}

bool CardHolderBrowser::databaseIsOpen() const { return cardHolderDatabase(m_context).isOpen(); }

Status CardHolderBrowser::applyFilter()
{
    if (Status filtered = m_data.applyFilter(m_context.user().securityCode, m_group, m_context.settings().currentClassification()); !filtered)
        return filtered;
    return reopen();
}

Status CardHolderBrowser::showAll()
{
    m_group.clear();
    return applyFilter();
}

Status CardHolderBrowser::selectGroup(const QString &group)
{
    m_group = group;
    return applyFilter();
}

Status CardHolderBrowser::selectClassification(const QString &classification)
{
    if (Status written = m_context.settings().setCurrentClassification(classification); !written)
        return written;
    return applyFilter();
}

Result<QStringList> CardHolderBrowser::classifications() const
{
    auto rows = cardHolderDatabase(m_context).query(SqlQuery(QStringLiteral("select distinct absClass from master order by aBsClass")));
    if (!rows)
        return makeError(rows.error());
    QStringList values;
    while (rows->next()) {
        const QString value = rows->value(0).toString();
        const QString entry = value.trimmed().isEmpty() ? kNoClassification : value;
        if (!values.contains(entry))
            values << entry;
    }
    return values;
}

} // namespace qorid
