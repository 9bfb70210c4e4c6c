// The printer cards are printed on, by the main window's print command and
// by qoridctl print-card alike: which printer, and the set-up Print Setup
// saved for it. The printers here write PDF files named after themselves.

#include "printing/cardprintdevice.h"
#include "printing/printeracquisition.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// installed() finds only names listed exactly, since QStringList::contains is case-sensitive here.
// systemDefault() is null when the default name is empty, and the default need not be among the
// installed names.
class PdfPrinters final : public PrinterCatalogue {
public:
    PdfPrinters(const QString &folder, QStringList names, QString defaultName)
        : m_folder(folder), m_names(std::move(names)), m_default(std::move(defaultName))
    {
    }

    std::unique_ptr<QPrinter> installed(const QString &name) const override { return m_names.contains(name) ? printer(name) : nullptr; }
    std::unique_ptr<QPrinter> systemDefault() const override { return m_default.isEmpty() ? nullptr : printer(m_default); }

private:
    // Every printer writes folder/<name>.pdf at 150 dpi in the QPrinter's default portrait
    // orientation. printerOf recovers the name, and expectOwnSetup recognises a printer that did
    // not get the saved setup.
    std::unique_ptr<QPrinter> printer(const QString &name) const
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        printer->setResolution(150);
        return printer;
    }

    QString m_folder;
    QStringList m_names;
    QString m_default;
};

// completeBaseName drops only the last suffix, so ".../Card.pdf" gives "Card".
QString printerOf(const QPrinter &printer) { return QFileInfo(printer.outputFileName()).completeBaseName(); }

class PrinterAcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Points the settings at Print.cfg in the temporary folder. Tests that never save leave
        // that file absent.
        ASSERT_TRUE(settings.qoridIni().writeString(QStringLiteral("PROGRAM"), QStringLiteral("PrtCfgFileName"), configFile()).ok());
    }

    QString configFile() const { return folder.filePath(QStringLiteral("Print.cfg")); }

    // What Print Setup saves after the operator chose `name` with a card's
    // page, landscape, at 600 dpi.
    void saveCardPrinterSetup(const QString &name) const
    {
        QPrinter chosen(QPrinter::HighResolution);
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setPageSize(QPageSize(QSizeF(54, 85.6), QPageSize::Millimeter));
        chosen.setPageOrientation(QPageLayout::Landscape);
        chosen.setResolution(600);
        // printerConfigOf records the PDF printer's page, orientation and resolution. deviceName
        // is then overwritten so that the saved setup names a printer from the fake catalogue.
        PrinterConfig config = printerConfigOf(chosen);
        config.deviceName = name;
        ASSERT_TRUE(writePrinterConfig(configFile(), config).ok());
    }

    static void expectCardPrinterSetup(QPrinter &printer)
    {
        // The size is asked for in millimetres as 54 × 85.6, and the landscape turn is checked
        // separately through orientation.
        const QSizeF page = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        EXPECT_NEAR(page.width(), 54, 0.1);
        EXPECT_NEAR(page.height(), 85.6, 0.1);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(printer.resolution(), 600);
        // The card print scales its pictures by the printer's density.
        EXPECT_EQ(PrinterCardDevice(printer).horizontalDensity().value(), 600.0);
    }

    static void expectOwnSetup(const QPrinter &printer)
    {
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_EQ(printer.resolution(), 150);
    }

    QTemporaryDir folder;
    Settings settings{folder.path()};
    // Card and Office are installed, with Office as the default, so any acquisition that falls
    // back lands on Office.
    PdfPrinters printers{folder.path(), {QStringLiteral("Card"), QStringLiteral("Office")}, QStringLiteral("Office")};
};

TEST_F(PrinterAcquisitionTest, TheSavedSetupIsLoadedBackForTheWindowAndForANamedPrinter)
{
    saveCardPrinterSetup(QStringLiteral("Card"));

    // The window's print commands: no name.
    const auto saved = acquireCardPrinter(settings, {}, printers);
    // The result holds a unique_ptr<QPrinter>: one * reaches the pointer and the second reaches
    // the printer.
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(printerOf(**saved), QStringLiteral("Card"));
    expectCardPrinterSetup(**saved);

    // qoridctl print-card --printer, with the name as the print service
    // spells it or in other letter case.
    for (const QString &name : {QStringLiteral("Card"), QStringLiteral("CARD")}) {
        SCOPED_TRACE(name.toStdString());
        // This catalogue installs only this one spelling and has no default. Success with "CARD"
        // therefore shows that the saved "Card" setup matched regardless of letter case, with no
        // fallback possible.
        PdfPrinters caseBlind{folder.path(), {name}, {}};
        const auto named = acquireCardPrinter(settings, name, caseBlind);
        ASSERT_TRUE(named.ok()) << named.error().toStdString();
        expectCardPrinterSetup(**named);
    }
}

