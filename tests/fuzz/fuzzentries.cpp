/*
 * Checks properties of the unit reply code on arbitrary bytes. fuzzReplyLine reads the input as
 * one reply line and checks that splitting keeps every character except the outer blanks and
 * brackets, and that each parsed staff unit id occurs in the line. fuzzReplyStream takes two
 * markers off the front and feeds the rest in seeded pieces into a size-limited reply buffer. It
 * then checks that the buffer's incremental marker detection, classification and template
 * extraction agree with results computed once over the whole text. Each entry returns false at the
 * first property that fails.
 */
#include "fuzzentries.h"

#include "biometrics/fpunit/unitprotocol.h"
#include "biometrics/fpunit/unitreply.h"

#include <QByteArray>
#include <QString>

namespace qorid::fuzz {

namespace {

using namespace qorid::fpunit;

// Takes a marker up to the first newline, or the first 40 bytes if there is no newline within
// them. The taken bytes and one more are dropped from rest: for "ab\ncd", "ab" is returned and
// "cd" remains. With 100 bytes and no newline, 40 are returned and 59 remain.
QByteArray takeLine(QByteArray &rest)
{
    qsizetype end = rest.indexOf('\n');
    if (end < 0 || end > 40)
        end = std::min<qsizetype>(rest.size(), 40);
    const QByteArray line = rest.first(end);
    rest.remove(0, std::min<qsizetype>(rest.size(), end + 1));
    return line;
}

// Builds the expected text bytes: the kept bytes with every NUL removed.
QByteArray withoutZeros(const QByteArray &bytes)
{
    QByteArray text;
    for (char c : bytes) {
        if (c != '\0')
            text += c;
    }
    return text;
}

// Works as the reference search. An empty marker never counts as seen, and letters are compared
// ASCII-case-insensitively.
bool contains(const QByteArray &text, const QByteArray &marker) { return !marker.isEmpty() && asciiLower(text).contains(asciiLower(marker)); }

} // namespace

bool fuzzReplyLine(const uint8_t *data, size_t size)
{
    // Latin-1 maps each byte to one character, so any input forms a line of the same length.
    const QString line = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList fields = splitReplyLine(line);
    if (fields.isEmpty())
        return false;
    // Joining the fields gives back the line without its blanks and brackets.
    QString unwrapped = line;
    // Every character up to space counts as blank. It is trimmed from both ends before one bracket
    // at each end is removed.
    while (!unwrapped.isEmpty() && unwrapped.front().unicode() <= ' ')
        unwrapped.remove(0, 1);
    while (!unwrapped.isEmpty() && unwrapped.back().unicode() <= ' ')
        unwrapped.chop(1);
    if (unwrapped.startsWith(QLatin1Char('(')))
        unwrapped.remove(0, 1);
    if (unwrapped.endsWith(QLatin1Char(')')))
        unwrapped.chop(1);
    if (fields.join(QLatin1Char(',')) != unwrapped)
        return false;
    // The field count must equal the commas plus one, so no field can hold a comma.
    if (fields.size() != unwrapped.count(QLatin1Char(',')) + 1)
        return false;

    // The result is discarded; the call is made only to run this parser on every input.
    splitReplyFromFirstBracket(line);
    const UnitStaffList staff = parseStaffList(line);
    for (const UnitStaffRecord &person : staff.people) {
        if (!line.contains(person.unitId))
            return false;
    }
    return true;
}

bool fuzzReplyStream(const uint8_t *data, size_t size)
{
    // Without a seed byte there is nothing to feed, so the input passes.
    if (size == 0)
        return true;
    const int pieceSeed = data[0];
    QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const QByteArray successMarker = takeLine(rest);
    const QByteArray errorMarker = takeLine(rest);

    // A small limit, so that the fuzzer reaches the cut-off too.
    constexpr qsizetype kLimit = 4096;
    UnitReply reply(kLimit);
    reply.reset(successMarker, errorMarker);
    qsizetype at = 0;
    int piece = 0;
    while (at < rest.size()) {
        // Piece lengths run from 1 to 23. With seed 2, piece 0 takes 1 + 62 % 23 = 17 bytes and
        // piece 1 takes 1 + 69 % 23 = 1.
        const qsizetype length = 1 + (pieceSeed * 31 + piece * 7) % 23;
        reply.append(rest.mid(at, length));
        at += length;
        ++piece;
    }

    // Only the first kLimit bytes may be kept, and the limit counts as reached exactly when more
    // arrived.
    const QByteArray kept = rest.first(std::min(rest.size(), kLimit));
    if (reply.raw() != kept || reply.limitReached() != (rest.size() > kLimit))
        return false;
    if (reply.textBytes() != withoutZeros(kept) || reply.text().size() != reply.textBytes().size())
        return false;
    // Looking as the bytes arrive finds exactly what one search of the
    // whole text finds, however the reply was cut.
    if (reply.successSeen() != contains(reply.textBytes(), successMarker) || reply.errorSeen() != contains(reply.textBytes(), errorMarker))
        return false;
    const UnitStatus status = reply.classify();
    // An error marker outranks a success marker; with neither, the reply counts as timed out.
    if (reply.errorSeen() ? status != UnitStatus::Error : status != (reply.successSeen() ? UnitStatus::Successful : UnitStatus::TimeOutError))
        return false;

    const std::optional<QByteArray> templateBytes = extractTemplate(reply.textBytes(), reply.raw());
    if (templateBytes) {
        // A template is accepted only if the text opens with the start line, the template starts
        // with the expected first byte and the raw reply ends with it.
        if (!reply.textBytes().startsWith(kTemplateStartLine) || templateBytes->isEmpty() || templateBytes->front() != kTemplateFirstByte
            || !reply.raw().endsWith(*templateBytes))
            return false;
    }
    // The split results are discarded; each line of the text just goes through the splitter.
    for (const QString &line : replyLines(reply.text()))
        splitReplyLine(line);
    return true;
}

} // namespace qorid::fuzz
