#pragma once
// The rights a controller holds once the service has downloaded the
// compiled tables: the cards (CONTROLLER_EMP_INFO), their unit rights
// (CLKEMP) and time windows (ACCCTL), and the decision a controller makes
// when a card is presented.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace qorid::sim {

struct KnownCard {
    QString staffNo;
    QString name;
    QString pin;
};

struct UnitRight {
    QString card;
    int controller = 0;
    qint64 rights = 0; // 0 every reader, else a reader-side value or a sum of them
    int level = 0;     // 0 Access Only, 1 Time Only, 2 Time & Access

    bool operator==(const UnitRight &) const = default;
};
// Rows of one card, controller and rights next to each other.
bool operator<(const UnitRight &a, const UnitRight &b);

struct TimeWindow {
    QString card;
    int controller = 0;
    qint64 rights = 0;
    QString day; // "ALL" or "MONDAY" ... "SUNDAY", upper-cased
    bool allDay = false;
    QTime start;
    QTime end;
    bool endsAtMidnight = false;
    bool pinRequired = false;

    bool operator==(const TimeWindow &) const = default;
};

// One row of CONTROLLER_EMP_ACCESS_INFO.
struct AccessInfoRow {
    QString card;
    int controller = 0;
    qint64 rights = 0;
    bool accessUser = false;
    bool timeUser = false;

    bool operator==(const AccessInfoRow &) const = default;
};

enum class Verdict {
    Granted,      // the card may use this reader now
    UnknownCard,  // no such card in CONTROLLER_EMP_INFO
    NoRights,     // the card holds no right at this reader
    OutsideHours, // it does, but no time window is open now
    PinRequired   // a window is open, and it wants the card's PIN
};

struct Decision {
    Verdict verdict = Verdict::UnknownCard;
    bool doorOpens = false;    // an access right (Access Only, Time & Access)
    bool timeRecorded = false; // a time right (Time Only, Time & Access)
};

QString verdictText(Verdict verdict);

// Whether rights stored for a reader cover reader side `side`.
bool rightsCover(qint64 rights, int side);

class CompiledRights {
public:
    // Reads the tables for `controllers` in one transaction, so that a
    // compilation running meanwhile is seen whole or not at all.
    static Result<CompiledRights> load(const Database &controllerDb, const std::set<int> &controllers);

    Decision decide(const QString &card, int controller, int side, const QDateTime &when, const QString &pin) const;
    const KnownCard *card(const QString &number) const;
    // What the controllers hold per card, controller and rights.
    std::vector<AccessInfoRow> accessInfo() const;

    std::size_t cardCount() const { return m_cards.size(); }
    std::size_t rightCount() const { return m_rights.size(); }
    // Same rights and windows: nothing to download again.
    bool sameRightsAs(const CompiledRights &other) const { return m_rights == other.m_rights && m_windows == other.m_windows; }

private:
    bool windowOpen(const TimeWindow &window, const QDateTime &when) const;

    std::map<QString, KnownCard> m_cards;
    std::vector<UnitRight> m_rights;
    std::vector<TimeWindow> m_windows;
};

} // namespace qorid::sim
