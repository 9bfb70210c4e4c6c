/*
 * Loads a controller's compiled access tables into memory and answers card presentations from
 * them. load() reads the cards, unit rights and time windows in one transaction. It drops rows
 * whose rights or times cannot be read, then sorts the rights. decide() and accessInfo() work only
 * on these in-memory copies. A decision first needs a unit right at the reader, then an open time
 * window. A PIN is checked only when every open window asks for one.
 */
#include "ctlservice-sim/compiledrights.h"

#include "access/accessvalues.h"
#include "platform/textflag.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace qorid::sim {

namespace {

// "?,?,?" for the controller numbers, bound one by one.
SqlQuery withControllers(const QString &head, const std::set<int> &controllers, const QString &tail = {})
{
    // One mark per controller, in the set's ascending order: {3, 7} gives "in (?,?)" bound to 3
    // and 7.
    QStringList marks;
    QVariantList values;
    for (const int number : controllers) {
        marks << QStringLiteral("?");
        values << number;
    }
    return SqlQuery(head + QStringLiteral(" where CONTROLLER_NUM in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")") + tail, values);
}

// Rights that are not a number open nothing: the controller cannot read them.
std::optional<qint64> readRights(const QVariant &stored)
{
    bool ok = false;
    // Trimmed text as a 64-bit number: " 12 " gives 12, while "", "abc" or -1 give no value.
    const qint64 value = stored.toString().trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

QString dayName(const QDate &date)
{
    static const char *const names[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    // Qt numbers Monday 1 to Sunday 7, so 1 is subtracted for the array index.
    return QString::fromLatin1(names[date.dayOfWeek() - 1]);
}

} // namespace

bool operator<(const UnitRight &a, const UnitRight &b)
{
    // Orders by card, then controller, rights and level, which is the grouping accessInfo()
    // depends on.
    return std::tie(a.card, a.controller, a.rights, a.level) < std::tie(b.card, b.controller, b.rights, b.level);
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Granted: return QStringLiteral("granted");
    case Verdict::UnknownCard: return QStringLiteral("refused: unknown card");
    case Verdict::NoRights: return QStringLiteral("refused: no rights at this reader");
    case Verdict::OutsideHours: return QStringLiteral("refused: outside the card's hours");
    case Verdict::PinRequired: return QStringLiteral("refused: PIN required");
    }
    // This is reached only for a value outside the listed enumerators.
    return {};
}

// Rights 0 cover every side. Otherwise the bits are tested: rights 6 cover side 2 (6 & 2 = 2), but
// not side 1.
bool rightsCover(qint64 rights, int side) { return rights == 0 || (rights & side) != 0; }

Result<CompiledRights> CompiledRights::load(const Database &controllerDb, const std::set<int> &controllers)
{
    CompiledRights loaded;
    // With no controllers, the result is empty and no query is run, which also avoids an empty "in
    // ()" list.
    if (controllers.empty())
        return loaded;
    const Status read = controllerDb.inTransaction([&]() -> Status {
        // Cards are read for every controller, not just the requested ones. They are keyed by
        // trimmed EMP_NUM, so a repeated number keeps its last row.
        auto cards = controllerDb.query(SqlQuery(QStringLiteral("select EMP_NUM, STAFFNO, NAME, PIN_NUM from CONTROLLER_EMP_INFO")));
        if (!cards)
            return makeError(cards.error());
        while (cards->next())
            loaded.m_cards[cards->value(0).toString().trimmed()] = {cards->value(1).toString(), cards->value(2).toString(),
                                                                    cards->value(3).toString()};

        auto rights = controllerDb.query(
            withControllers(QStringLiteral("select EMP_NUM, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL from CLKEMP"), controllers));
        if (!rights)
            return makeError(rights.error());
        while (rights->next()) {
            // Rights that cannot be read drop the row, so that card has no right there.
            if (const auto value = readRights(rights->value(2)))
                loaded.m_rights.push_back({rights->value(0).toString().trimmed(), rights->value(1).toInt(), *value, rights->value(3).toInt()});
        }

        auto windows = controllerDb.query(withControllers(
            QStringLiteral("select EMP_NUM, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ from ACCCTL"),
            controllers));
        if (!windows)
            return makeError(windows.error());
        while (windows->next()) {
            const auto value = readRights(windows->value(2));
            const auto start = readTimeOfDay(windows->value(5));
            const auto end = readTimeOfDay(windows->value(6));
            if (!value || !start || !end)
                continue; // a window without times never opens
            loaded.m_windows.push_back({windows->value(0).toString().trimmed(), windows->value(1).toInt(), *value,
                                        windows->value(3).toString().trimmed().toUpper(), readFlag(windows->value(4)), start->time, end->time,
                                        end->endOfDay, readFlag(windows->value(7))});
        }
        return Status::success();
    });
    // Any query error inside the transaction fails the whole load, with a prefixed message.
    if (!read)
        return makeError(QStringLiteral("Cannot read the compiled access tables: ") + read.error());
    // Only the rights are sorted; the windows keep the order the query returned them in.
    std::sort(loaded.m_rights.begin(), loaded.m_rights.end());
    return loaded;
}

const KnownCard *CompiledRights::card(const QString &number) const
{
    const auto found = m_cards.find(number);
    // The pointer points into the map and stays valid while this object lives unchanged.
    return found == m_cards.end() ? nullptr : &found->second;
}

bool CompiledRights::windowOpen(const TimeWindow &window, const QDateTime &when) const
{
    // "ALL" matches every day; any other day must equal the day name of the date.
    if (window.day != QLatin1String("ALL") && window.day != dayName(when.date()))
        return false;
    if (window.allDay)
        return true;
    const QTime now = when.time();
    // The start is inclusive and the end exclusive: 08:00 to 17:00 admits 16:59 but not 17:00.
    // endsAtMidnight ignores the end time.
    return now >= window.start && (window.endsAtMidnight || now < window.end);
}

Decision CompiledRights::decide(const QString &card, int controller, int side, const QDateTime &when, const QString &pin) const
{
    Decision decision;
    const KnownCard *known = this->card(card);
    // A card that is not known returns the default: UnknownCard with both flags false.
    if (known == nullptr)
        return decision;
    for (const UnitRight &right : m_rights) {
        if (right.card != card || right.controller != controller || !rightsCover(right.rights, side))
            continue;
        // Level 1 (Time Only) gives no door and level 0 (Access Only) records no time. Level 2, or
        // any other level, gives both.
        decision.doorOpens = decision.doorOpens || right.level != 1;
        decision.timeRecorded = decision.timeRecorded || right.level != 0;
    }
    if (!decision.doorOpens && !decision.timeRecorded) {
        decision.verdict = Verdict::NoRights;
        return decision;
    }
    bool open = false;
    bool openWithoutPin = false;
    for (const TimeWindow &window : m_windows) {
        // A window counts only for the same card and controller, when it covers the side and is
        // open at that moment.
        if (window.card != card || window.controller != controller || !rightsCover(window.rights, side) || !windowOpen(window, when))
            continue;
        open = true;
        openWithoutPin = openWithoutPin || !window.pinRequired;
    }
    // An empty PIN never matches, and the stored PIN is trimmed before the comparison.
    if (open && (openWithoutPin || (!pin.isEmpty() && pin == known->pin.trimmed()))) {
        decision.verdict = Verdict::Granted;
        return decision;
    }
    // Any refusal after the rights check clears both flags, so nothing opens and no time is
    // recorded.
    decision.verdict = open ? Verdict::PinRequired : Verdict::OutsideHours;
    decision.doorOpens = false;
    decision.timeRecorded = false;
    return decision;
}

// The rights are sorted, so the rows of one card, controller and rights
// follow each other.
std::vector<AccessInfoRow> CompiledRights::accessInfo() const
{
    std::vector<AccessInfoRow> rows;
    for (const UnitRight &right : m_rights) {
        // A new row starts when card, controller or rights change. Levels merge, so (C, 1, 0,
        // level 0) and (C, 1, 0, level 1) make one row with both flags set.
        if (rows.empty() || rows.back().card != right.card || rows.back().controller != right.controller || rows.back().rights != right.rights)
            rows.push_back({right.card, right.controller, right.rights, false, false});
        rows.back().accessUser = rows.back().accessUser || right.level != 1;
        rows.back().timeUser = rows.back().timeUser || right.level != 0;
    }
    return rows;
}

} // namespace qorid::sim
