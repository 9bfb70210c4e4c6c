// "report issued": the issued-cards report as an HTML file or into a
// workbook, for scripts that mail or archive it.

#include "cli/cli.h"
#include "cli/opensite.h"
#include "cli/workbookoutput.h"
#include "frame/userrights.h"
#include "printing/issuedreport.h"

#include <tuple>

namespace qorid::cli {

namespace {

// Dates on the command line are ISO days, as scripts write them.
std::optional<QDate> isoDay(const QString &text)
{
    // Anything not in the exact yyyy-MM-dd form, or a day that does not exist, gives an invalid
    // QDate, which becomes "no value".
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

int reportIssued(Session &session, Arguments &args)
{
    const auto fromText = args.option(QStringLiteral("from"));
    const auto toText = args.option(QStringLiteral("to"));
    const auto html = args.option(QStringLiteral("html"));
    bool badWorkbook = false;
    const auto workbook = takeWorkbookOutput(session, args, badWorkbook);
    const auto rest = args.finish();
    // Usage errors: leftover words, a bad workbook option, both --html and --xlsx or neither, or
    // an empty HTML file name.
    if (!rest || !rest->isEmpty() || badWorkbook || html.has_value() == workbook.has_value() || (html && html->isEmpty()))
        return kExitUsage;
    std::optional<QDate> from;
    std::optional<QDate> to;
    // Both bounds share one parse and one message through pointers. An option that is not given
    // leaves its bound empty, so that side of the range stays open.
    for (const auto &[text, day, name] : {std::tuple{&fromText, &from, "--from"}, std::tuple{&toText, &to, "--to"}}) {
        if (!*text)
            continue;
        *day = isoDay(**text);
        if (!*day) {
            session.err << name << " takes a date written yyyy-mm-dd, not " << **text << '\n';
            session.err.flush();
            return kExitUsage;
        }
    }
    // Equal bounds pass and ask for one day. Only a reversed range is refused.
    if (from && to && *from > *to) {
        session.err << "--from " << from->toString(Qt::ISODate) << " is after --to " << to->toString(Qt::ISODate) << '\n';
        session.err.flush();
        return kExitUsage;
    }

    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    // The right to view card holders is checked after log-in and before any card is read.
    if (Status allowed = mayViewCardHolders(*site->context); !allowed)
        return session.fail(allowed.error());
    const auto cards = readCardsIssuedBetween(site->context->global().connection(ConnectionId::GlobalIDHR), from, to);
    if (!cards)
        return session.fail(cards.error());
    // The rows keep the order in which the cards were read, one row of cells per card.
    std::vector<QStringList> rows;
    rows.reserve(cards->size());
    for (const IssuedCard &card : *cards)
        rows.push_back(issuedCells(card));
    if (workbook) {
        const auto range = writeReportToWorkbook(*workbook, issuedReportHeaders(), rows);
        if (!range)
            return session.fail(range.error());
        // The range that was written is printed so a script can find the data in the workbook.
        session.out << *range << '\n';
        session.out.flush();
        return kExitOk;
    }
    // This point is reached only without a workbook, and the check above guarantees that --html
    // was then given and is non-empty.
    if (Status written = writeHtmlFile(*html, htmlTable(QStringLiteral("Issued Report"), issuedReportHeaders(), rows)); !written)
        return session.fail(written.error());
    return kExitOk;
}

} // namespace

void registerReportCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("report"), QStringLiteral("issued")},
                  QStringLiteral("[--from DATE] [--to DATE] (--html FILE | --xlsx FILE [--start CELL] [--sheet NAME])"),
                  reportIssued});
}

} // namespace qorid::cli
