// The "Issue Preferences" dialog driven on the offscreen platform.

#include "platform/inifile.h"
#include "printing/ui/issuepreferencesdialog.h"

#include "support/recordingnotifier.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Builds the same temporary settings folder as the issue number tests; today is passed to the
// dialog so its date pickers have a fixed default.
class IssuePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_TRUE(IniFile(dir.path() + QStringLiteral("/QorID.Ini"))
                        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), dir.path() + QStringLiteral("/system"))
                        .ok());
    }

    Settings settings() const { return Settings(dir.path()); }
    IniFile issueFile() const { return settings().globalFile(kIssueSettingsFile); }

    QTemporaryDir dir;
    RecordingNotifier notifier;
    const QDate today{2024, 3, 15};
};

// A template with no saved settings opens with the defaults readIssueSettings gives: dd/mm/yyyy
// formats, 12 Months, issue number 0, dated today and expiring after the period, both date pickers
// on today.
TEST_F(IssuePreferencesTest, OpensWithTheDefaultsOfANewTemplate)
{
    IssuePreferencesDialog dialog(settings(), notifier, QStringLiteral("Main"), today);
    EXPECT_EQ(dialog.windowTitle(), "Issue Preferences");
    EXPECT_EQ(dialog.edtIssueFormat()->text(), "dd/mm/yyyy");
    EXPECT_EQ(dialog.edtExpireFormat()->text(), "dd/mm/yyyy");
    EXPECT_EQ(dialog.spnExpires()->value(), 12);
    EXPECT_EQ(dialog.cboUnits()->currentText(), "Months");
    EXPECT_EQ(dialog.spnIssueNo()->value(), 0);
    EXPECT_TRUE(dialog.rbIssueToday()->isChecked());
    EXPECT_FALSE(dialog.rbIssueDated()->isChecked());
    EXPECT_TRUE(dialog.rbExpireAfter()->isChecked());
    EXPECT_FALSE(dialog.rbExpireOn()->isChecked());
    EXPECT_EQ(dialog.dtpExpire()->date(), today);
    EXPECT_EQ(dialog.dtpIssue()->date(), today);
}

// The inner scope destroys the first dialog before the file is checked. "Days" is stored as Type
// "0", "expire on" as ExpireType "0" and "issue today" as IssueType "1"; issuedate is still
// written with today's date even though it is unused.
TEST_F(IssuePreferencesTest, OkWritesEveryKeyAndTheDialogShowsThemNextTime)
{
    {
        IssuePreferencesDialog dialog(settings(), notifier, QStringLiteral("Main"), today);
        dialog.show();
        dialog.edtExpireFormat()->setText(QStringLiteral("mmmm yyyy"));
        dialog.spnExpires()->setValue(30);
        dialog.cboUnits()->setCurrentText(QStringLiteral("Days"));
        dialog.spnIssueNo()->setValue(41);
        dialog.rbExpireOn()->setChecked(true);
        dialog.dtpExpire()->setDate(QDate(2026, 12, 31));
        dialog.cmdOK()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(issueFile().keyNames(QStringLiteral("Main")),
              (QStringList{"Issueformat", "Expireformat", "expires", "IssueNo", "Type", "IssueType", "ExpireType", "expiredate", "issuedate"}));
    EXPECT_EQ(issueFile().readString("Main", "Type"), "0");
    EXPECT_EQ(issueFile().readString("Main", "ExpireType"), "0");
    EXPECT_EQ(issueFile().readString("Main", "IssueType"), "1");
    EXPECT_EQ(issueFile().readString("Main", "expiredate"), "31/12/2026");
    EXPECT_EQ(issueFile().readString("Main", "issuedate"), "15/03/2024");
    // The spin box holds the stored IssueNo, so 41 makes the next number shown 42.
    EXPECT_EQ(IssueNumbers(settings(), QStringLiteral("Main")).nextIssueNumber(), "42");

    IssuePreferencesDialog again(settings(), notifier, QStringLiteral("Main"), today);
    EXPECT_EQ(again.edtExpireFormat()->text(), "mmmm yyyy");
    EXPECT_EQ(again.spnExpires()->value(), 30);
    EXPECT_EQ(again.cboUnits()->currentText(), "Days");
    EXPECT_EQ(again.spnIssueNo()->value(), 41);
    EXPECT_TRUE(again.rbExpireOn()->isChecked());
    EXPECT_TRUE(again.rbIssueToday()->isChecked());
    EXPECT_EQ(again.dtpExpire()->date(), QDate(2026, 12, 31));
}

// After Cancel the issue file was never created, so no key was written.
TEST_F(IssuePreferencesTest, CancelWritesNothing)
{
    IssuePreferencesDialog dialog(settings(), notifier, QStringLiteral("Main"), today);
    dialog.show();
    dialog.spnIssueNo()->setValue(5);
    dialog.cmdCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(issueFile().exists());
}

} // namespace
