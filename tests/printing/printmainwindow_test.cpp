// The main window's "&Print" and side button "Print", and the template test
// print, on a workstation without a printer.

#include "app/mainwindow.h"
#include "printing/ui/cardprintwindows.h"

#include "support/loggedinsite.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace qorid;
using namespace qorid::test;

namespace {

// A logged-in demo site on SQLite. `notifier` records every message shown to the operator
// (`informed`) and every question put (`asked`).
class PrintMainWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    PrintMainWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        // Every test expects printing to find no default printer, so on a machine that has one
        // they are skipped.
        if (!QPrinterInfo::defaultPrinter().isNull())
            GTEST_SKIP() << "this computer has a default printer";
        window = std::make_unique<MainWindow>(*context);
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(PrintMainWindowTest, WithoutAPrinterItSaysSoAndAsksNothing)
{
    QAction *print = window->menuAction(QStringLiteral("&Print"));
    ASSERT_NE(print, nullptr);
    // The commands stay enabled without a printer; pressing them must report why instead.
    EXPECT_TRUE(print->isEnabled());
    QPushButton *button = window->sideButton(QStringLiteral("Print"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());

    notifier.informed.clear();
    print->trigger();
    // Exactly one message is expected, kNoDefaultPrinter, and an empty `asked` means no dialogue
    // or question came first.
    EXPECT_EQ(notifier.informed, QStringList{kNoDefaultPrinter});
    EXPECT_TRUE(notifier.asked.isEmpty());

    notifier.informed.clear();
    button->click();
    EXPECT_EQ(notifier.informed, QStringList{kNoDefaultPrinter});
}

TEST_F(PrintMainWindowTest, TheTestPrintAndIssuePrintSaySoToo)
{
    notifier.informed.clear();
    runTemplateTestPrint(*context, newCardCanvas(CanvasKind::Editor));
    EXPECT_EQ(notifier.informed, QStringList{kNoDefaultPrinter});

    PrintCanvas canvas;
    canvas.idName = QStringLiteral("Main");
    canvas.staffNumber = QStringLiteral("1001");
    // The failed print must not advance the issue number. It stays 0, the same value readInteger
    // gives when the key is absent.
    EXPECT_FALSE(runPrintWithIssueRecord(*context, canvas).ok());
    EXPECT_EQ(site.settings().globalFile(kIssueSettingsFile).readInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 0), 0);
}

// Runs `drive` on Qt's print dialogue as soon as it is shown.
void whenPrintDialogShown(std::function<void(QPrintDialog &)> drive, bool *seen)
{
    // Polls every 20 ms by re-arming itself until a QPrintDialog is the active modal widget. The
    // dialogue's exec loop runs these timers while the triggering action is blocked.
    QTimer::singleShot(20, [drive, seen] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            *seen = true;
            drive(*dialog);
            return;
        }
        whenPrintDialogShown(drive, seen);
    });
}

// The loop an operator without a printer met: Print Setup offered only the
// PDF file, and the print after it said there was no printer.
TEST_F(PrintMainWindowTest, PrintSetupChoosesAPdfFileAndTheNextPrintWritesIt)
{
    window->show();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("cards.pdf"));

    bool seen = false;
    whenPrintDialogShown(
        [pdf](QPrintDialog &dialog) {
            // Finds the printer list and file-name field of Qt's own dialogue by their object
            // names.
            auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            const int file = printers->findText(kPdfFileOutput);
            ASSERT_GE(file, 0) << "the dialogue offers the PDF file";
            printers->setCurrentIndex(file);
            auto *fileName = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(fileName, nullptr);
            fileName->clear();
            QTest::keyClicks(fileName, pdf);
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        &seen);
    // The trigger returns only after `drive` has pressed OK, and `seen` confirms that the dialogue
    // really appeared.
    window->menuAction(QStringLiteral("Print &Setup"))->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Cards print to the PDF file %1.").arg(pdf));

    notifier.informed.clear();
    QTest::mouseClick(window->sideButton(QStringLiteral("Print")), Qt::LeftButton);
    // The print after that setup writes the chosen file instead of reporting a missing printer.
    EXPECT_FALSE(notifier.informed.contains(kNoDefaultPrinter)) << notifier.informed.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << notifier.informed.join(QLatin1Char('|')).toStdString() << " asked "
                                        << notifier.asked.join(QLatin1Char('|')).toStdString();
    // More than 1000 bytes shows that a card page was written and not just an empty file.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // The next Print Setup starts from the file, and Cancel keeps it.
    seen = false;
    QString offered;
    whenPrintDialogShown(
        [&offered](QPrintDialog &dialog) {
            // The dialogue opening on the PDF entry shows the saved choice was loaded into it.
            // reject() is Cancel.
            offered = dialog.findChild<QComboBox *>(QStringLiteral("printers"))->currentText();
            dialog.reject();
        },
        &seen);
    window->menuAction(QStringLiteral("Print &Setup"))->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(offered, kPdfFileOutput);
    // After Cancel, the saved setup still points at the same file.
    const auto printer = acquireCardPrinter(site.settings());
    ASSERT_TRUE(printer.ok()) << printer.error().toStdString();
    EXPECT_EQ((*printer)->outputFileName(), pdf);
}

TEST_F(PrintMainWindowTest, ACancelledFirstPrintSetupSavesNoEmptyChoice)
{
    bool seen = false;
    whenPrintDialogShown([](QPrintDialog &dialog) { dialog.reject(); }, &seen);
    window->menuAction(QStringLiteral("Print &Setup"))->trigger();
    ASSERT_TRUE(seen);
    // Cancelling the first Print Setup writes no config file, so the next Print still reports that
    // there is no printer.
    EXPECT_FALSE(QFileInfo::exists(site.settings().printerConfigFile()));
    notifier.informed.clear();
    window->menuAction(QStringLiteral("&Print"))->trigger();
    EXPECT_EQ(notifier.informed, QStringList{kNoDefaultPrinter});
}

} // namespace
