#pragma once
// The issue captions of card labels ("ID Expire Date", "ID Issue Date",
// "ID Issue No") from each template's issue settings, for the composer.

#include "design/composer.h"
#include "printing/issuenumbers.h"

namespace qorid {

class TemplateIssueCaptions final : public IssueCaptionValues {
public:
    explicit TemplateIssueCaptions(Settings settings, Clock clock = systemNow) : m_settings(std::move(settings)), m_clock(std::move(clock)) {}

    QString issueCaptionText(SpecialCaption caption, const QString &idName) const override;

private:
    Settings m_settings;
    Clock m_clock;
};

} // namespace qorid
