#pragma once
// Fingerprint templates to and from a unit over an open link.

#include "biometrics/fpunit/unitlink.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qorid::fpunit {

struct TemplateReadResult {
    UnitStatus status = UnitStatus::TimeOutError;
    // Present only when the status is Successful and the reply began with
    // the template start line; the bytes are kept exactly, zeros included.
    std::optional<QByteArray> templateBytes;
};

// "(ID,gettemplet,<unit ID>,<finger>)" and the template taken from the reply.
TemplateReadResult readTemplate(UnitLink &link, const QString &unitId, int finger);

struct TemplateSendResult {
    UnitStatus status = UnitStatus::TimeOutError;
    // False when the unit did not get ready for the template: the template
    // was never sent (the operations stay quiet about this step).
    bool templateSent = false;
};

// Announces the template, then sends its bytes exactly as stored.
TemplateSendResult sendTemplate(UnitLink &link, const QString &unitId, int finger, const QByteArray &templateBytes);

} // namespace qorid::fpunit
