/*
 * Takes away the access template of the leavers' cards, then recompiles every card of the changed
 * card-holders. recompileChangedCards gathers the card numbers of each changed staff number
 * through the compiler. The leavers' cards are emptied in one save before the compilation, so the
 * compilation already reads the emptied templates.
 */
#include "access/changedcards.h"

#include "access/accesscompiler.h"
#include "access/accesssave.h"
#include "access/progresssink.h"
#include "frame/appcontext.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qorid {

namespace {

// The cards of the leavers that still have a template, emptied.
Result<std::vector<RowChange>> emptiedTemplates(const Database &prod, const QStringList &cardNumbers, QStringList &revoked)
{
    std::vector<RowChange> changes;
    for (const QString &cardNumber : cardNumbers) {
        // A card number may match several rows; each row that still names a template gets its own
        // change.
        auto q = prod.query(SqlQuery(QStringLiteral("select * from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {cardNumber}));
        if (!q)
            return makeError(q.error());
        while (q->next()) {
            const QSqlRecord row = q->record();
            if (row.value(QStringLiteral("AACCGROUP")).toString().isEmpty())
                continue;
            changes.push_back(modifyRow(cardsQuery(), row, {{QStringLiteral("AACCGROUP"), QString()}}));
            // Added once per emptied row, so a number whose rows already had no template is not
            // listed as revoked.
            revoked << cardNumber;
        }
    }
    return changes;
}

} // namespace

Result<RecompiledCards> recompileChangedCards(AppContext &context, const QStringList &changedStaffNumbers, const QStringList &leavers)
{
    const Database &prod = controllerDatabase(context);
    // Part of the feed's import: the cards follow the records whatever the
    // role's right to configure access.
    AccessCompiler compiler(prod);
    RecompiledCards cards;
    QStringList leaversCards;
    for (const QString &staffNo : changedStaffNumbers) {
        const auto numbers = compiler.cardNumbersOf(staffNo);
        if (!numbers)
            return makeError(numbers.error());
        cards.recompiled << *numbers;
        // A leaver not among the changed staff numbers is never looked up, so that leaver's cards
        // stay as they are.
        if (leavers.contains(staffNo))
            leaversCards << *numbers;
    }
    const auto emptied = emptiedTemplates(prod, leaversCards, cards.revoked);
    if (!emptied)
        return makeError(emptied.error());
    if (!emptied->empty()) {
        if (Status saved = saveAccessChanges(context, cardsQuery(), std::move(emptied).value()); !saved)
            return makeError(saved.error());
    }
    // With no cards found there is nothing to compile, and the compiler is never run.
    if (cards.recompiled.isEmpty())
        return cards;
    SilentProgress progress;
    // Runs only after the save, so a failure here leaves the templates already emptied.
    const CompileOutcome outcome = compiler.compileCards(cards.recompiled, progress);
    if (!outcome.done())
        return makeError(cardsNotCompiledMessage(outcome.error));
    return cards;
}

} // namespace qorid
