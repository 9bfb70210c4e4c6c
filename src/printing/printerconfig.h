#pragma once
// The printer configuration file that "Print Setup" writes: the chosen
// printer's name, driver and port in 33-byte zero-filled fields, five zero
// bytes, then the printer's settings block.
//
// On Linux the settings block is text: a first line "QorIDPrinterSettings 1"
// and one "key=value" line per setting (page size in millimetres,
// orientation, resolution, colour, duplex, copies). Its length is what the
// file holds after offset 104.

#include "platform/result.h"

#include <QMap>
#include <QString>

namespace qorid {

struct PrinterConfig {
    QString deviceName;
    QString driverName;
    QString port;
    QMap<QString, QString> settings;
};

// A printer name as the file keeps it: its first 32 bytes.
QString storedPrinterName(const QString &name);

QByteArray encodePrinterConfig(const PrinterConfig &config);
Result<PrinterConfig> decodePrinterConfig(const QByteArray &bytes);

// Written through a temporary file and a rename.
Status writePrinterConfig(const QString &path, const PrinterConfig &config);
Result<PrinterConfig> readPrinterConfig(const QString &path);

} // namespace qorid
