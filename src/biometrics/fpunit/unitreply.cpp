/*
 * Collects a unit's reply under a byte limit and notes when the current exchange's markers appear.
 * append keeps three buffers in step: the raw bytes, the text without zero bytes, and a lowered
 * copy of that text, which scanFrom searches for the markers that reset stored lowered, so letter
 * case never matters. The seen flags only turn from false to true until the next reset, and
 * classify turns them into a status.
 */
#include "biometrics/fpunit/unitreply.h"

#include <algorithm>

namespace qorid::fpunit {

QByteArray asciiLower(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return bytes;
}

UnitReply::UnitReply(qsizetype limit) : m_limit(limit) {}

void UnitReply::reset(const QByteArray &successMarker, const QByteArray &errorMarker)
{
    m_raw.clear();
    m_text.clear();
    m_lowered.clear();
    m_successMarker = asciiLower(successMarker);
    m_errorMarker = asciiLower(errorMarker);
    m_successSeen = false;
    m_errorSeen = false;
    m_limitReached = false;
}

void UnitReply::append(const QByteArray &bytes)
{
    const qsizetype room = m_limit - m_raw.size();
    // With a 1048576-byte limit, 1048570 bytes held and 10 arriving, room is 6: six bytes are kept
    // and the limit is marked reached; zero or negative room keeps nothing.
    const QByteArray kept = bytes.size() > room ? bytes.first(std::max<qsizetype>(room, 0)) : bytes;
    if (kept.size() < bytes.size())
        m_limitReached = true;
    if (kept.isEmpty())
        return;
    m_raw += kept;
    const qsizetype oldSize = m_text.size();
    for (char c : kept) {
        if (c != '\0')
            m_text += c;
    }
    // Only the newly added text is lowered, so m_lowered stays the same length as m_text, position
    // for position.
    m_lowered += asciiLower(m_text.mid(oldSize));
    scanFrom(oldSize);
}

void UnitReply::scanFrom(qsizetype oldSize)
{
    // Only a match that ends in the new bytes can be new: start far enough
    // back to catch a marker whose first part came in an earlier read.
    const auto search = [&](const QByteArray &marker, bool &seen) {
        if (seen || marker.isEmpty())
            return;
        // With 20 text bytes before this read and a 14-byte marker, the search starts at 7, so a
        // marker beginning at 7 to 19 that ends in the new bytes is still found.
        const qsizetype from = std::max<qsizetype>(0, oldSize - (marker.size() - 1));
        seen = m_lowered.indexOf(marker, from) >= 0;
    };
    search(m_successMarker, m_successSeen);
    search(m_errorMarker, m_errorSeen);
}

UnitStatus UnitReply::classify() const
{
    if (m_errorSeen)
        return UnitStatus::Error;
    if (m_successSeen)
        return UnitStatus::Successful;
    return UnitStatus::TimeOutError;
}

} // namespace qorid::fpunit
