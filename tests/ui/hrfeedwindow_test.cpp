// File ▸ "HR Feed…" on the demo site: a feed loaded, its columns mapped by
// caption, the plan listed (added / changed with the fields / leaver) with
// nothing changed, then applied; a feed cut short is refused with Apply off.

#include "cardholders/ui/hrfeedwindow.h"
#include "support/loggedinsite.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// A gtest fixture, logged in on a SQLite demo site, drives HrFeedWindow as a user would. writeFeed
// builds a CSV from the live master table. loadAndMap feeds that file to the window through a
// stubbed file chooser, maps its columns by caption and asks for a plan. department reads one
// stored field back, so a test can tell whether the database really changed. Each test builds its
// own window on the shared context and checks the plan tree, the summary label, the Apply button
// and the messages the notifier recorded.
class HrFeedWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    // The Demo content supplies the card-holders that the expected plan rows and counts are built
    // from.
    HrFeedWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    // Every test needs a logged-in site, so a setup error stops the test here and is reported,
    // rather than hidden behind later failures.
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // The demo's current card-holders but 1019, 1003 moved to Treasury and
    // a new person; only the first `keep` rows when given.
    QString writeFeed(int keep = -1)
    {
        // loadAndMap maps by these header captions and expects exactly four mapping rows, one for
        // each heading.
        QByteArray csv = "Staff No,First name,Last name,Dept\n";
        auto q = connection(ConnectionId::EmployeeID)
                     .query(SqlQuery(QStringLiteral("select StaffNo, Forenames, Surname, Department from master where DateofLeaving is null "
                                                    "order by StaffNo")));
        EXPECT_TRUE(q.ok());
        int rows = 0;
        // With keep given, the loop stops after that many written rows. For example, keep = 10
        // writes the first ten current staff numbers and leaves out the other ten of the demo's
        // twenty, so those ten become leavers.
        while (q && q->next() && (keep < 0 || rows < keep)) {
            const QString staffNo = q->value(0).toString();
            // 1019 is left out only from the full feed, which gives it the single "leaver" row; a
            // cut-short feed keeps it.
            if (keep < 0 && staffNo == QLatin1String("1019"))
                continue;
            // Only 1003's department differs from the stored value, which gives the one "changed"
            // row with Department as its field.
            const QString department = staffNo == QLatin1String("1003") ? QStringLiteral("Treasury") : q->value(3).toString();
            csv += QStringList{staffNo, q->value(1).toString(), q->value(2).toString(), department}.join(QLatin1Char(',')).toUtf8() + '\n';
            ++rows;
        }
        // The full feed also gets 1023, which then shows as "added"; a cut-short feed has no
        // additions.
        if (keep < 0)
            csv += "1023,Nadia,Petrova,IT\n";
        const QString path = site.root() + QStringLiteral("/feed.csv");
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv);
        return path;
    }

    void loadAndMap(HrFeedWindow &window, const QString &path)
    {
        // The chooser hands back the given path without opening a dialog, so clicking Browse loads
        // that file.
        window.setFileChooser([&](QWidget *) { return path; });
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
        // ASSERT stops the helper if the file was not read into the four mapping rows.
        ASSERT_EQ(window.mappingList()->rowCount(), 4);
        // Staff No is the key that matches feed rows to card-holders; the other three captions map
        // to the master fields they are compared against.
        window.keyBox()->setCurrentText(QStringLiteral("Staff No"));
        window.mapColumn(QStringLiteral("First name"), QStringLiteral("Forenames"));
        window.mapColumn(QStringLiteral("Last name"), QStringLiteral("Surname"));
        window.mapColumn(QStringLiteral("Dept"), QStringLiteral("Department"));
        // cmdPlan builds and lists the plan only; nothing is written until Apply.
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlan")), Qt::LeftButton);
    }

    QString department(const char *staffNo) const
    {
        // Reads the EmployeeID database directly rather than through the window, so it shows what
        // is actually stored.
        return connection(ConnectionId::EmployeeID)
            .scalar(SqlQuery(QStringLiteral("select Department from master where StaffNo = ?"), {QString::fromLatin1(staffNo)}))
            .value()
            .toString();
    }
};

