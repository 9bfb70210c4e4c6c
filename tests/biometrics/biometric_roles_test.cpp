// The fingerprint windows and their logic for roles with and without the
// right to manage biometric units: the windows offer no command that changes
// a unit, a fingerprint or a card to a role without it (a Viewer), and the
// logic refuses such a command whoever calls it, naming the role and the
// right, changing nothing and writing the refusal to the audit file.

#include "biometrics/cardwriter/cardwriterlink.h"
#include "biometrics/cardwriter/proxcommands.h"
#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/fpmanager/fingerprinttransfer.h"
#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/unitadministration.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/fpmanager/unitsettings.h"
#include "biometrics/terminals/terminalregister.h"
#include "biometrics/ui/biometricunitswindow.h"
#include "biometrics/ui/cardwriterwindow.h"
#include "biometrics/ui/employeefingerprintswindow.h"
#include "biometrics/ui/fingerprintmanagerwindow.h"
#include "cardwriter-sim/cardwritersimulator.h"
#include "cardwritertestsupport.h"
#include "fpmanagertestsupport.h"
#include "frame/auditlog.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qorid {
namespace {

using Mode = FingerprintManagerWindow::Mode;

// Each test starts with one simulated fingerprint unit registered as clock 20001, named Gate, and
// one card holder, 1001.
class BiometricRolesTest : public ::testing::Test, protected test::FingerprintSite {
protected:
    void SetUp() override
    {
        // Setup failures stop the test here, printing the site's error.
        ASSERT_TRUE(ok()) << error().toStdString();
        unit = test::startUnit();
        ASSERT_TRUE(unit);
        // Gate is the only registered unit, so the refusal test expects units() to stay 1 until an
        // allowed user deletes it.
        addUnit(20001, unit->address().toString(), QStringLiteral("False"), QStringLiteral("Gate"));
        addCardHolder(QStringLiteral("1001"));
    }

    // A new user of `role`, logged in.
    AppContext &userOf(const QString &role)
    {
        UserRecord user;
        // Codes come from the number of users made so far, so the first call gives U1 and the
        // second U2.
        user.code = QStringLiteral("U") + QString::number(m_contexts.size() + 1);
        user.role = role;
        // EXPECT, not ASSERT, because gtest's ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(UserMaintenance(connection(ConnectionId::CentralGlobalID), context->user()).addUser(user, QStringLiteral("pw")).ok());
        auto loggedIn = test::logIn(site, m_notifier, user.code, QStringLiteral("pw"));
        EXPECT_TRUE(loggedIn.ok()) << loggedIn.error().toStdString();
        // The fixture keeps every context, so the returned reference stays valid for the whole
        // test; the vector holds unique_ptrs, so its growth never moves a context.
        m_contexts.push_back(std::move(loggedIn).value());
        return *m_contexts.back();
    }

    // Reads the registry afresh on each call; value() assumes the read succeeded.
    int units() const { return int(fpmanager::UnitRegistry(system()).units().value().size()); }

