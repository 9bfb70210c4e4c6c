#pragma once
// What a unit has sent back since the last request, kept twice: as raw bytes
// (every byte, zeros included: templates are taken from here) and as text
// (the same bytes without the zeros: markers and data lines are read from
// here). The markers of the current exchange are looked for as the bytes
// arrive, without regard to letter case, so a marker split over several
// reads is found once its last piece is in.

#include "biometrics/fpunit/unitprotocol.h"

#include <QByteArray>
#include <QString>

namespace qorid::fpunit {

class UnitReply {
public:
    // A unit that streams data without ever sending a marker must not fill
    // memory: bytes past the limit are dropped and the wait times out.
    static constexpr qsizetype kDefaultLimit = 1024 * 1024;

    explicit UnitReply(qsizetype limit = kDefaultLimit);

    // Forgets everything received and sets the markers of the next exchange.
    void reset(const QByteArray &successMarker, const QByteArray &errorMarker);
    // Adds received bytes, as far as the limit allows.
    void append(const QByteArray &bytes);

    const QByteArray &raw() const { return m_raw; }
    const QByteArray &textBytes() const { return m_text; }
    // The text as the reply text box shows it, one character per byte.
    QString text() const { return QString::fromLatin1(m_text); }
    bool limitReached() const { return m_limitReached; }

    bool successSeen() const { return m_successSeen; }
    bool errorSeen() const { return m_errorSeen; }
    // Error first: a reply holding both markers, or an error marker that
    // contains the success marker, is an Error. No marker is a time-out.
    UnitStatus classify() const;

private:
    void scanFrom(qsizetype oldSize);

    qsizetype m_limit;
    QByteArray m_raw;
    QByteArray m_text;
    QByteArray m_lowered; // m_text with ASCII letters lowered, for the marker search
    QByteArray m_successMarker;
    QByteArray m_errorMarker;
    bool m_successSeen = false;
    bool m_errorSeen = false;
    bool m_limitReached = false;
};

// ASCII letters lowered, every other byte kept.
QByteArray asciiLower(QByteArray bytes);

} // namespace qorid::fpunit
