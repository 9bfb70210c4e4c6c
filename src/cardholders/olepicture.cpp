/*
 * Digs a picture out of a value read from an Access column. The value is first tried as a picture
 * file. Failing that, the OLE wrapper is unpeeled to its native data, which is tried as it is,
 * then as a bare device-independent bitmap given a file header, then searched for the earliest
 * embedded picture. Every candidate goes through checkPictureBytes, so only one that decodes is
 * answered.
 */
#include "cardholders/olepicture.h"

#include <QtEndian>

#include <optional>

namespace qorid {

namespace {

constexpr quint16 kAccessOleSignature = 0x1c15;
constexpr quint32 kBitmapInfoHeaderSize = 40;

std::optional<quint32> readUInt32(const QByteArray &bytes, qsizetype at)
{
    // Gives nothing when the four bytes would fall outside the array, so the callers can chain
    // offsets without checking bounds first.
    if (at < 0 || at + 4 > bytes.size())
        return std::nullopt;
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Skips one length-prefixed string of the OLE 1.0 stream.
std::optional<qsizetype> skipString(const QByteArray &bytes, qsizetype at)
{
    const auto length = readUInt32(bytes, at);
    // A length larger than the whole value stops the walk; the end it gives is checked by the next
    // read.
    if (!length || *length > quint32(bytes.size()))
        return std::nullopt;
    return at + 4 + qsizetype(*length);
}

// The native data of an Access OLE object, or nothing when the value is not
// one.
QByteArray oleNativeData(const QByteArray &value)
{
    if (value.size() < 4 || qFromLittleEndian<quint16>(value.constData()) != kAccessOleSignature)
        return {};
    // The 16-bit value after the signature is taken as the length of Access's own header, past
    // which the OLE 1.0 stream is walked.
    const qsizetype header = qFromLittleEndian<quint16>(value.constData() + 2);
    // version and format, then class name, topic and item
    std::optional<qsizetype> at = header + 8;
    for (int i = 0; i < 3 && at; ++i)
        at = skipString(value, *at);
    if (!at)
        return {};
    const auto size = readUInt32(value, *at);
    // The native data must lie wholly inside the value; a declared size running past its end gives
    // nothing.
    if (!size || *at + 4 + qsizetype(*size) > value.size())
        return {};
    return value.mid(*at + 4, qsizetype(*size));
}

// A bitmap without its file header (the clipboard's device-independent
// bitmap) becomes a .bmp file again.
QByteArray bitmapFileFromDib(const QByteArray &dib)
{
    const auto headerSize = readUInt32(dib, 0);
    if (!headerSize || *headerSize != kBitmapInfoHeaderSize || dib.size() < qsizetype(kBitmapInfoHeaderSize))
        return {};
    const quint16 bitCount = qFromLittleEndian<quint16>(dib.constData() + 14);
    const quint32 compression = qFromLittleEndian<quint32>(dib.constData() + 16);
    quint32 colours = qFromLittleEndian<quint32>(dib.constData() + 32);
    // A colour count of 0 means a full palette for 8 bits or fewer: an uncompressed 8-bit bitmap
    // gets 256 entries, so its pixel offset is 14 + 40 + 256 × 4 = 1078.
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    const quint32 masks = compression == 3 ? 12 : 0; // BI_BITFIELDS
    const quint32 offset = 14 + kBitmapInfoHeaderSize + masks + colours * 4;
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(offset, file.data() + 10);
    return file + dib;
}

// The first bitmap, JPEG or PNG file inside `bytes`.
QByteArray embeddedPicture(const QByteArray &bytes)
{
    const qsizetype jpeg = bytes.indexOf(QByteArrayLiteral("\xff\xd8\xff"));
    const qsizetype png = bytes.indexOf(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
    qsizetype bitmap = -1;
    quint32 bitmapSize = 0;
    for (qsizetype at = bytes.indexOf("BM"); at >= 0; at = bytes.indexOf("BM", at + 1)) {
        const auto size = readUInt32(bytes, at + 2);
        const auto dataOffset = readUInt32(bytes, at + 10);
        // A "BM" match counts only when its size covers at least 54 bytes, its data offset lies
        // inside it and the whole bitmap fits in the bytes; the first such match is kept.
        if (size && dataOffset && *size >= 54 && *dataOffset < *size && at + qsizetype(*size) <= bytes.size()) {
            bitmap = at;
            bitmapSize = *size;
            break;
        }
    }
    qsizetype first = -1;
    for (qsizetype candidate : {jpeg, png, bitmap}) {
        if (candidate >= 0 && (first < 0 || candidate < first))
            first = candidate;
    }
    if (first < 0)
        return {};
    // A bitmap is cut to its declared size, while JPEG and PNG run to the end of the bytes, as
    // their length is not read here.
    return first == bitmap ? bytes.mid(bitmap, qsizetype(bitmapSize)) : bytes.mid(first);
}

} // namespace

Result<PictureBytes> pictureFromAccessValue(const QByteArray &value, const QString &origin)
{
    if (value.isEmpty())
        return makeError(QStringLiteral("%1 holds no picture").arg(origin));
    if (auto direct = checkPictureBytes(value, origin))
        return direct;
    const QByteArray native = oleNativeData(value);
    // Without an OLE wrapper the native data is empty, so the first two candidates are skipped and
    // the search runs over the whole value.
    for (const QByteArray &candidate : {native, bitmapFileFromDib(native), embeddedPicture(native.isEmpty() ? value : native)}) {
        if (candidate.isEmpty())
            continue;
        if (auto picture = checkPictureBytes(candidate, origin))
            return picture;
    }
    return makeError(QStringLiteral("%1 holds no bitmap, JPEG or PNG picture").arg(origin));
}

} // namespace qorid
