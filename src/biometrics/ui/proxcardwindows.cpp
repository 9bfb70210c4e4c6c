/*
 * Connects the card-writer command logic to Qt dialogs. DialogProxCardQuestions answers the
 * logic's questions with an input box and a card choice dialog, and openCardWriter shows the modal
 * writer window preloaded with the request's site code and card value. runProxCard asks
 * prepareProxCard for a request, reports an error through the notifier, and opens the writer only
 * when a request came back.
 */
#include "biometrics/ui/proxcardwindows.h"

#include "biometrics/ui/cardchoicedialog.h"
#include "biometrics/ui/cardwriterwindow.h"
#include "frame/appcontext.h"

#include <QInputDialog>
#include <QLineEdit>

namespace qorid {

using namespace cardwriter;

std::optional<QString> DialogProxCardQuestions::askSiteCode()
{
    QInputDialog box(m_parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(kSiteCodeCaption);
    box.setLabelText(kSiteCodePrompt);
    // A cancelled box yields no value, which callers can tell apart from an accepted empty site
    // code.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> DialogProxCardQuestions::chooseCardNumber(const QStringList &cardNumbers)
{
    return CardChoiceDialog::choose(m_parent, cardNumbers);
}

void openCardWriter(AppContext &context, QWidget *parent, const CardWriterRequest &request)
{
    CardWriterWindow writer(context, parent);
    // Without a site code the writer's field keeps whatever text the window starts with.
    if (request.siteCode)
        writer.edtsitecode()->setText(*request.siteCode);
    writer.setCardValue(request.cardValue);
    writer.exec();
}

void runWriteProximityCard(AppContext &context, QWidget *parent, const QString &staffNumber)
{
    openCardWriter(context, parent, writeProximityCard(context, staffNumber));
}

void runProxCard(AppContext &context, ProxCardQuestions &questions, QWidget *parent, const QString &staffNumber, const QString &name)
{
    const auto request = prepareProxCard(context, questions, staffNumber, name);
    // The result carries either an error or an optional request; an error is reported, while an
    // empty optional means there is nothing to write, so the writer stays shut.
    if (!request) {
        context.notifier().reportError(request.error());
        return;
    }
    if (request->has_value())
        openCardWriter(context, parent, **request);
}

} // namespace qorid