TEST_F(HrFeedWindowTest, ListsThePlanThenAppliesIt)
{
    HrFeedWindow window(*context);
    window.show();
    loadAndMap(window, writeFeed());
    // Planning must raise no message; if one is raised, the joined text says what it was.
    ASSERT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('\n')).toStdString();
    QStringList rows;
    for (int i = 0; i < window.planList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = window.planList()->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('|'));
    }
    // Each row is kind|staff no|name|changed fields, in the order changed, added, leaver. The
    // field column is empty for additions and leavers.
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("changed|1003|Priya Sharma|Department"), QStringLiteral("added|1023|Nadia Petrova|"),
                           QStringLiteral("leaver|1019|Isabel Santos|")}));
    EXPECT_EQ(window.summaryLabel()->text(), QStringLiteral("1 added, 1 changed, 1 leavers."));
    // Finance is still stored after planning, which shows the plan wrote nothing.
    EXPECT_EQ(department("1003"), QStringLiteral("Finance"));

    ASSERT_TRUE(window.applyButton()->isEnabled());
    QTest::mouseClick(window.applyButton(), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(department("1003"), QStringLiteral("Treasury"));
    EXPECT_EQ(department("1023"), QStringLiteral("IT"));
    // Applying gives exactly one message, with the same counts as the summary.
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_EQ(notifier.informed.front(), QStringLiteral("The feed was applied: 1 added, 1 changed, 1 leavers."));
}

TEST_F(HrFeedWindowTest, AFeedCutShortIsRefusedWithApplyOff)
{
    HrFeedWindow window(*context);
    window.show();
    loadAndMap(window, writeFeed(10));
    // 11 = 1003's department change plus ten leavers. No row is added, because 1023 is written
    // only into the full feed.
    EXPECT_EQ(window.planList()->topLevelItemCount(), 11); // 1003 changed, 10 leavers
    // 10 of 20 is 50 %, which is over the 5 % limit, so the whole plan is refused.
    EXPECT_TRUE(window.summaryLabel()->text().contains(QStringLiteral(
        "The feed would make 10 of 20 card-holders leavers (over 5 %): nothing changed. Check the export, or run with --max-leavers.")));
    EXPECT_FALSE(window.applyButton()->isEnabled());
    // A changed setting drops the plan shown.
    window.maxLeaversBox()->setValue(60);
    EXPECT_EQ(window.planList()->topLevelItemCount(), 0);
    // Under the new limit of 60, 50 % passes, so the new plan is allowed and Apply turns on.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlan")), Qt::LeftButton);
    EXPECT_TRUE(window.applyButton()->isEnabled());
}

TEST_F(HrFeedWindowTest, ReturnInThePathBoxLoadsTheFile)
{
    HrFeedWindow window(*context);
    // asked records whether the chooser ran at all.
    bool asked = false;
    window.setFileChooser([&](QWidget *) {
        asked = true;
        return QString();
    });
    window.show();
    window.pathBox()->setText(writeFeed());
    QTest::keyClick(window.pathBox(), Qt::Key_Return);
    // Return loads the typed path itself; the chooser is never asked.
    EXPECT_FALSE(asked);
    // Return in the box must not close the window as if a default button had been pressed.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.mappingList()->rowCount(), 4);
}

TEST_F(HrFeedWindowTest, AFileThatIsNotCsvIsToldAndNothingListed)
{
    const QString path = site.root() + QStringLiteral("/photo.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sixteen binary bytes that do not read as CSV text, written under a .csv name.
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    file.close();
    HrFeedWindow window(*context);
    window.pathBox()->setText(path);
    // load is called directly, with the window neither shown nor Browse clicked.
    window.load();
    EXPECT_EQ(window.mappingList()->rowCount(), 0);
    ASSERT_EQ(notifier.informed.size(), 1);
    // The message names the file, the row and the column where reading failed.
    EXPECT_TRUE(notifier.informed.front().startsWith(QStringLiteral("photo.csv, row 1, column 1"))) << notifier.informed.front().toStdString();
    window.showPlan();
    // Asking for a plan with nothing loaded gives a second message instead of listing anything.
    EXPECT_EQ(notifier.informed.size(), 2);
}

} // namespace
