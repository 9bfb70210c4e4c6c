// The progress window and the compilation run from a window: caption,
// stepping, responsiveness and the failure shown to the operator.

#include "compilationsupport.h"

#include "access/ui/compilewithprogress.h"
#include "access/ui/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::compilation;

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp stops gtest from running the test body, so no test runs against a
    // site that failed to open; the message carries the site's own error text.
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    // Builds one Monday rule line from 09:00 to 17:00, one entry for "Office", and 20 cards. The
    // cards are numbered "00000001" to "00000020" by zero-padding c + 1 to eight decimal digits,
    // and named S0 to S19. The 20 cards are the source of the 20 clkEmpRows the responsiveness
    // test expects.
    void addOfficeExample() const
    {
        site.addTimedRuleLine(1, QStringLiteral("MONDAY"), QTime(9, 0), QTime(17, 0));
        site.addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
        for (int c = 0; c < 20; ++c)
            site.addCard(QStringLiteral("%1").arg(c + 1, 8, 10, QLatin1Char('0')), QStringLiteral("S%1").arg(c), QStringLiteral("Office"));
    }

    AccessSite site{TestBackend::Sqlite};
};

// Before restart the window is hidden and carries the default title built from the messages.
// restart(4) shows the window, applies the caption and label set earlier, and resets the meter to
// 0 of 4.
TEST_F(ProgressWindowTest, IsCaptionedWithTheProductAndMessage573AndShowsOnRestart)
{
    ProgressWindow window(site.context().messages());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QorID - Please wait"));
    auto *label = window.findChild<QLabel *>(QStringLiteral("lblCaption"));
    auto *meter = window.findChild<QProgressBar *>(QStringLiteral("Meter"));
    ASSERT_TRUE(label && meter);
    EXPECT_FALSE(window.isVisible());

    window.setCaption(QStringLiteral("Updating Access Control"));
    window.setLabel(QStringLiteral("Updating Access Units"));
    window.restart(4);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Updating Access Control"));
    EXPECT_EQ(label->text(), QStringLiteral("Updating Access Units"));
    EXPECT_EQ(meter->maximum(), 4);
    EXPECT_EQ(meter->value(), 0);
}

// The refresh count is read after restart, so only repaints caused by step are compared.
TEST_F(ProgressWindowTest, RepaintsAtMostOncePerIntervalButCountsEveryStep)
{
    ProgressWindow window(QStringLiteral("QorID"));
    auto *meter = window.findChild<QProgressBar *>(QStringLiteral("Meter"));
    // With a one-hour interval, none of the 100000 steps is due for a repaint. The position still
    // counts every step while the meter stays at 0.
    window.setRepaintInterval(std::chrono::hours(1));
    window.restart(100000);
    const int afterRestart = window.refreshes();
    for (int i = 0; i < 100000; ++i)
        window.step();
    EXPECT_EQ(window.position(), 100000);
    EXPECT_EQ(window.refreshes(), afterRestart);
    EXPECT_EQ(meter->value(), 0);

    // A zero interval makes the very next step due. That step repaints exactly once, and it
    // carries the meter from 0 to the current position.
    window.setRepaintInterval(std::chrono::milliseconds(0));
    window.step();
    EXPECT_EQ(window.refreshes(), afterRestart + 1);
    EXPECT_EQ(meter->value(), 100000); // the position never passes the maximum
}

// The timer callback can only fire when the event loop runs, which happens while the outer
// compileWithProgress lets events through. The nested call is then a second run requested during
// the first one.
TEST_F(ProgressWindowTest, EventsAreHandledDuringTheRunAndAnUpdateRequestThenIsIgnored)
{
    addOfficeExample();
    AccessCompiler compiler(site.prod());
    // If the callback never fired, this stays empty and the assertion below fails. That assertion
    // is how the test proves events were handled during the run.
    std::optional<CompileOutcome> requestedMeanwhile;
    // An operator's second click on Update, arriving while the run lets
    // events through.
    QTimer::singleShot(0, [&] { requestedMeanwhile = compileWithProgress(compiler, site.context().messages(), site.notifier()); });
    const CompileOutcome outcome = compileWithProgress(compiler, site.context().messages(), site.notifier());
    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.counts.clkEmpRows, 20);
    ASSERT_TRUE(requestedMeanwhile.has_value());
    EXPECT_EQ(requestedMeanwhile->status, CompileStatus::Ignored);
    // The ignored request shows nothing to the operator. After both calls the override cursor is
    // gone.
    EXPECT_EQ(site.notifier().total(), 0);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ProgressWindowTest, AFailedRunIsShownWithTheErrorsOwnTextAndRestoresTheCursor)
{
    addOfficeExample();
    // A Tuesday line with a null start value and a 17:00 end. With it the run ends in WriteFailed
    // rather than a successful compile.
    site.addRuleLine(1, QStringLiteral("TUESDAY"), QVariant(QMetaType::fromType<QDateTime>()), QDateTime(QDate(1899, 12, 30), QTime(17, 0)));
    AccessCompiler compiler(site.prod());
    const CompileOutcome outcome = compileWithProgress(compiler, site.context().messages(), site.notifier());
    EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
    // The operator is informed exactly once, and with the outcome's error text unchanged.
    EXPECT_EQ(site.notifier().informed, QStringList{outcome.error});
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(compiler.isRunning());
}

TEST_F(ProgressWindowTest, AFailedReadIsAnErrorNoCommandCaught)
{
    addOfficeExample();
    // Dropping ClkGroup makes the compiler's read step fail. The error is reported through the
    // notifier's errors and not as information.
    site.execute(QStringLiteral("drop table ClkGroup"));
    AccessCompiler compiler(site.prod());
    const CompileOutcome outcome = compileWithProgress(compiler, site.context().messages(), site.notifier());
    EXPECT_EQ(outcome.status, CompileStatus::ReadFailed);
    EXPECT_EQ(site.notifier().errors, QStringList{outcome.error});
    EXPECT_TRUE(site.notifier().informed.isEmpty());
}

} // namespace
