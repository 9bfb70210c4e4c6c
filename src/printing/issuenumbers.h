#pragma once
// Issue numbers and expiry dates of printed cards.
//
// Every template has its own issue settings, a section of "wissue.ini" in
// the global system directory named by the template's name: the formats of
// the issue and expiry dates on the card, how both dates are worked out, and
// the number of the last card issued. The settings are read afresh at every
// call. A card shown on the screen shows the next number; a card composed
// to be printed with an issue record takes its number at once (the file is
// shared by every workstation and every qoridctl run, and edited under its
// lock), carries it on the card and keeps it for its row of `tidExpire`.

#include "frame/appcontext.h"
#include "frame/settings.h"
#include "platform/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace qorid {

inline const QString kIssueSettingsFile = QStringLiteral("wissue.ini");

enum class ExpiryUnit {
    Days = 0,
    Months = 1
};

// One template's issue settings, with the defaults of a missing file,
// section or key (and of a value that cannot be read).
struct IssueSettings {
    int issueNo = 0;                                     // IssueNo: the last card issued
    QString issueFormat = QStringLiteral("dd/mm/yyyy");  // Issueformat
    bool issueDatedToday = true;                         // IssueType: today, or the fixed issueDate
    QDate issueDate;                                     // issuedate (default: today)
    QString expireFormat = QStringLiteral("dd/mm/yyyy"); // Expireformat
    int expires = 12;                                    // expires, in `unit`s
    ExpiryUnit unit = ExpiryUnit::Months;                // Type: 0 days, anything else months
    bool expiryComputed = true;                          // ExpireType: "Expire Card After", or the fixed expireDate
    QDate expireDate;                                    // expiredate (default: today)
};

IssueSettings readIssueSettings(const Settings &settings, const QString &idName, const QDate &today);
// Writes every key, in the order the "Issue Preferences" dialog writes them,
// in one edit of the file.
Status writeIssueSettings(const Settings &settings, const QString &idName, const IssueSettings &values);

// The expiry date `expires` months after `today`: same day of the month.
// A day the target month does not have (the 31st carried into April) gives
// that month's last day.
QDate addExpiryMonths(const QDate &today, int months);

// How the expiry date text is written: with the template's own format (card
// labels), or in the short date format (issue records, which read it back).
enum class ExpiryTextForm {
    TemplateFormat,
    ShortDate
};

using Clock = std::function<QDateTime()>;
inline QDateTime systemNow() { return QDateTime::currentDateTime(); }

// The issue values of one template, as card labels show them.
class IssueNumbers {
public:
    IssueNumbers(Settings settings, QString idName, Clock clock = systemNow);

    // `IssueNo` + 1, in decimal.
    QString nextIssueNumber() const;
    // The issue moment (now, or the fixed date) in the issue format.
    QString issueDateText() const;
    QDate expiryDate() const;
    QString expiryDateText(ExpiryTextForm form) const;

private:
    IssueSettings current() const;

    Settings m_settings;
    QString m_idName;
    Clock m_clock;
};

// Takes the next issue number of template `idName` for a card composed to
// be printed with an issue record: under the lock of "wissue.ini", `IssueNo`
// is read, advanced and written back in one edit. The number is this card's
// alone: no other card, process or workstation gets it.
Result<int> takeIssueNumber(const Settings &settings, const QString &idName);
// `count` consecutive numbers in the same one edit, for the cards of one
// label sheet; the first is returned.
Result<int> takeIssueNumbers(const Settings &settings, const QString &idName, int count);
// Gives back a number taken for a card that did not come out, so that the
// numbers stay without gaps: `IssueNo` goes back by one when it is still
// `number`, i.e. no later number was taken meanwhile; otherwise nothing
// changes (the number is lost, never given twice).
Status returnIssueNumber(const Settings &settings, const QString &idName, int number);
// Gives back the consecutive numbers `first` to `last` in one edit, on the
// same terms: `IssueNo` goes back to `first` - 1 when it is still `last`.
Status returnIssueNumbers(const Settings &settings, const QString &idName, int first, int last);

// Whether writing an issue record makes its number the template's last one.
enum class IssueNumberWriteBack {
    Advance, // `IssueNo` is raised to the number when it is lower, never lowered
    Keep     // the number was taken with takeIssueNumber: nothing to write
};

struct IssueRecordRequest {
    QString staffNumber;
    QString expiryDateText; // "dd/mm/yyyy"; a text that is not a date leaves DEXPIRES empty
    IssueNumberWriteBack writeBack = IssueNumberWriteBack::Advance;
    QString issueNumberText; // 0 when it is not a number
    QString issueDateText;   // passed along, not stored: the record keeps the moment of writing
};

// Writes the issue record of a card printed with template `idName`: the
// issue number goes into "wissue.ini" first (when asked), then the row is
// saved through the logged save.
Status writeIssueRecord(AppContext &context, const QString &idName, const IssueRecordRequest &request, const Clock &clock = systemNow);
// The issue records of several cards printed together (a sheet, a file) in
// one logged save: every row or none, with one step of the key counter.
Status writeIssueRecords(AppContext &context, const QString &idName, const std::vector<IssueRecordRequest> &requests, const Clock &clock = systemNow);

} // namespace qorid
