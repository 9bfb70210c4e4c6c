/*
 * Reads a template from a unit with one command. Sends one with two commands: an announcement,
 * then the bytes, stopping when the announcement fails.
 */
#include "biometrics/fpunit/unittemplates.h"

namespace qorid::fpunit {

TemplateReadResult readTemplate(UnitLink &link, const QString &unitId, int finger)
{
    TemplateReadResult result;
    result.status = link.sendCommand(request::getTemplate(unitId, finger));
    if (result.status == UnitStatus::Successful)
        result.templateBytes = extractTemplate(link.replyTextBytes(), link.rawReply());
    return result;
}

TemplateSendResult sendTemplate(UnitLink &link, const QString &unitId, int finger, const QByteArray &templateBytes)
{
    TemplateSendResult result;
    result.status = link.sendCommand(request::announceTemplate(unitId, finger));
    if (result.status != UnitStatus::Successful)
        return result;
    // This is set before the byte transfer, so templateSent is true even when that transfer fails;
    // status then holds that outcome.
    result.templateSent = true;
    result.status = link.sendCommand(request::templateBytes(templateBytes));
    return result;
}

} // namespace qorid::fpunit