    std::unique_ptr<sim::FpUnitSimulator> unit;
    // Records what the logic tells the operator; the refusal test counts its messages.
    test::RecordingNotifier m_notifier;

private:
    std::vector<std::unique_ptr<AppContext>> m_contexts;
};

bool shown(const QWidget &window, const char *name)
{
    // A missing command fails the test and counts as hidden, so a renamed widget cannot pass
    // unnoticed.
    const auto *command = window.findChild<QWidget *>(QString::fromLatin1(name));
    EXPECT_NE(command, nullptr) << name;
    return command && command->isVisible();
}

// Each window: the commands that change something, and one that only reads
// or shows (offered to every role).
struct WindowCommands {
    std::vector<const char *> changing;
    // Must be visible whatever the role.
    const char *reading;
};

// Each changing command must be visible exactly when allowed: for a Viewer, allowed is false, so
// cmdAdd must be hidden.
void expectOffered(const QWidget &window, const WindowCommands &commands, bool allowed, const std::string &what)
{
    for (const char *name : commands.changing)
        EXPECT_EQ(shown(window, name), allowed) << what << ": " << name;
    EXPECT_TRUE(shown(window, commands.reading)) << what << ": " << commands.reading;
}

TEST_F(BiometricRolesTest, AViewersFingerprintWindowsOfferNoCommandThatChangesAUnitOrACard)
{
    const WindowCommands unitsPage{{"cmdAdd", "cmdEdit", "cmdDelete", "cmdOnline", "cmdMaster", "cmdNetwork", "cmdSetTime", "cmdInitialise"},
                                   "cmdUnitInfo"};
    const WindowCommands staffPage{{"cmdSendAll", "cmdSendSelected", "cmdSetID", "cmdRemoveFingerprints", "cmdBackup", "cmdRestore", "cmdCompare"},
                                   "cmdShowAll"};
    const WindowCommands terminals{{"cmdAdd", "cmdDelete", "cmdReset", "cmdSetIP", "cmdSetTime", "cmdDownload", "cmdSetInfo"}, "cmdGetInfo"};
    const WindowCommands employees{{"cmdSetBioID", "cmdWriteCard", "cmdRegenerate"}, "cmdPrint"};
    const WindowCommands writer{{"cmdWriteCard", "cmdWriteWiegandCard"}, "cmdReadCard"};

    // The same lists are checked hidden for a Viewer and shown for a badge office user, so a
    // window that hid everything would fail.
    for (const auto &[role, allowed] : {std::pair{kViewerRole, false}, std::pair{kBadgeOfficeRole, true}}) {
        AppContext &user = userOf(role);
        const std::string what = role.toStdString();
        {
            // Each window lives in its own block, so it is destroyed before the next one opens.
            FingerprintManagerWindow window(user, Mode::Units);
            window.show();
            // Visibility is checked only once the window is on screen, since a widget is never
            // visible before its window is shown.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            expectOffered(window, unitsPage, allowed, what + " units page");
        }
        {
            FingerprintManagerWindow window(user, Mode::Staff);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            expectOffered(window, staffPage, allowed, what + " staff page");
        }
        {
            BiometricUnitsWindow window(user, defaultTerminalLinkFactory(user.settings()));
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            expectOffered(window, terminals, allowed, what + " terminals");
        }
        {
            EmployeeFingerprintsWindow window(user, SqlQuery(QStringLiteral("select * from master")));
            // The question is always answered with nothing, so no dialog can wait for input during
            // the test.
            window.setTextQuestion([](const QString &, const QString &, const QString &) { return std::optional<QString>(); });
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            expectOffered(window, employees, allowed, what + " employee fingerprints");
        }
        {
            CardWriterWindow window(user);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            expectOffered(window, writer, allowed, what + " card writer");
        }
    }
}

TEST_F(BiometricRolesTest, TheLogicRefusesAViewerWhateverCallsItAndChangesNothing)
{
    AppContext &viewer = userOf(kViewerRole);
    // The refusal names both the role and the right it lacks.
    const QString refusal = QStringLiteral("Your role (Viewer) does not allow managing biometric units.");
    fpmanager::UnitActivity activity(viewer);
    const fpmanager::UnitRegistry registry(system());
    fpmanager::UnitAdministration administration(activity, registry);

    const auto added = administration.addUnit({QStringLiteral("127.0.0.9"), QStringLiteral("5010"), QStringLiteral("Yard")});
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error(), refusal);
    // Still one unit: the refused add changed nothing.
    EXPECT_EQ(units(), 1);
    const fpmanager::FingerprintUnit gate = registry.units().value().front();
    EXPECT_EQ(administration.deleteUnit(gate).error(), refusal);
    EXPECT_EQ(administration.setOnline(gate.clockId, false).error(), refusal);
    EXPECT_EQ(units(), 1);
    // Gate stays active after the refused switch to offline.
    EXPECT_TRUE(registry.units().value().front().isActive());
    fpmanager::StaffGrid staffGrid;
    // The refusal comes back even for an empty grid.
    EXPECT_EQ(fpmanager::StaffFingerprints(viewer).removeFingerprints(staffGrid, 0).error(), refusal);
    const terminals::TerminalRegister terminalRegister(viewer);
    terminals::TerminalDetails terminal;
    terminal.address = QStringLiteral("127.0.0.10");
    EXPECT_EQ(terminalRegister.add(terminal).error(), refusal);
    // The refused terminal was not registered.
    EXPECT_TRUE(terminalRegister.terminals().value().empty());

    // "Prox Card" gives a card number, as printing does: refused before a
    // site code is even asked for.
    struct NoAnswers final : cardwriter::ProxCardQuestions {
        std::optional<QString> askSiteCode() override
        {
            // Reaching this means the role check came after the site-code question.
            ADD_FAILURE() << "asked for the site code";
            return std::nullopt;
        }
        std::optional<QString> chooseCardNumber(const QStringList &) override { return std::nullopt; }
    } questions;
    const auto prox = cardwriter::prepareProxCard(viewer, questions, QStringLiteral("1001"), QStringLiteral("Ann Surname1001"));
    ASSERT_FALSE(prox.ok());
    // Prox cards are refused under the right to print cards, not the right to manage units.
    EXPECT_EQ(prox.error(), QStringLiteral("Your role (Viewer) does not allow printing cards."));

