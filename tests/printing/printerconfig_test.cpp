/*
 * Checks the layout of Print.cfg and its round trip: the first 32 UTF-8 bytes of the device name
 * at 0, a zero byte at 32, the driver name from 33, zeros at 99–103, and a text settings block
 * headed "QorIDPrinterSettings 1" from 104. Reading it back keeps 32 characters of the name and
 * all the settings. A 50-byte file fails to decode, while an unreadable settings block leaves the
 * settings empty but keeps the printer.
 */
#include "printing/printerconfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

TEST(PrinterConfig, LayoutOfTheFileAndRoundTrip)
{
    PrinterConfig config;
    config.deviceName = QStringLiteral("Card printer with a rather long name of 40");
    config.driverName = QStringLiteral("CUPS");
    config.settings.insert(QStringLiteral("Resolution"), QStringLiteral("300"));
    config.settings.insert(QStringLiteral("Orientation"), QStringLiteral("Landscape"));
    const QByteArray bytes = encodePrinterConfig(config);
    ASSERT_GE(bytes.size(), 104);
    EXPECT_EQ(bytes.mid(0, 32), config.deviceName.toUtf8().left(32));
    EXPECT_EQ(bytes.at(32), '\0');
    EXPECT_EQ(bytes.mid(33, 4), QByteArray("CUPS"));
    EXPECT_EQ(bytes.mid(99, 5), QByteArray(5, '\0'));
    EXPECT_TRUE(bytes.mid(104).startsWith("QorIDPrinterSettings 1\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Print.cfg"));
    ASSERT_TRUE(writePrinterConfig(path, config).ok());
    const auto read = readPrinterConfig(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->deviceName, config.deviceName.left(32));
    EXPECT_EQ(read->settings, config.settings);
    EXPECT_FALSE(decodePrinterConfig(QByteArray(50, 'x')).ok());
    // A settings block from another system keeps the printer alone.
    const auto foreign = decodePrinterConfig(bytes.left(104) + QByteArray("\x01\x02binary", 8));
    ASSERT_TRUE(foreign.ok());
    EXPECT_TRUE(foreign->settings.isEmpty());
}
