#pragma once
// The main window's two proximity-card commands, up to the moment the card
// writer window opens: "&Write Proximity Card" writes the card-holder's
// card, "Prox Card" first settles the site code and the card to write.

#include "biometrics/cardwriter/cardassignment.h"
#include "frame/appcontext.h"

#include <QString>

#include <optional>

namespace qorid::cardwriter {

// The questions "Prox Card" asks besides Yes/No boxes.
class ProxCardQuestions : public CardNumberChooser {
public:
    // The input box "Site Code" / "Please enter Site code."; nothing when cancelled.
    virtual std::optional<QString> askSiteCode() = 0;
};

inline const QString kSiteCodeCaption = QStringLiteral("Site Code");
inline const QString kSiteCodePrompt = QStringLiteral("Please enter Site code.");
inline constexpr int kSiteCodeLength = 4;

// What the card writer window is opened with.
struct CardWriterRequest {
    QString cardValue;
    std::optional<QString> siteCode; // put into the window's site-code box when set
};

// "&Write Proximity Card": tells the operator to place the card, then the
// card-holder's card number (or staff number) is the value to write.
CardWriterRequest writeProximityCard(AppContext &context, const QString &staffNumber);

// The site code of the settings, or the one the operator types when the
// settings have none (written back). Nothing, without a message, when the
// answer is not exactly four characters.
Result<std::optional<QString>> settleSiteCode(const Settings &settings, ProxCardQuestions &questions);

// "Prox Card": the site code, the message to place the card, then the card
// number assignment; the role must allow printing cards. Nothing when the command ends on the way (no site
// code, or the operator cancelled the choice of card).
Result<std::optional<CardWriterRequest>> prepareProxCard(AppContext &context, ProxCardQuestions &questions, const QString &staffNumber,
                                                         const QString &name);

} // namespace qorid::cardwriter