    const std::vector<fpmanager::UnitChoice> chosen{{gate.clockId, gate.name, gate.address}};
    fpmanager::StaffGrid grid;
    fpmanager::FingerprintTransfer transfer(activity, grid);
    fpmanager::QuietProgress progress;
    const auto outcomes = transfer.download(chosen, progress);
    ASSERT_EQ(outcomes.size(), 1u);
    // The download reports its refusal as a problem of the unit's outcome rather than as an error.
    EXPECT_EQ(outcomes.front().problems, QStringList{refusal});
    // setClock can only say false, so the reason reaches the operator through the notifier.
    EXPECT_FALSE(fpmanager::UnitSettings(activity).setClock(gate.address));
    // No refused call opened a connection to the simulator.
    EXPECT_EQ(unit->connectionCount(), 0) << "nothing reached the unit";

    // Each refusal was written to the audit file; those the result cannot
    // carry (the download's outcomes as shown, the unit settings' yes or
    // no) were told to the operator.
    EXPECT_EQ(m_notifier.informed.count(refusal), 2);
    const auto audit = readAuditFile(auditFilePath(site.settings()));
    ASSERT_TRUE(audit.ok()) << audit.error().toStdString();
    qsizetype refusals = 0;
    for (const QString &line : audit->records)
        refusals += line.startsWith(QStringLiteral("RR,")) && line.contains(QStringLiteral(",biometric-units,"));
    // Seven: add unit, delete unit, set online, remove fingerprints, add terminal, download, set
    // clock.
    EXPECT_EQ(refusals, 7);

    // A badge office user's same call goes through.
    AppContext &badge = userOf(kBadgeOfficeRole);
    fpmanager::UnitActivity allowed(badge);
    fpmanager::UnitAdministration badgeAdministration(allowed, registry);
    // The registry is shared, so Gate's deletion shows at once: the count drops from 1 to 0.
    EXPECT_TRUE(badgeAdministration.deleteUnit(gate).ok());
    EXPECT_EQ(units(), 0);
}

} // namespace
} // namespace qorid

namespace qorid {
namespace {

// The card writer's link, as the window uses it: a Viewer's write or typed
// text never reaches the writer (reading a card stays open to them); a badge
// office user's write is answered.
TEST_F(BiometricRolesTest, TheCardWriterWritesOnlyForARoleThatMayPrintCards)
{
    sim::CardWriterSimulator writer;
    ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
    // Writes the answer period the links read from the site settings.
    test::writeAnswerPeriod(site.settings(), test::kQuickPeriodMs);
    const auto command = cardwriter::wiegandWriteCommand(QStringLiteral("1"), QStringLiteral("1234"));
    ASSERT_TRUE(command.ok()) << command.error().toStdString();

    cardwriter::CardWriterLink viewerLink(site.settings());
    // Ties the link's write checks to this user's role.
    viewerLink.checkWritesFor(userOf(kViewerRole));
    ASSERT_TRUE(viewerLink.openPort(writer.portName()).ok());
    const QString refusal = QStringLiteral("Your role (Viewer) does not allow printing cards.");
    EXPECT_EQ(viewerLink.startWrite(*command).error(), refusal);
    EXPECT_EQ(viewerLink.sendText(QByteArrayLiteral("1234")).error(), refusal);
    // write reports the refusal as a port failure that carries the refusal text.
    const cardwriter::ExchangeResult blocked = viewerLink.write(*command);
    EXPECT_EQ(blocked.kind, cardwriter::ExchangeResult::Kind::PortFailed);
    EXPECT_EQ(blocked.error, refusal);
    // Reading stays open to a Viewer; the test waits for the read to finish before counting
    // commands.
    ASSERT_TRUE(viewerLink.startRead().ok());
    ASSERT_TRUE(test::waitUntil([&] { return !viewerLink.isBusy(); }));
    // One command, the read: neither refused write nor the typed text was sent.
    EXPECT_EQ(writer.commands().size(), 1) << "only the read reached the writer";
    viewerLink.closePort();

    // Starts the count afresh, so the check below sees only the badge office write.
    writer.clearRecords();
    cardwriter::CardWriterLink badgeLink(site.settings());
    badgeLink.checkWritesFor(userOf(kBadgeOfficeRole));
    ASSERT_TRUE(badgeLink.openPort(writer.portName()).ok());
    // The allowed write reaches the writer and gets an answer.
    EXPECT_EQ(badgeLink.write(*command).kind, cardwriter::ExchangeResult::Kind::Answered);
    EXPECT_EQ(writer.commands().size(), 1);
}

} // namespace
} // namespace qorid
