/*
 * Turns a PrinterConfig into the bytes of the printer configuration file and back, and writes and
 * reads that file. encodePrinterConfig lays out three fixed-width name fields, a five-byte zero
 * pad and the text settings block. decodePrinterConfig reads back at the same offsets, so
 * kNameField and kSettingsOffset must stay in step. writePrinterConfig and readPrinterConfig only
 * add the file handling around the two.
 */
#include "printing/printerconfig.h"

#include <QFile>
#include <QSaveFile>

namespace qorid {

namespace {

// Each field is 33 bytes: up to 32 bytes of name and at least one terminating zero.
constexpr int kNameField = 33;
// Three fields of 33 bytes are 99 bytes; the five zero bytes encodePrinterConfig adds bring the
// settings block to byte 104.
constexpr int kSettingsOffset = 104;
const QByteArray kSettingsHeader = "QorIDPrinterSettings 1";

QByteArray nameField(const QString &text)
{
    // Zero-terminated within the field: at most 32 bytes of the name.
    QByteArray field = text.toUtf8().left(kNameField - 1);
    // Pads to the full width. A 10-byte name gets 23 zero bytes; a 40-byte name was cut to 32
    // bytes and gets one.
    field.append(QByteArray(kNameField - field.size(), '\0'));
    return field;
}

QString readNameField(const QByteArray &bytes, int offset)
{
    const QByteArray field = bytes.mid(offset, kNameField);
    // A field without a zero byte, as another writer may leave it, is taken whole, all 33 bytes.
    const qsizetype end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

} // namespace

// Passes the name through the same cut and read as the file, so it compares equal to the
// deviceName a decoded file gives back.
QString storedPrinterName(const QString &name) { return readNameField(nameField(name), 0); }

QByteArray encodePrinterConfig(const PrinterConfig &config)
{
    QByteArray bytes = nameField(config.deviceName) + nameField(config.driverName) + nameField(config.port) + QByteArray(5, '\0');
    QByteArray block = kSettingsHeader + '\n';
    for (auto it = config.settings.begin(); it != config.settings.end(); ++it) {
        QString value = it.value();
        // Each setting must stay on one line, so newlines in a value become spaces; keys are
        // written as they are.
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        block += it.key().toUtf8() + '=' + value.toUtf8() + '\n';
    }
    return bytes + block;
}

Result<PrinterConfig> decodePrinterConfig(const QByteArray &bytes)
{
    // Anything shorter than the three fields and the pad is refused. Exactly 104 bytes leaves no
    // header line, so only the names are returned.
    if (bytes.size() < kSettingsOffset)
        return makeError(QStringLiteral("The printer configuration is too short"));
    PrinterConfig config;
    config.deviceName = readNameField(bytes, 0);
    config.driverName = readNameField(bytes, kNameField);
    config.port = readNameField(bytes, 2 * kNameField);
    const QList<QByteArray> lines = bytes.mid(kSettingsOffset).split('\n');
    if (lines.isEmpty() || lines.front() != kSettingsHeader)
        return config; // a block written by another system: the printer alone
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        // Only the first '=' splits a line, so a value may hold more '=' signs. Lines without '=',
        // or with an empty key, are skipped, among them the empty piece after the last newline.
        if (equals > 0)
            config.settings.insert(QString::fromUtf8(lines[i].left(equals)), QString::fromUtf8(lines[i].mid(equals + 1)));
    }
    return config;
}

Status writePrinterConfig(const QString &path, const PrinterConfig &config)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; any earlier
    // failure leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write(encodePrinterConfig(config));
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

Result<PrinterConfig> readPrinterConfig(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return decodePrinterConfig(file.readAll());
}

} // namespace qorid
