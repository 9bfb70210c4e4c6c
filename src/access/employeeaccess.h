#pragma once
// The cards of the card-holders (CONTROLLER_EMP_INFO) and the access
// template each one uses: listing current card-holders and leavers, creating
// missing cards, editing card numbers and PINs, and assigning templates one
// by one or to a filtered set of card-holders.

#include "access/accesscompiler.h"
#include "access/progresssink.h"
#include "platform/db/sqlquery.h"
#include "platform/result.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qorid {

class AppContext;

struct EmployeeCard {
    QString staffNo;
    QString cardNumber;
    QString forenames;
    QString surname;
    QString pin;
    QString templateName;

    bool operator==(const EmployeeCard &) const = default;
};

struct LeaverRow {
    QString staffNo;
    QString forenames;
    QString surname;
    QString reason;
};

struct EmployeeAccessList {
    std::vector<EmployeeCard> current;
    std::vector<LeaverRow> leavers;
};

inline constexpr int kCardNumberLength = 8;
inline constexpr int kPinLength = 4;

// The card number a staff number gives: its digits, left-padded with "0".
QString generatedCardNumber(const QString &staffNo);

// What the card dialog checks before its values are stored.
struct CardEntry {
    QString staffNo;
    QString shownCardNumber; // the number the dialog opened with (empty for a new card)
    QString cardNumber;
    QString pin;
};

// The template counts of the listed cards, names grouped without regard to
// case (the first form met is shown), in the order first met.
std::vector<std::pair<QString, int>> countTemplates(const std::vector<EmployeeCard> &rows);

// Revokes a card-holder's access at once: every card of theirs loses its
// template (a logged save) and is recompiled alone, so that the controller
// service's next read refuses it. The card numbers revoked; an error when
// the staff number has no card. A failed recompilation is an error too: the
// templates stay empty and the next Update brings the tables in step.
Result<QStringList> revokeAccess(AppContext &context, const QString &staffNo);

class EmployeeAccess {
public:
    // `cardHolderSet` is the main window's card-holder query, the set listed
    // for a user who is no administrator (administrators see every card-holder).
    EmployeeAccess(AppContext &context, SqlQuery cardHolderSet);

    // "No Access" followed by the template names.
    Result<QStringList> templateChoices() const;
    // The cards of the card-holders of the set that the HR link knows.
    // Leavers are listed apart and every card of theirs loses its template.
    Result<EmployeeAccessList> load(ProgressSink &progress);
    Status saveTemplate(const QString &cardNumber, const QString &templateName);

    // Check Employees: a card for every card-holder without one. A
    // card-holder for whom no free number is found is reported and skipped;
    // the number of cards added.
    Result<int> createMissingCards();

    // The refusal the card dialog shows, or nothing when the entry is valid.
    Result<std::optional<QString>> checkCard(const CardEntry &entry) const;
    // Stores a new number and PIN for the card shown with `shownCardNumber`.
    Status updateCard(const QString &shownCardNumber, const QString &cardNumber, const QString &pin);
    Status addCard(const QString &staffNo, const QString &name, const QString &cardNumber, const QString &pin);

    // Edit Group: the card-holder fields offered, the master column behind a
    // field's caption (only a real column), its distinct values, and the
    // staff numbers (upper-cased) whose field has the value.
    Result<QStringList> groupFields() const;
    Result<QString> columnOfField(const QString &caption) const;
    Result<QStringList> filterValues(const QString &column) const;
    Result<QSet<QString>> staffWithValue(const QString &column, const QString &value) const;
    // Gives every listed card the template, in one save.
    Status assignTemplate(const QStringList &cardNumbers, const QString &templateName);

private:
    Result<bool> listsEveryone() const;
    // Every change of a card's number or template reaches the compiled
    // tables at once; a failure is told to the operator (the change itself
    // is saved, and the console's Update compiles everything).
    void recompileNow(const QStringList &cardNumbers);

    AppContext &m_context;
    SqlQuery m_cardHolderSet;
    AccessCompiler m_compiler;
};

} // namespace qorid
