#include "cardholders/cardholderbrowser.h"

#include "frame/cardholderindexes.h"
#include "frame/userrights.h"

#include <QSet>
#include <QSqlField>

#include <limits>

namespace qorid {

namespace {

const QString kStaffNo = QStringLiteral("StaffNo");

// A search whose index range holds fewer candidates than this is answered
// from that index (the candidates sorted into list order); a wider one by
// walking the list in order, where a match soon turns up.
constexpr int kNarrowSearch = 1000;

const Database &cardHolderDatabase(AppContext &context) { return context.global().connection(ConnectionId::EmployeeID); }

ListDirection opposite(ListDirection direction) { return direction == ListDirection::Forward ? ListDirection::Backward : ListDirection::Forward; }

} // namespace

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

CardHolderBrowser::CardHolderBrowser(AppContext &context, CardHolderData &data, int shortList)
    : m_shortList(shortList), m_context(context), m_data(data)
{
}

CardHolderListSql CardHolderBrowser::listSql() const
{
    return CardHolderListSql(m_data.cardHolderQuery(), sortColumnName(m_sort), cardHolderDatabase(m_context).kind());
}

CardHolderBrowser::~CardHolderBrowser() = default;

void CardHolderBrowser::countInBackground(std::function<void(const Status &)> counted)
{
    m_counted = std::move(counted);
    m_counter = std::make_unique<BackgroundCounter>([this](const Result<int> &count) { takeBackgroundCount(count); });
}

Status CardHolderBrowser::reopen() { return openList(Recount::Yes); }

Status CardHolderBrowser::openList(Recount recount)
{
    const QString keep = currentStaffNumber();
    const bool wasLong = m_open && !m_short;
    const std::optional<int> keptCount = m_count;
    close();
    // Every list the navigator, the list panel and Search work on is opened
    // here: a role that may not view card-holders is shown none.
    if (Status allowed = mayViewCardHolders(m_context); !allowed)
        return allowed;
    const CardHolderListSql sql = listSql();
    if (recount == Recount::No && wasLong) {
        m_short = false;
        m_count = keptCount;
    } else {
        const auto counted = cardHolderDatabase(m_context).scalar(sql.countUpTo(m_shortList + 1));
        if (!counted)
            return makeError(counted.error());
        m_short = counted->toInt() <= m_shortList;
        m_count.reset();
    }
    m_open = true;
    if (m_short) {
        if (Status read = readStaffNumbers(sql); !read)
            return read;
        return m_keys.isEmpty() ? Status::success() : landOn(m_positions.value(keep, 0), 1);
    }
    if (!m_count)
        startCount(sql);
    if (!keep.isEmpty()) {
        const auto kept = firstRowOf(sql.listedRow(keep));
        if (!kept)
            return makeError(kept.error());
        if (*kept) {
            makeCurrent(*kept);
            return Status::success();
        }
    }
    return moveToEnd(ListDirection::Forward);
}

void CardHolderBrowser::startCount(const CardHolderListSql &sql)
{
    if (m_counter)
        m_counter->start(cardHolderDatabase(m_context).spec(), sql.count());
}

void CardHolderBrowser::takeBackgroundCount(const Result<int> &counted)
{
    // A failed count is reported and the number stays unknown: counting here
    // instead would hold up the window for as long as the count takes.
    if (counted)
        m_count = *counted;
    if (!m_counted)
        return;
    if (counted)
        m_counted(Status::success());
    else
        m_counted(makeError(QStringLiteral("The card-holders of the list could not be counted: %1").arg(counted.error())));
}

Result<int> CardHolderBrowser::countNow() const
{
    const auto counted = cardHolderDatabase(m_context).scalar(listSql().count());
    if (!counted)
        return makeError(counted.error());
    return counted->toInt();
}

void CardHolderBrowser::close()
{
    if (m_counter)
        m_counter->forget();
    m_keys.clear();
    m_positions.clear();
    m_position = -1;
    m_record = QSqlRecord();
    m_count = 0;
    m_short = true;
    m_open = false;
}

int CardHolderBrowser::position() const
{
    if (isShort())
        return m_position;
    const std::optional<ListKey> key = currentKey();
    if (!key)
        return -1;
    const auto before = cardHolderDatabase(m_context).scalar(listSql().countBefore(*key));
    return before ? before->toInt() : -1;
}

QString CardHolderBrowser::currentStaffNumber() const
{
    if (isShort())
        return m_position < 0 ? QString() : m_keys.at(m_position);
    return m_record.isEmpty() ? QString() : m_record.value(kStaffNo).toString();
}

std::optional<ListKey> CardHolderBrowser::currentKey() const
{
    if (m_record.isEmpty())
        return std::nullopt;
    return ListKey{m_record.value(sortColumnName(m_sort)), m_record.value(kStaffNo).toString()};
}

CardRecord CardHolderBrowser::currentCardRecord() const
{
    CardRecord record;
    record.values = m_record;
    record.staffNumber = currentStaffNumber();
    record.name = m_record.value(QStringLiteral("Forenames")).toString() + QLatin1Char(' ') + m_record.value(QStringLiteral("Surname")).toString();
    return record;
}

// --- short lists ---------------------------------------------------------------

Status CardHolderBrowser::readStaffNumbers(const CardHolderListSql &sql)
{
    auto rows = cardHolderDatabase(m_context).query(sql.staffNumbers(ConditionUse::AsWritten));
    if (!rows)
        return makeError(rows.error());
    while (rows->next()) {
        const QString staff = rows->value(0).toString();
        m_positions.insert(staff, int(m_keys.size()));
        m_keys << staff;
    }
    m_count = int(m_keys.size());
    return Status::success();
}

Result<bool> CardHolderBrowser::loadRow(const QString &staffNumber)
{
    auto rows = cardHolderDatabase(m_context).query(SqlQuery(QStringLiteral("select * from master where StaffNo = ?"), {staffNumber}));
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return false;
    m_record = rows->record();
    return true;
}

// The card-holder at `position`, or, when another workstation has deleted it
// since the list was read, the nearest one still there: first further in the
// direction of `step`, then back the other way.
Status CardHolderBrowser::landOn(int position, int step)
{
    m_record = QSqlRecord();
    const int size = int(m_keys.size());
    if (size == 0) {
        m_position = -1;
        return Status::success();
    }
    position = std::clamp(position, 0, size - 1);
    for (const int direction : {step, -step}) {
        for (int at = direction == step ? position : position + direction; at >= 0 && at < size; at += direction) {
            const auto loaded = loadRow(m_keys.at(at));
            if (!loaded)
                return makeError(loaded.error());
            if (*loaded) {
                m_position = at;
                return Status::success();
            }
        }
    }
    m_position = position; // every listed card-holder has gone
    return Status::success();
}

Result<bool> CardHolderBrowser::searchShortList(const SearchConditions &conditions, bool fromNext)
{
    auto rows = cardHolderDatabase(m_context).query(listSql().staffNumbersWhere(conditions.exact));
    if (!rows)
        return makeError(rows.error());
    QSet<QString> matches;
    while (rows->next())
        matches.insert(rows->value(0).toString());
    for (int at = fromNext ? m_position + 1 : 0; at < m_keys.size(); ++at) {
        if (!matches.contains(m_keys.at(at)))
            continue;
        const auto loaded = loadRow(m_keys.at(at));
        if (!loaded)
            return makeError(loaded.error());
        if (*loaded) {
            m_position = at;
            return true;
        }
    }
    return false;
}

// --- long lists ----------------------------------------------------------------

Result<std::optional<QSqlRecord>> CardHolderBrowser::firstRowOf(const SqlQuery &query) const
{
    auto rows = cardHolderDatabase(m_context).query(query);
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return std::optional<QSqlRecord>();
    return std::optional<QSqlRecord>(rows->record());
}

Result<std::optional<QSqlRecord>> CardHolderBrowser::seek(ListDirection direction, const std::optional<ListKey> &from, const SqlQuery &extra) const
{
    for (const SqlQuery &query : listSql().seek(direction, from, extra, ConditionUse::RowTestOnly)) {
        auto row = firstRowOf(query);
        if (!row || *row)
            return row;
    }
    return std::optional<QSqlRecord>();
}

void CardHolderBrowser::makeCurrent(std::optional<QSqlRecord> record) { m_record = record ? std::move(*record) : QSqlRecord(); }

// The first card-holder of the list in `direction`: the first, or going
// backwards the last.
Status CardHolderBrowser::moveToEnd(ListDirection direction)
{
    auto row = seek(direction, std::nullopt);
    if (!row)
        return makeError(row.error());
    makeCurrent(std::move(*row));
    return Status::success();
}

// The neighbour in `direction`, found from the current row's key even when
// another workstation has deleted that row meanwhile. At the end of the list
// the current card-holder stays, or, when it has gone, the end's.
Status CardHolderBrowser::moveFrom(ListDirection direction)
{
    const std::optional<ListKey> key = currentKey();
    if (!key)
        return moveToEnd(direction);
    auto row = seek(direction, key);
    if (!row)
        return makeError(row.error());
    if (*row) {
        makeCurrent(std::move(*row));
        return Status::success();
    }
    const auto still = loadRow(key->staffNo);
    if (!still)
        return makeError(still.error());
    return *still ? Status::success() : moveToEnd(opposite(direction));
}

Result<bool> CardHolderBrowser::searchLongList(const SearchConditions &conditions, bool fromNext)
{
    SqlQuery match = conditions.exact;
    if (!conditions.indexed.text.isEmpty()) {
        const Database &db = cardHolderDatabase(m_context);
        const SqlQuery window = db.dialect().rowWindow(0, kNarrowSearch);
        const auto candidates = db.scalar(SqlQuery(
            QStringLiteral("select count(*) from (select 1 as found from master where %1%2) candidates").arg(conditions.indexed.text, window.text),
            conditions.indexed.bindings + window.bindings));
        if (!candidates)
            return makeError(candidates.error());
        if (candidates->toInt() < kNarrowSearch) {
            match.text = QStringLiteral("%1 and %2").arg(conditions.exact.text, conditions.indexed.text);
            match.bindings += conditions.indexed.bindings;
        }
    }
    auto row = seek(ListDirection::Forward, fromNext ? currentKey() : std::nullopt, match);
    if (!row)
        return makeError(row.error());
    if (!*row)
        return false;
    makeCurrent(std::move(*row));
    return true;
}

// --- moving --------------------------------------------------------------------

Status CardHolderBrowser::moveTo(int position)
{
    if (isShort())
        return landOn(position, 1);
    if (m_count == 0) {
        makeCurrent(std::nullopt);
        return Status::success();
    }
    // Without the count, a position past the end finds no row, and the last
    // one is taken below.
    const int lastPosition = m_count ? *m_count - 1 : std::numeric_limits<int>::max();
    auto row = firstRowOf(listSql().rowAt(std::clamp(position, 0, lastPosition), ConditionUse::RowTestOnly));
    if (!row)
        return makeError(row.error());
    if (!*row) // the list has become shorter
        return moveToEnd(ListDirection::Backward);
    makeCurrent(std::move(*row));
    return Status::success();
}

Status CardHolderBrowser::moveToStaffNumber(const QString &staffNumber)
{
    const auto missing = [&] { return makeError(QStringLiteral("%1 is not in the card-holder list").arg(staffNumber)); };
    if (isShort()) {
        const auto found = m_positions.constFind(staffNumber);
        if (found == m_positions.cend())
            return missing();
        return landOn(*found, 1);
    }
    auto row = firstRowOf(listSql().listedRow(staffNumber));
    if (!row)
        return makeError(row.error());
    if (!*row)
        return missing();
    makeCurrent(std::move(*row));
    return Status::success();
}

Status CardHolderBrowser::first() { return isShort() ? landOn(0, 1) : moveToEnd(ListDirection::Forward); }
Status CardHolderBrowser::prior() { return isShort() ? landOn(m_position - 1, -1) : moveFrom(ListDirection::Backward); }
Status CardHolderBrowser::next() { return isShort() ? landOn(m_position + 1, 1) : moveFrom(ListDirection::Forward); }
Status CardHolderBrowser::last() { return isShort() ? landOn(int(m_keys.size()) - 1, -1) : moveToEnd(ListDirection::Backward); }

Result<bool> CardHolderBrowser::search(const SearchRequest &request, bool fromNext)
{
    // The field names a column, so it must be one of master's.
    const QStringList columns = m_data.masterColumns();
    const auto column =
        std::find_if(columns.begin(), columns.end(), [&](const QString &c) { return c.compare(request.field, Qt::CaseInsensitive) == 0; });
    if (column == columns.end())
        return makeError(QStringLiteral("There is no field %1").arg(request.field));
    const SearchConditions conditions =
        searchConditions(*column, request.value, request.partial, request.ignoreCase, cardHolderDatabase(m_context).kind());
    return isShort() ? searchShortList(conditions, fromNext) : searchLongList(conditions, fromNext);
}

// --- order and filters ---------------------------------------------------------

void CardHolderBrowser::setOrder(SortColumn column)
{
    m_sort = column;
    m_data.setCardHolderQuery(m_data.cardHolderQuery().withOrder(QStringLiteral("order by ") + sortColumnName(column)));
}

Status CardHolderBrowser::sortBy(SortColumn column)
{
    setOrder(column);
    if (m_open) {
        // The order changes, not what is listed: a long list keeps its count
        // (the status bar shows the count of the last filter), a short one is
        // read again anyway.
        if (Status reopened = openList(Recount::No); !reopened)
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

// The least classification after `after`. Firebird 3 walks the
// classification index for min(), but finding the index unselective (most
// card-holders share a few classifications) it does not start the walk at the
// bound and reads the whole index for every value; naming the index in a plan
// makes it seek. A database that lacks the index gets the plain statement.
Result<QVariant> CardHolderBrowser::nextClassification(const Database &db, const QString &after)
{
    const QString plain = QStringLiteral("select min(absClass) from master where absClass > ?");
    if (db.kind() == BackendKind::InterBase) {
        auto planned = db.scalar(SqlQuery(plain + QStringLiteral(" plan (master index (%1))").arg(classificationIndexName()), {after}));
        if (planned)
            return planned;
    }
    return db.scalar(SqlQuery(plain, {after}));
}

// The distinct values in the order "select distinct absClass from master
// order by absClass" gives them, NULL first, found one after another through
// the classification index rather than by reading every card-holder.
Result<QStringList> CardHolderBrowser::classifications() const
{
    const Database &db = cardHolderDatabase(m_context);
    QStringList values;
    const auto add = [&values](const QString &value) {
        const QString entry = value.trimmed().isEmpty() ? kNoClassification : value;
        if (!values.contains(entry))
            values << entry;
    };
    const SqlQuery one = db.dialect().rowWindow(0, 1);
    auto withoutClass = db.query(SqlQuery(QStringLiteral("select absClass from master where absClass is null") + one.text, one.bindings));
    if (!withoutClass)
        return makeError(withoutClass.error());
    if (withoutClass->next())
        add(QString());
    auto value = db.scalar(SqlQuery(QStringLiteral("select min(absClass) from master")));
    while (value && !value->isNull()) {
        const QString text = value->toString();
        add(text);
        value = nextClassification(db, text);
    }
    if (!value)
        return makeError(value.error());
    return values;
}

} // namespace qorid
