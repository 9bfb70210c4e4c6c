#pragma once
// How fingerprint templates are kept in the text columns Finger0 and
// Finger1 of fpAnviz: each byte as its decimal value in exactly three digits
// (0xC0 is "192", 5 is "005"), the groups concatenated in byte order. Other
// programs of the site read and write the same columns, so the encoding is
// fixed.

#include <QByteArray>
#include <QString>

#include <optional>

namespace qorid::fpmanager {

QString encodeTemplateText(const QByteArray &templateBytes);

// Groups of three characters from the start for as long as a group starts
// inside the text (a trailing single character is ignored, a trailing pair
// is read); each group's decimal value keeps its low eight bits. Nothing
// when a group holds anything but digits: the row is damaged.
std::optional<QByteArray> decodeTemplateText(const QString &text);

} // namespace qorid::fpmanager