TEST_F(PrinterAcquisitionTest, APrinterNameLongerThanTheFileKeepsStillFindsItsSetup)
{
    // The name has 43 characters. The config file keeps only the first 32 of them (see
    // printerconfig_test), so the saved name is a prefix of the installed one.
    const QString longName = QStringLiteral("Card printer in the reception of building B");
    saveCardPrinterSetup(longName);
    PdfPrinters longNamed{folder.path(), {longName}, {}};
    const auto named = acquireCardPrinter(settings, longName, longNamed);
    ASSERT_TRUE(named.ok()) << named.error().toStdString();
    expectCardPrinterSetup(**named);
}

TEST_F(PrinterAcquisitionTest, AnotherPrinterKeepsItsOwnSetup)
{
    saveCardPrinterSetup(QStringLiteral("Card"));
    // Card's setup is saved, but Office is asked for by name, so it comes back with its own 150
    // dpi portrait setup.
    const auto office = acquireCardPrinter(settings, QStringLiteral("Office"), printers);
    ASSERT_TRUE(office.ok());
    EXPECT_EQ(printerOf(**office), QStringLiteral("Office"));
    expectOwnSetup(**office);

    // The saved printer is no longer installed: the default printer, as it is.
    saveCardPrinterSetup(QStringLiteral("Removed"));
    // The saved "Removed" is not in the catalogue, so the default Office is used without the saved
    // page or resolution.
    const auto fallback = acquireCardPrinter(settings, {}, printers);
    ASSERT_TRUE(fallback.ok());
    EXPECT_EQ(printerOf(**fallback), QStringLiteral("Office"));
    expectOwnSetup(**fallback);
}

TEST_F(PrinterAcquisitionTest, WithoutASavedSetupOrAPrinterItSaysWhy)
{
    // No Print.cfg exists yet, so the default printer is used.
    const auto before = acquireCardPrinter(settings, {}, printers);
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(printerOf(**before), QStringLiteral("Office"));

    // Print Setup creates the file empty before it writes it.
    QFile empty(configFile());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty Print.cfg is not an error; the default printer still comes back.
    EXPECT_TRUE(acquireCardPrinter(settings, {}, printers).ok());

    // With no installed printers and no default, the window's path has nothing to fall back on.
    const PdfPrinters none{folder.path(), {}, {}};
    const auto noDefault = acquireCardPrinter(settings, {}, none);
    ASSERT_FALSE(noDefault.ok());
    EXPECT_EQ(noDefault.error(), kNoDefaultPrinter);
    // A name that is not installed is refused with its own message instead of falling back to the
    // default.
    const auto missing = acquireCardPrinter(settings, QStringLiteral("Nowhere"), printers);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), QStringLiteral("There is no printer named \"Nowhere\"."));
}

} // namespace

namespace {

// Print Setup's "Print to File (PDF)": the file is what the next print
// writes, from the window (no name) and from qoridctl's --printer with the
// choice's name.
TEST_F(PrinterAcquisitionTest, APdfFileChosenInPrintSetupIsWhatTheNextPrintWrites)
{
    const QString pdf = folder.filePath(QStringLiteral("chosen.pdf"));
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setOutputFileName(pdf);
    chosen.setPageOrientation(QPageLayout::Landscape);
    const PrinterConfig config = printerConfigOf(chosen);
    // A PDF-file printer is saved under the kPdfFileOutput name rather than under a device.
    EXPECT_EQ(config.deviceName, kPdfFileOutput);
    ASSERT_TRUE(writePrinterConfig(configFile(), config).ok());

    // An empty name, the exact PDF name and its upper-case spelling all reach the saved file and
    // its landscape orientation.
    for (const QString &name : {QString(), kPdfFileOutput, kPdfFileOutput.toUpper()}) {
        SCOPED_TRACE(name.toStdString());
        const auto printer = acquireCardPrinter(settings, name, printers);
        ASSERT_TRUE(printer.ok()) << printer.error().toStdString();
        EXPECT_EQ((*printer)->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ((*printer)->outputFileName(), pdf);
        EXPECT_EQ((*printer)->pageLayout().orientation(), QPageLayout::Landscape);
    }
    // Another printer by name is still that printer.
    const auto office = acquireCardPrinter(settings, QStringLiteral("Office"), printers);
    ASSERT_TRUE(office.ok());
    EXPECT_EQ(printerOf(**office), QStringLiteral("Office"));
}

TEST_F(PrinterAcquisitionTest, APdfChoiceWithoutAFileOrWithoutPrintSetupIsRefusedWithAMessage)
{
    // The PDF output is asked for by name while no Print.cfg exists, and this is refused rather
    // than given the default.
    const auto notChosen = acquireCardPrinter(settings, kPdfFileOutput, printers);
    ASSERT_FALSE(notChosen.ok());
    EXPECT_TRUE(notChosen.error().contains(QStringLiteral("Print Setup has not chosen a PDF file")));

    QPrinter chosen(QPrinter::HighResolution);
    chosen.setOutputFormat(QPrinter::PdfFormat);
    // The saved PDF choice has no output file name set, so even the unnamed path refuses it.
    ASSERT_TRUE(writePrinterConfig(configFile(), printerConfigOf(chosen)).ok());
    const auto withoutFile = acquireCardPrinter(settings, {}, printers);
    ASSERT_FALSE(withoutFile.ok());
    EXPECT_TRUE(withoutFile.error().contains(QStringLiteral("no file name")));
}

} // namespace
