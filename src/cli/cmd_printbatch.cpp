// print-batch: the cards of a group or of every card-holder printed in one
// batch, one card per sheet or laid out on a page definition, with an issue
// record per card that printed. It writes data, so it logs in; it asks no
// questions (a card-holder without a photograph gets a card without one).

#include "cardholders/groupservice.h"
#include "cli/cardsupport.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "printing/batchprint.h"
#include "printing/issuecaptions.h"
#include "printing/printeracquisition.h"

#include <QPrinter>
#include <QSet>

namespace qorid::cli {

namespace {

// Nobody cancels a batch run from a script.
class UnattendedProgress final : public BatchProgress {
public:
    // Answers true for every card, whatever count, position or name it is given.
    bool cardStarting(int, int, const QString &) override { return true; }
};

// The card-holders in the order the batch window lists them (by staff
// number); with a group, only its members.
Result<std::vector<BatchCard>> batchCards(AppContext &context, const std::optional<QString> &group)
{
    // Without a group this stays empty and every card-holder is taken. A group with no members
    // gives an empty set, so no cards, and the command then fails with "There are no cards to
    // print".
    std::optional<QSet<QString>> members;
    if (group) {
        GroupService groups(context);
        const auto found = groups.findGroup(*group);
        if (!found)
            return makeError(found.error());
        if (!*found)
            return makeError(QStringLiteral("There is no group %1").arg(*group));
        const auto entries = groups.members(**found);
        if (!entries)
            return makeError(entries.error());
        members.emplace();
        // Both sides are upper-cased, so a member "ab12" matches the card-holder "AB12".
        for (const CardHolderEntry &entry : *entries)
            members->insert(entry.staffNumber.toUpper());
    }
    const Database &cardHolders = context.global().connection(ConnectionId::EmployeeID);
    auto rows = cardHolders.query(SqlQuery(QStringLiteral("select StaffNo, PostName from master order by StaffNo")));
    if (!rows)
        return makeError(rows.error());
    std::vector<BatchCard> cards;
    while (rows->next()) {
        const QString staffNumber = rows->value(0).toString();
        // Rows keep the query's StaffNo order, and the second value is PostName.
        if (!members || members->contains(staffNumber.toUpper()))
            cards.push_back(BatchCard{staffNumber, rows->value(1).toString()});
    }
    return cards;
}

QString outcomeText(const BatchCardResult &card)
{
    if (card.outcome == CardOutcome::Printed)
        return QStringLiteral("printed");
    // An empty reason reads "failed: not printed". Otherwise the reason's whitespace is simplified
    // so it stays on one line.
    return QStringLiteral("failed: ") + (card.reason.isEmpty() ? QStringLiteral("not printed") : QString(card.reason).simplified());
}

int printBatchCommand(Session &session, Arguments &args)
{
    const auto templateName = args.option(QStringLiteral("template"));
    const auto group = args.option(QStringLiteral("group"));
    const bool all = args.flag(QStringLiteral("all"));
    const auto pageName = args.option(QStringLiteral("page"));
    const auto pdf = args.option(QStringLiteral("pdf"));
    const auto printerName = args.option(QStringLiteral("printer"));
    const auto rest = args.finish();
    // Usage rules: a non-empty --template is required. Exactly one of --group and --all must be
    // given, and exactly one of --pdf and --printer.
    if (!rest || !rest->isEmpty() || !templateName || templateName->isEmpty() || group.has_value() == all
        || pdf.has_value() == printerName.has_value())
        return kExitUsage;
    // An option that is given must have a value: "--page" with an empty value is a usage error.
    for (const auto &value : {group, pageName, pdf, printerName}) {
        if (value && value->isEmpty())
            return kExitUsage;
    }

    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AppContext &context = *site->context;

    BatchRequest request;
    // The typed name is resolved by chooseCardTemplate against the template store and settings.
    // The resolved name is what goes into the request.
    const auto idName = chooseCardTemplate(TemplateStore(context), context.settings(), templateName);
    if (!idName)
        return session.fail(idName.error());
    request.templateName = *idName;
    request.missingPhoto = MissingPhoto::PrintWithout;
    // The journal names the database, so that a batch resumed in the window
    // looks its card-holders up where this one did.
    request.database = BatchDatabase{context.settings().currentDatabaseName(), context.settings().currentDatabaseLocation()};
    // Without --page the request's page is left as default-constructed.
    if (pageName) {
        const auto page = PageDefinitionStore(context).page(*pageName);
        if (!page)
            return session.fail(page.error());
        if (!page->has_value())
            return session.fail(QStringLiteral("There is no page definition named \"%1\"").arg(*pageName));
        request.page = **page;
    }
    auto cards = batchCards(context, group);
    if (!cards)
        return session.fail(cards.error());
    // An empty list fails before a printer is acquired.
    if (cards->empty())
        return session.fail(QStringLiteral("There are no cards to print"));
    request.cards = std::move(cards).value();

    // The printer is declared before the output that is built on it. The output is then destroyed
    // first, and the printer outlives every use by the batch.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<BatchOutput> output;
    if (pdf) {
        output = pdfBatchOutput(*pdf);
    } else {
        auto acquired = acquireCardPrinter(context.settings(), *printerName);
        if (!acquired)
            return session.fail(acquired.error());
        printer = std::move(acquired).value();
        output = printerBatchOutput(*printer);
    }

    const TemplateIssueCaptions issues(context.settings());
    CardComposer composer(context, issues);
    const auto records = currentDatabaseRecords(context);
    BatchPrinter batch(context, composer, *output, *records);
    UnattendedProgress progress;
    const BatchReport report = batch.run(request, progress);

    for (const BatchCardResult &card : report.cards)
        session.out << card.staffNumber << '\t' << outcomeText(card) << '\n';
    session.out.flush();
    // All printed gives kExitOk. Otherwise the report's problem is shown if it has one, or else
    // the count: for example, 7 of 10 printed gives "3 of 10 cards did not print".
    const int printed = report.count(CardOutcome::Printed);
    if (printed == static_cast<int>(report.cards.size()))
        return kExitOk;
    if (!report.problem.isEmpty())
        return session.fail(report.problem);
    return session.fail(QStringLiteral("%1 of %2 cards did not print").arg(static_cast<int>(report.cards.size()) - printed).arg(report.cards.size()));
}

} // namespace

void registerBatchPrintCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("print-batch")},
                  QStringLiteral("--template NAME (--group G | --all) [--page PAGENAME] (--pdf FILE | --printer NAME)"),
                  printBatchCommand});
}

} // namespace qorid::cli
