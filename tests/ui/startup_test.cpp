// The desktop program's start: the log-in dialogue, the main window's
// rights and close question, and qorid itself started with a wrong password.

#include "app/mainwindow.h"
#include "frame/appcontext.h"
#include "frame/ui/logindialog.h"
#include "frame/ui/usermaintenancedialog.h"
#include "frame/usermaintenance.h"
#include "support/loggedinsite.h"
#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// A file that is missing or cannot be opened gives an empty array, so the before and after
// comparison still works.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds the dialog's button box and returns its Ok button. The tests click it as an operator
// would, instead of calling accept().
QPushButton *okButton(QDialog &dialog) { return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok); }

// A refused attempt clears the password, disables Ok and keeps the dialog open. Ok comes back
// after a pause, and then the right password is accepted.
TEST(LoginDialog, RefusesThenAcceptsAndSlowsDownBetweenAttempts)
{
    TestSite site;
    ASSERT_TRUE(site.ok());
    const Settings settings = site.settings();
    LoginDialog dialog(settings);
    dialog.show();
    dialog.userEdit()->setText(kTestAdmin);
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    okButton(dialog)->click();
    EXPECT_EQ(dialog.problemLabel()->text(), kLoginRefused);
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    // qWaitFor keeps processing events while it polls, for up to 3000 ms, so the pause between
    // attempts must end within that time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return okButton(dialog)->isEnabled(); }, 3000));

    dialog.passwordEdit()->setText(kTestPassword);
    okButton(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.user().has_value());
    EXPECT_EQ(dialog.user()->code, kTestAdmin);
}

TEST(LoginDialog, UnreachableUsersDatabaseEndsTheDialogueWithTheProblem)
{
    // Settings over an empty temporary directory have no users database, so the password cannot be
    // checked at all.
    QTemporaryDir empty;
    const Settings settings(empty.path());
    LoginDialog dialog(settings);
    dialog.show();
    dialog.userEdit()->setText(kTestAdmin);
    dialog.passwordEdit()->setText(kTestPassword);
    okButton(dialog)->click();
    // An unreachable database rejects the dialog with a failure text, unlike a wrong password,
    // which keeps the dialog open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.failure().isEmpty());
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()); }

    // Uses EXPECT, because gtest's ASSERT macros only work in void functions. When the log-in
    // fails, this returns nullptr.
    std::unique_ptr<AppContext> contextFor(const QString &code, const QString &password)
    {
        auto context = logIn(site, notifier, code, password);
        EXPECT_TRUE(context.ok()) << context.error().toStdString();
        // Moves the context out of the Result instead of copying it.
        return context ? std::move(context).value() : nullptr;
    }

    TestSite site;
    RecordingNotifier notifier;
};

