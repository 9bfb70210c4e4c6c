#include "frame/scramble.h"

#include <QByteArray>
#include <QStringDecoder>

namespace qorid {

namespace {

// The linear congruential stream: each draw yields state / 2^32 in [0, 1);
// its key byte is that value times 256 rounded to the nearest integer, ties
// to even (so 0 to 256). Worked in integers to stay exact.
class KeyStream {
public:
    explicit KeyStream(quint32 seed) : m_state(seed) {}

    unsigned next()
    {
        m_state = m_state * 134775813u + 1u;
        const unsigned whole = m_state >> 24;
        const unsigned fraction = m_state & 0xFFFFFFu;
        constexpr unsigned half = 0x800000u;
        if (fraction > half || (fraction == half && (whole & 1u)))
            return whole + 1;
        return whole;
    }

private:
    quint32 m_state;
};

} // namespace

QString scramble(const QString &text, quint32 seed)
{
    KeyStream stream(seed);
    QString result;
    const QByteArray bytes = text.toUtf8();
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const unsigned value = static_cast<unsigned char>(c) ^ stream.next();
        result += QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
    }
    return result;
}

QString unscramble(const QString &text, quint32 seed)
{
    KeyStream stream(seed);
    QByteArray bytes;
    unsigned previous = 0;
    for (qsizetype pos = 0; pos + 3 <= text.size(); pos += 3) {
        bool ok = false;
        const unsigned value = text.mid(pos, 3).toUInt(&ok, 10);
        if (ok)
            previous = value;
        bytes.append(static_cast<char>((stream.next() ^ previous) & 0xFFu));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(bytes);
    if (utf8.hasError())
        decoded = QString::fromLatin1(bytes);
    return decoded;
}

} // namespace qorid
