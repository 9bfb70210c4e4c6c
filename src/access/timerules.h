#pragma once
// Time rules (AccRule): named sets of day lines, each with a period or all
// day and whether a PIN is required. Rule numbers are remembered per name in
// Acctime.ini [Timerule].

#include "platform/result.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace qorid {

class AppContext;

// The day entries in the order the line dialog gives them.
inline const QStringList kWeekDays{QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"),  QStringLiteral("WEDNESDAY"), QStringLiteral("THURSDAY"),
                                   QStringLiteral("FRIDAY"), QStringLiteral("SATURDAY"), QStringLiteral("SUNDAY")};
inline const QString kAllDays = QStringLiteral("ALL");

// Minutes from midnight; the end of the day is 1440 (24:00).
inline constexpr int kEndOfDayMinutes = 24 * 60;

// What the line dialog yields.
struct RuleLineRequest {
    QStringList days; // "ALL" or week days
    bool allDay = true;
    int fromMinutes = 0;
    int toMinutes = kEndOfDayMinutes;
    bool pinRequired = false;
};

// What the dialog shows: all days or the ticked ones, all day or a period.
struct LineDialogInput {
    bool allDays = true;
    QSet<QString> tickedDays; // week days as in kWeekDays
    bool allDay = true;
    QTime from;
    QTime to;
    bool pinRequired = false;
};

// The dialog's checks: at least one day, From not after To. A To of 00:00
// is midnight at the end of the day (24:00), so 18:00 to 00:00 is the
// evening. The error is the text the operator sees.
Result<RuleLineRequest> validateRuleLine(const LineDialogInput &input);

struct RuleLine {
    qint64 ruleNumber = 0;
    qint64 key = 0;
    QString day;
    bool allDay = false;
    int startMinutes = 0;
    int endMinutes = 0;
    bool pinRequired = false;
};

// The existing line a new line for `day` conflicts with: only lines of the
// same day or "ALL" count; all-day lines always conflict, otherwise when the
// periods overlap (periodsOverlap: bounds included, a period inside another
// counts).
std::optional<RuleLine> conflictingLine(const std::vector<RuleLine> &existing, const QString &day, const RuleLineRequest &request);
bool lineConflicts(const std::vector<RuleLine> &existing, const QString &day, const RuleLineRequest &request);

// "Monday", "All days": a day entry as the operator reads it.
QString dayText(const QString &day);

// "09:00"; the end of the day as "24:00".
QString minutesText(int minutes);

inline const QString kNameInUse = QStringLiteral("Name is already in use");

class TimeRules {
public:
    explicit TimeRules(AppContext &context) : m_context(context) {}

    // Gives lines without a key the key 1, then the sorted rule names.
    Result<QStringList> open();
    Result<QStringList> ruleNames() const;
    // The lines of the rule (name compared without case), in key order.
    Result<std::vector<RuleLine>> lines(const QString &ruleName) const;

    // A new rule with one line per day; refused (kNameInUse) when a rule of
    // that name, in any case, exists.
    Status createRule(const QString &name, const RuleLineRequest &request);
    // Adds the request's lines to the rule, leaving out the days that
    // conflict with its lines, each named with the line it overlaps.
    struct LinesAdded {
        int added = 0;
        QStringList leftOut; // "Monday is left out: it overlaps Monday 18:00-24:00."
    };
    Result<LinesAdded> addLines(const QString &ruleName, const RuleLineRequest &request);
    // Removes the line with this key from the rule of this number.
    Status deleteLine(qint64 ruleNumber, qint64 key);

private:
    Result<qint64> ruleNumberFor(const QString &ruleName, const std::vector<RuleLine> &existing);
    Status insertLines(const QString &ruleName, qint64 ruleNumber, const QStringList &days, const RuleLineRequest &request);

    AppContext &m_context;
};

} // namespace qorid
