/*
 * Answers the composer's issue captions by building an IssueNumbers from the stored settings and
 * clock on each call; a card-number caption gives an empty string here.
 */
#include "printing/issuecaptions.h"

namespace qorid {

QString TemplateIssueCaptions::issueCaptionText(SpecialCaption caption, const QString &idName) const
{
    const IssueNumbers issues(m_settings, idName, m_clock);
    switch (caption) {
    case SpecialCaption::ExpireDate: return issues.expiryDateText(ExpiryTextForm::TemplateFormat);
    case SpecialCaption::IssueDate: return issues.issueDateText();
    case SpecialCaption::IssueNo: return issues.nextIssueNumber();
    case SpecialCaption::CardNumber: break; // the composer looks card numbers up itself
    }
    return {};
}

} // namespace qorid
