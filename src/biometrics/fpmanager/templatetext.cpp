#include "biometrics/fpmanager/templatetext.h"

#include <algorithm>

namespace qorid::fpmanager {

QString encodeTemplateText(const QByteArray &templateBytes)
{
    QString text;
    text.reserve(templateBytes.size() * 3);
    for (const char byte : templateBytes) {
        const int value = static_cast<unsigned char>(byte);
        text += QChar(u'0' + value / 100);
        text += QChar(u'0' + value / 10 % 10);
        text += QChar(u'0' + value % 10);
    }
    return text;
}

std::optional<QByteArray> decodeTemplateText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 3 + 1);
    // A group starts at positions 1, 4, 7, ... (counted from 1) while the
    // position lies below the length: a lone last character is not a group.
    for (qsizetype start = 0; start + 1 < text.size(); start += 3) {
        int value = 0;
        for (qsizetype i = start; i < std::min(start + 3, text.size()); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        bytes += char(value & 0xFF);
    }
    return bytes;
}

} // namespace qorid::fpmanager
