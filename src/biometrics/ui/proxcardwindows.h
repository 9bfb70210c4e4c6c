#pragma once
// The main window's proximity-card commands with their dialogs: the
// site-code input box, the choice among several cards and the card writer
// window, opened modally with the value to write.

#include "biometrics/cardwriter/proxcommands.h"

class QWidget;

namespace qorid {

class AppContext;

// The questions of "Prox Card" as dialogs.
class DialogProxCardQuestions final : public cardwriter::ProxCardQuestions {
public:
    explicit DialogProxCardQuestions(QWidget *parent) : m_parent(parent) {}

    std::optional<QString> askSiteCode() override;
    std::optional<QString> chooseCardNumber(const QStringList &cardNumbers) override;

private:
    QWidget *m_parent;
};

// Opens the card writer window modally with `request`.
void openCardWriter(AppContext &context, QWidget *parent, const cardwriter::CardWriterRequest &request);

// "&Write Proximity Card" for the card-holder `staffNumber`.
void runWriteProximityCard(AppContext &context, QWidget *parent, const QString &staffNumber);

// "Prox Card" for the card-holder `staffNumber` named `name`.
void runProxCard(AppContext &context, cardwriter::ProxCardQuestions &questions, QWidget *parent, const QString &staffNumber, const QString &name);

} // namespace qorid