TEST_F(MainWindowTest, AnsweringNoToTheExitQuestionKeepsItRunningAndWritesNothing)
{
    auto context = contextFor(kTestAdmin, kTestPassword);
    MainWindow window(*context);
    window.show();
    // The settings file's bytes are captured before the question, so the test can show that
    // answering No writes nothing.
    const QByteArray settingsBefore = fileBytes(site.settings().qoridIni().resolvedPath());
    // answer is the reply the recording notifier gives to the next question; asked collects the
    // text of each question.
    notifier.answer = false;
    window.menuAction(QStringLiteral("E&xit"))->trigger();
    EXPECT_EQ(notifier.asked, QStringList{QStringLiteral("Are sure you wish to exit QorID?")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(fileBytes(site.settings().qoridIni().resolvedPath()), settingsBefore);

    notifier.answer = true;
    // The second exit, through the side button, is answered Yes and closes the window.
    window.sideButton(QStringLiteral("Exit"))->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, AdministratorEntriesFollowTheUsersTable)
{
    auto adminContext = contextFor(kTestAdmin, kTestPassword);
    // The administrator adds a user CLERK with no administrator flag and security code C1. The two
    // log-ins below depend on this row.
    ASSERT_TRUE(UserMaintenance(adminContext->global().connection(ConnectionId::CentralGlobalID), adminContext->user())
                    .addUser({QStringLiteral("CLERK"), false, QStringLiteral("C1"), {}, {}, {}}, QStringLiteral("pw"))
                    .ok());

    MainWindow adminWindow(*adminContext);
    EXPECT_TRUE(adminContext->user().administrator);
    EXPECT_EQ(adminContext->user().securityCode, QStringLiteral("ADMIN"));
    // Only a menu action whose visibility follows the administrator flag is checked here.
    EXPECT_TRUE(adminWindow.menuAction(QStringLiteral("&Field selection"))->isVisible());

    auto clerkContext = contextFor(QStringLiteral("CLERK"), QStringLiteral("pw"));
    MainWindow clerkWindow(*clerkContext);
    EXPECT_FALSE(clerkContext->user().administrator);
    EXPECT_EQ(clerkContext->user().securityCode, QStringLiteral("C1"));
    EXPECT_FALSE(clerkWindow.menuAction(QStringLiteral("Access Security"))->isVisible());
    EXPECT_FALSE(clerkWindow.menuAction(QStringLiteral("&Field selection"))->isVisible());
    // For a non-administrator, opening user maintenance only informs the user and opens nothing.
    clerkWindow.openUserMaintenance();
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Administrator is required for this option!")});
}

TEST_F(MainWindowTest, UserMaintenanceDialogAddsAndProtectsUsers)
{
    auto context = contextFor(kTestAdmin, kTestPassword);
    UserMaintenance users(context->global().connection(ConnectionId::CentralGlobalID), context->user());
    // The list given to the dialog fills the view-field box; "Department" is chosen from it below.
    UserMaintenanceDialog dialog(users, notifier, {QStringLiteral("Department")});
    ASSERT_TRUE(dialog.reload());
    // A new site holds only the test administrator.
    EXPECT_EQ(dialog.userTable()->rowCount(), 1);

    dialog.newButton()->click();
    dialog.codeEdit()->setText(QStringLiteral("CLERK"));
    dialog.securityCodeEdit()->setText(QStringLiteral("C1"));
    dialog.viewFieldBox()->setCurrentText(QStringLiteral("Department"));
    dialog.viewValueEdit()->setText(QStringLiteral("Sales"));
    dialog.passwordEdit()->setText(QStringLiteral("pw"));
    dialog.saveButton()->click();
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.userTable()->rowCount(), 2);
    // Logging in again through checkLogin proves the saved password is usable, not just shown in
    // the table.
    EXPECT_TRUE(checkLogin(site.settings(), QStringLiteral("CLERK"), QStringLiteral("pw")).ok());

    // The administrator cannot be deleted while the only one.
    dialog.userTable()->selectRow(0);
    ASSERT_EQ(dialog.codeEdit()->text(), kTestAdmin);
    dialog.deleteButton()->click();
    // Exactly one message is expected: the refusal to delete.
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed[0].contains(QStringLiteral("last administrator")));
    EXPECT_EQ(dialog.userTable()->rowCount(), 2);
}

TEST(QoridProgram, WrongPasswordEndsWithoutAWindow)
{
    TestSite site;
    ASSERT_TRUE(site.ok());
    QFile wrong(site.root() + QStringLiteral("/wrong.pw"));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    // The file holds the wrong password, followed by a newline as a text file would have.
    wrong.write("not it\n");
    wrong.close();
    QProcess qorid;
    // The program under test is found through the QORID_BIN_DIR environment variable.
    qorid.start(qEnvironmentVariable("QORID_BIN_DIR") + QStringLiteral("/app/qorid"),
                {QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--password-file"),
                 wrong.fileName()});
    // The 30 second limit turns a program that waits for input into a test failure instead of a
    // hang.
    ASSERT_TRUE(qorid.waitForFinished(30000));
    EXPECT_EQ(qorid.exitCode(), 1);
    // The same refusal text the dialog shows must appear on standard error.
    EXPECT_TRUE(qorid.readAllStandardError().contains(kLoginRefused.toUtf8()));
    // Nothing was written for the sibling products either.
    EXPECT_FALSE(site.settings().qorCentIni().valueExists(QStringLiteral("User"), QStringLiteral("UserName")));
}

} // namespace
