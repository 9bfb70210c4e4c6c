// Card commands: drawing a card-holder's card as a picture.
//
// render-card reads card-holder data, so it logs in like the commands that
// write: a card shows a person's photograph and particulars, and the site's
// log-in (with the user's view restrictions) decides who may see them.

#include "cardholders/cardholderbrowser.h"
#include "cardholders/cardholderdata.h"
#include "cli/cardsupport.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "design/cardpainter.h"
#include "design/composer.h"
#include "frame/userrights.h"
#include "printing/cardbacks.h"
#include "printing/issuecaptions.h"

#include <QSaveFile>

namespace qorid::cli {

namespace {

constexpr int kSmallestZoom = 10;
constexpr int kLargestZoom = 1000;

// "150" or "150%".
std::optional<int> parseZoom(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.endsWith(QLatin1Char('%')))
        digits.chop(1);
    bool ok = false;
    const int percent = digits.toInt(&ok);
    if (!ok || percent < kSmallestZoom || percent > kLargestZoom)
        return std::nullopt;
    return percent;
}

Status writePng(const QString &path, const QImage &image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return makeError(QStringLiteral("Cannot write the picture %1").arg(path));
    }
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

// The template printed on the back of `front`'s cards; an error when it
// has none, or when the pairing can no longer be printed.
Result<CardTemplate> backTemplateOf(AppContext &context, const CardTemplate &front)
{
    const auto lookup = findPrintBack(context, front);
    if (!lookup)
        return makeError(lookup.error());
    if (!lookup->problem.isEmpty())
        return makeError(lookup->problem);
    if (!lookup->back)
        return makeError(QStringLiteral("The template \"%1\" has no back").arg(front.idName()));
    return lookup->back->tmpl;
}

int renderCard(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto templateName = args.option(QStringLiteral("template"));
    const auto zoomText = args.option(QStringLiteral("zoom"));
    const bool back = args.flag(QStringLiteral("back"));
    const auto png = args.option(QStringLiteral("png"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !staff || !png || staff->isEmpty() || png->isEmpty())
        return kExitUsage;
    const std::optional<int> zoom = zoomText ? parseZoom(*zoomText) : std::optional<int>(100);
    if (!zoom)
        return kExitUsage;

    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AppContext &context = *site->context;
    if (Status allowed = mayViewCardHolders(context); !allowed)
        return session.fail(allowed.error());

    // The card-holder as the card view finds them: in the list this user
    // may see.
    const auto subject = cardSubject(context, *staff, templateName);
    if (!subject)
        return session.fail(subject.error());

    const TemplateIssueCaptions issues(context.settings());
    CardComposer composer(context, issues);
    CardTemplate side = subject->cardTemplate;
    if (back) {
        auto backSide = backTemplateOf(context, side);
        if (!backSide)
            return session.fail(backSide.error());
        side = std::move(backSide).value();
    }
    CardModel card = newCardCanvas(CanvasKind::CardView, kCardViewOrigin);
    loadCardView(composer, card, side, subject->record);
    if (*zoom != 100)
        zoomCardView(card, *zoom / 100.0);

    const auto image = qorid::renderCard(card, {CanvasKind::CardView});
    if (!image)
        return session.fail(image.error());
    if (Status written = writePng(*png, *image); !written)
        return session.fail(written.error());
    return kExitOk;
}

} // namespace

void registerCardCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("render-card")}, QStringLiteral("--staff S [--template NAME] [--zoom PERCENT] [--back] --png FILE"), renderCard});
}

} // namespace qorid::cli
