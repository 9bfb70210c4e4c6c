// The main window's "&Print" and side button "Print", and the template test
// print, on a workstation without a printer.

#include "cardholders/ui/mainwindow.h"
#include "printing/ui/cardprintwindows.h"

#include "support/loggedinsite.h"

#include <QAction>
#include <QPrinterInfo>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class PrintMainWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    PrintMainWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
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
    EXPECT_TRUE(print->isEnabled());
    QPushButton *button = window->sideButton(QStringLiteral("Print"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());

    notifier.informed.clear();
    print->trigger();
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
    EXPECT_FALSE(runPrintWithIssueRecord(*context, canvas).ok());
    EXPECT_EQ(site.settings().globalFile(kIssueSettingsFile).readInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 0), 0);
}

} // namespace
