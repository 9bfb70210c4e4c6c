// Unit registry operations and unit settings against simulated units: what
// each button sends, in which order, and what FP.log records.

#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/unitadministration.h"
#include "biometrics/fpmanager/unitsettings.h"
#include "biometrics/fpunit/fplog.h"
#include "fpmanagertestsupport.h"

#include <gtest/gtest.h>

namespace qorid::fpmanager {
namespace {

using test::requestsOf;

// Fixture for each registry and settings case: one started unit per test, plus activity, registry,
// administration and settings objects built over the same site, so what one of them records the
// others read.
class UnitOperationsTest : public ::testing::Test, protected test::FingerprintSite {
protected:
    void SetUp() override
    {
        // A site that failed to build stops here with its own error text, before any unit is
        // started.
        ASSERT_TRUE(ok()) << error().toStdString();
        unit = test::startUnit();
        // Each test talks to this one unit; without it there is nothing to send to, so the test
        // ends at once.
        ASSERT_TRUE(unit);
    }
    QString address() const { return unit->address().toString(); }
    // Opens FP.log afresh on each call, at the path fpunit::fpLogPath derives from the site
    // settings, so each check sees everything written up to that moment.
    IniFile fpLog() const { return IniFile(fpunit::fpLogPath(site.settings()).value()); }
    // Reduces each recorded request to its command word: "(ID,setomjd,2)" splits on commas into
    // "(ID", "setomjd" and "2)", and the second piece has no ')' so it stays "setomjd";
    // "(ID,kqdelall)" gives "kqdelall)" and then "kqdelall". A request with no comma gives an
    // empty word.
    QByteArrayList words() const
    {
        QByteArrayList list;
        for (const QByteArray &request : unit->requests())
            list << request.split(',').value(1).split(')').front();
        return list;
    }

    std::unique_ptr<sim::FpUnitSimulator> unit;
    // Members are built in the order declared, so activity and registry exist before
    // administration and settings take references to them; reordering these lines would hand those
    // two objects that are not yet built.
    UnitActivity activity{site.settings(), notifier};
    UnitRegistry registry{system()};
    UnitAdministration administration{activity, registry};
    UnitSettings settings{activity};
    QuietProgress progress;
    // Fed to setClock and to the settings calls so FP.log sections and date requests are
    // predictable: it becomes the section "15/03/2024 10:20:30" and the date request "24,03,15".
    const QDateTime fixedMoment{QDate(2024, 3, 15), QTime(10, 20, 30)};
};

TEST_F(UnitOperationsTest, AnAnsweringUnitIsAddedOnlineWithSleepOff)
{
    administration.setClock([this] { return fixedMoment; });
    // Here the unit gets 20001, as nextUnitNumber(0) gives. Because the unit answers, it is put in
    // real-time mode ("anviz,B") and then its sleep clock is set to 0, each over a connection of
    // its own.
    const int number = administration.addUnit({address(), QStringLiteral("5010"), QStringLiteral("Gate")}).value();
    EXPECT_EQ(number, 20001);
    EXPECT_EQ(registry.unit(number).value().state, UnitState::Online);
    EXPECT_EQ(unit->requests(), (QByteArrayList{"(ID,anviz,B)", "(ID,setsleepclock,0)"}));
    EXPECT_EQ(unit->connectionCount(), 2); // a connection of its own for each
    EXPECT_TRUE(unit->state().realTimeMode);
    EXPECT_EQ(fpLog().readString(QStringLiteral("15/03/2024 10:20:30"), QStringLiteral("Message0")),
              QStringLiteral("Added Clock Gate IP Address: ") + address());
}

TEST_F(UnitOperationsTest, AUnitThatRefusesRealTimeModeStaysOfflineAndIsStillLogged)
{
    administration.setClock([this] { return fixedMoment; });
    // Only the real-time command fails: the log entry is still made, the operator sees error 05,
    // and the unit is registered as Offline rather than refused.
    unit->behaviour().failingCommands = {QStringLiteral("anviz")};
    const int number = administration.addUnit({address(), QStringLiteral("5010"), QStringLiteral("Gate")}).value();
    EXPECT_EQ(registry.unit(number).value().state, UnitState::Offline);
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Error 05 - Real Time Setting")});
    EXPECT_TRUE(fpLog().valueExists(QStringLiteral("15/03/2024 10:20:30"), QStringLiteral("Message0")));

    unit->close(); // and one that is not there at all
    // A closed unit still gets a number and a registry row, again Offline, since addUnit's value()
    // is read here without a failure.
    const int unreachable = administration.addUnit({address(), QStringLiteral("5010"), QStringLiteral("Gone")}).value();
    EXPECT_EQ(registry.unit(unreachable).value().state, UnitState::Offline);
}

TEST_F(UnitOperationsTest, EditAndDeleteAreLoggedAndSendNothing)
{
    // Edit and delete change only the database and FP.log; the unit never hears of them, as the
    // empty request list at the end shows.
    administration.setClock([this] { return fixedMoment; });
    addUnit(20001, QStringLiteral("10.0.0.1"), QStringLiteral("False"), QStringLiteral("Gate"));
    const FingerprintUnit before = registry.unit(20001).value();
    ASSERT_TRUE(administration.editUnit(before, {QStringLiteral("10.0.0.2"), QStringLiteral("5011"), QStringLiteral("Yard")}).ok());
    const FingerprintUnit after = registry.unit(20001).value();
    EXPECT_EQ(after.address, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(after.port, QStringLiteral("5011"));
    EXPECT_EQ(fpLog().readString(QStringLiteral("15/03/2024 10:20:30"), QStringLiteral("Message0")),
              QStringLiteral("Changed Clock Name Gate -> Yard IP Address: 10.0.0.1 -> 10.0.0.2"));
    // An access row for the unit, so the count below shows that deleteUnit removes access along
    // with the unit.
    grant(20001, QStringLiteral("1"), QStringLiteral("Time & Access"));
    ASSERT_TRUE(administration.deleteUnit(after).ok());
    // The edit and the delete fall in the same fixed second, and Message0 of that section then
    // holds the delete's text.
    EXPECT_EQ(fpLog().readString(QStringLiteral("15/03/2024 10:20:30"), QStringLiteral("Message0")),
              QStringLiteral("Deleted Clock Name: Yard IP Address: 10.0.0.2"));
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec")), 0); // the access rows go with it
    EXPECT_TRUE(unit->requests().isEmpty());
}

TEST_F(UnitOperationsTest, AUnitAddedAfterADeletionHoldsNoInheritedAccess)
{
    addCardHolder(QStringLiteral("1007"));
    addCardHolder(QStringLiteral("1017"), QStringLiteral("Bea"));
    addUnit(20001, QStringLiteral("10.0.0.1"), QStringLiteral("False"), QStringLiteral("Main Gate"));
    addUnit(20002, QStringLiteral("10.0.0.2"), QStringLiteral("False"), QStringLiteral("Laboratory"));
    grant(20002, QStringLiteral("1007"), QStringLiteral("Access Only"));
    grant(20002, QStringLiteral("1017"), QStringLiteral("Access Only"));
    grant(20001, QStringLiteral("1007"), QStringLiteral("Time & Access"));
    // A pending row in fpAnzSecTemp as well, so both access tables are checked for leftovers of
    // 20002.
    run(system(),
        SqlQuery(QStringLiteral("insert into fpAnzSecTemp (Clockid, staffno, aSecurity) values (?, ?, ?)"),
                 {20002, QStringLiteral("1017"), QStringLiteral("Access Only")}));

    // Deleting 20002 must clear its rows from both tables and leave 20001's grant to 1007
    // untouched.
    ASSERT_TRUE(administration.deleteUnit(registry.unit(20002).value()).ok());
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec where Clockid = 20002")), 0);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSecTemp where Clockid = 20002")), 0);
    EXPECT_EQ(accessOf(20001, QStringLiteral("1007")), QStringLiteral("Time & Access")); // another unit's rows stay

    // The simulated unit answers, so the new unit comes online at once with
    // the deleted unit's number.
    const int carPark = administration.addUnit({address(), QStringLiteral("5010"), QStringLiteral("Car Park")}).value();
    // With 20001 the highest number left, the next number is 20002 again; any access row left
    // under that number would show on the new unit, which the grid check below rules out.
    ASSERT_EQ(carPark, 20002);
    StaffGrid grid;
    // The grid is loaded with the registry's current units; column 1 follows unit order, which the
    // next assertion ties to the new unit.
    ASSERT_TRUE(StaffFingerprints(system(), cardHolders(), controller(), notifier).load(grid, {}, registry.units().value()).ok());
    ASSERT_EQ(grid.units.size(), 2u);
    ASSERT_EQ(grid.units.at(1).clockId, carPark);
    // Every card-holder, including 1007 and 1017 who held access at the deleted unit, must start
    // with kNoAccess at the new one.
    for (const StaffRow &row : grid.rows)
        EXPECT_EQ(row.access.at(1), kNoAccess) << row.staffNumber.toStdString();
    EXPECT_EQ(accessOf(carPark, QStringLiteral("1007")), kNoAccess);
}

TEST_F(UnitOperationsTest, NetworkSettingsGoInOrderAndTheAddressLast)
{
    administration.setClock([this] { return fixedMoment; });
    // The unit is registered at its real address so every step of the change reaches it.
    addUnit(20001, address());
    NetworkChange change{address(), QStringLiteral("10.0.0.7"), QStringLiteral("255.255.0.0"), QStringLiteral("10.0.0.254"),
                         QStringLiteral("00.0B.3C.AA.BB.CC")};
    EXPECT_EQ(administration.changeNetworkSettings(20001, change), NetworkChangeResult::AddressChanged);
    EXPECT_EQ(
        unit->requests(),
        (QByteArrayList{"(ID,setlangw,10,0,0,254)", "(ID,setlanmac,00,0B,3C,AA,BB,CC)", "(ID,setlanmask,255,255,0,0)", "( ID,setlanip,10,0,0,7)"}));
    EXPECT_EQ(registry.unit(20001).value().address, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Successfully set new IP address")});
    const QString second = QStringLiteral("15/03/2024 10:20:30");
    EXPECT_EQ(fpLog().readString(second, QStringLiteral("Message0")),
              QStringLiteral("Changed Network setting  IP Address: ") + address() + QStringLiteral(" -> 10.0.0.7"));
    // Gateway and MAC address in the same second: only the MAC event stays.
    EXPECT_EQ(fpLog().readString(second, QStringLiteral("Message1")), QStringLiteral("Changed MacAddress  New MacAddress: 00.0B.3C.AA.BB.CC"));
    EXPECT_EQ(fpLog().readString(second, QStringLiteral("Message2")), QStringLiteral("Changed Network setting  New Subway: 255.255.0.0"));
}

TEST_F(UnitOperationsTest, OnlyTheGatewayKeepsTheAddressAndSaysNothing)
{
    addUnit(20001, address());
    // The new address equals the old one and mask and MAC are absent, so just the gateway goes out
    // and the result is AddressKept with no message.
    NetworkChange change{address(), address(), std::nullopt, QStringLiteral("10.0.0.254"), std::nullopt};
    EXPECT_EQ(administration.changeNetworkSettings(20001, change), NetworkChangeResult::AddressKept);
    EXPECT_EQ(unit->requests(), QByteArrayList{"(ID,setlangw,10,0,0,254)"});
    EXPECT_TRUE(notifier.informed.isEmpty());
}

TEST_F(UnitOperationsTest, AFailedStepEndsTheNetworkChangeAndShowsTheDetails)
{
    addUnit(20001, address());
    int detailsShown = 0;
    QObject::connect(&activity, &UnitActivity::detailsWanted, [&] { ++detailsShown; });
    // The MAC step fails, so the mask and address are never sent, details are asked for once
    // through detailsWanted, and the registry keeps the old address. The MAC "1.2" is sent as
    // given, since checkNetworkChange does not check MACs.
    unit->behaviour().failingCommands = {QStringLiteral("setlanmac")};
    NetworkChange change{address(), QStringLiteral("10.0.0.7"), QStringLiteral("255.255.0.0"), QStringLiteral("10.0.0.254"), QStringLiteral("1.2")};
    EXPECT_EQ(administration.changeNetworkSettings(20001, change), NetworkChangeResult::Failed);
    EXPECT_EQ(unit->requests(), (QByteArrayList{"(ID,setlangw,10,0,0,254)", "(ID,setlanmac,1,2)"}));
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Error 31a - Setting MacAddress")});
    EXPECT_EQ(detailsShown, 1);
    EXPECT_EQ(registry.unit(20001).value().address, address());
}

// FP.log records a setting only once the unit has taken it; what the unit
// refused, or never heard, is recorded as a failure with the operator's reason.
TEST_F(UnitOperationsTest, FpLogRecordsOnlyWhatTheUnitTookAndTheFailureAsAFailure)
{
    administration.setClock([this] { return fixedMoment; });
    addUnit(20001, address());
    const QString second = QStringLiteral("15/03/2024 10:20:30");
    // The mask fails after the gateway succeeded: the gateway is logged as Changed, the mask as
    // Failed with the operator's error text, and the section holds no third message.
    unit->behaviour().failingCommands = {QStringLiteral("setlanmask")};
    NetworkChange change{address(), QStringLiteral("10.0.0.7"), QStringLiteral("255.255.0.0"), QStringLiteral("10.0.0.254"), std::nullopt};
    EXPECT_EQ(administration.changeNetworkSettings(20001, change), NetworkChangeResult::Failed);
    EXPECT_EQ(fpLog().readString(second, QStringLiteral("Message1")), QStringLiteral("Changed Network setting  New Gateway: 10.0.0.254"));
    EXPECT_FALSE(fpLog().valueExists(second, QStringLiteral("Message2")));
    EXPECT_EQ(fpLog().readString(second, QStringLiteral("Message0")),
              QStringLiteral("Failed Network setting  New Subway: 255.255.0.0 (Error 30 - Setting SubNet)"));
    EXPECT_EQ(registry.unit(20001).value().address, address());
}

TEST_F(UnitOperationsTest, AnUnreachableUnitsAddressChangeIsLoggedAsAFailure)
{
    administration.setClock([this] { return fixedMoment; });
    const QString gone = address();
    addUnit(20001, gone);
    // With the unit closed the first step cannot connect; the failure text names the unit's
    // address, and nothing may be logged as Changed.
    unit->close();
    NetworkChange change{gone, QStringLiteral("10.0.0.7"), std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(administration.changeNetworkSettings(20001, change), NetworkChangeResult::Failed);
    const QString logged = fpLog().readString(QStringLiteral("15/03/2024 10:20:30"), QStringLiteral("Message0"));
    EXPECT_EQ(logged,
              QStringLiteral("Failed Network setting  IP Address: ") + gone + QStringLiteral(" -> 10.0.0.7 (network problem for unit ") + gone
                  + QStringLiteral(")"));
    EXPECT_FALSE(logged.startsWith(QStringLiteral("Changed")));
    EXPECT_EQ(registry.unit(20001).value().address, gone);
}

TEST_F(UnitOperationsTest, TheNetworkDialogChecksAddressesInOrder)
{
    NetworkChange change{QStringLiteral("10.0.0.1"), QStringLiteral("10.01.0.1"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    EXPECT_EQ(checkNetworkChange(change), QStringLiteral("Invalid IP Address"));
    change.newAddress = QStringLiteral("10.0.0.2");
    EXPECT_EQ(checkNetworkChange(change), QStringLiteral("Invalid Subnet Mask"));
    change.subnetMask.reset();
    EXPECT_EQ(checkNetworkChange(change), QStringLiteral("Invalid Gateway"));
    change.gateway.reset();
    EXPECT_EQ(checkNetworkChange(change), QString()); // the MAC address is not checked
}

TEST_F(UnitOperationsTest, SingleSettingsSendTheirCommand)
{
    // setClock sends the date as two-digit year, month and day, then the time, each as a separate
    // request.
    EXPECT_TRUE(settings.setClock(address(), fixedMoment));
    EXPECT_TRUE(settings.switchSleepOff(address(), fpunit::suffix::kSettingSleepTime));
    EXPECT_TRUE(settings.setPassword(address(), 42));
    EXPECT_TRUE(settings.setMatchQuality(address(), 2));
    EXPECT_TRUE(settings.setLockDelay(address(), 10));
    EXPECT_EQ(unit->requests(),
              (QByteArrayList{"( ID,setdate,24,03,15)", "( ID,settime,10,20,30)", "(ID,setsleepclock,0)", "(ID,setpassword,42)", "(ID,setomjd,2)",
                              "(ID,setlockdelay,10)"}));
    unit->behaviour().failingCommands = {QStringLiteral("setdate")};
    // The record is cleared so the size below counts only the failed attempt: a refused date ends
    // setClock before the time is sent, and the operator is told error 08.
    unit->clearRecords();
    EXPECT_FALSE(settings.setClock(address(), fixedMoment));
    EXPECT_EQ(unit->requests().size(), 1); // no time after a failed date
    EXPECT_EQ(notifier.informed.last(), QStringLiteral("Error 08 Setting Date"));
}

TEST_F(UnitOperationsTest, InitialiseWipesTheUnitWithTheInitialPassword)
{
    unit->loadDemoStaff();
    // Initialise sends, in this order: sleep off, password, lock delay 1, deletion of both record
    // sets, real-time mode, then date and time. With no site setting the password sent is 4630,
    // and the unit takes it.
    settings.initialise(address(), progress, fixedMoment);
    EXPECT_EQ(unit->requests(),
              (QByteArrayList{"(ID,setsleepclock,0)", "(ID,setpassword,4630)", "(ID,setlockdelay,1)", "(ID,kqdelall)", "(ID,ygdelall)",
                              "(ID,anviz,B)", "( ID,setdate,24,03,15)", "( ID,settime,10,20,30)"}));
    EXPECT_TRUE(unit->staff().isEmpty());
    EXPECT_EQ(unit->state().password, 4630);

    // The password is a setting of the site.
    ASSERT_TRUE(site.settings().qoridIni().writeInteger(fpunit::kTimingsSection, kInitialPasswordKey, 1234).ok());
    unit->clearRecords();
    // A failing lock delay stops initialise there: nothing after it is sent, and the operator sees
    // error 22.
    unit->behaviour().failingCommands = {QStringLiteral("setlockdelay")};
    settings.initialise(address(), progress, fixedMoment);
    EXPECT_EQ(unit->requests(), (QByteArrayList{"(ID,setsleepclock,0)", "(ID,setpassword,1234)", "(ID,setlockdelay,1)"}));
    EXPECT_EQ(notifier.informed.last(), QStringLiteral("Error 22 - Setting lock delay"));
}

TEST_F(UnitOperationsTest, TheReportReadsEverythingTheUnitAnswers)
{
    unit->loadDemoStaff();
    // readReport asks for network info, lock delay, system info, firmware and staff data, in that
    // order, and turns each reply into report lines.
    const QStringList report = settings.readReport(address(), progress).value();
    EXPECT_EQ(words(), (QByteArrayList{"syslan", "getlockdelay", "sysinfo", "software", "ygdata"}));
    EXPECT_TRUE(report.contains(QStringLiteral("IP address: 192.168.0.219")));
    EXPECT_TRUE(report.contains(QStringLiteral("Lock Open time: 3")));
    EXPECT_TRUE(report.contains(QStringLiteral("Serial Number: SIM0001")));
    EXPECT_TRUE(report.contains(QStringLiteral("FirmWare Version: V2.08")));
    EXPECT_TRUE(report.contains(QStringLiteral("Staff Records: 5")));
    EXPECT_TRUE(report.contains(QStringLiteral("ID No :0003 access barred")));

    // A part the unit does not answer is reported and left out.
    unit->behaviour().failingCommands = {QStringLiteral("sysinfo")};
    // A refused sysinfo and a firmware reply with no version field each drop their own lines,
    // while the later staff part is still read; the last message names the system info failure.
    unit->behaviour().cannedReplies.insert(QStringLiteral("software"), "(software)\r\n");
    const QStringList shorter = settings.readReport(address(), progress).value();
    EXPECT_FALSE(shorter.contains(QStringLiteral("Serial Number: SIM0001")));
    EXPECT_FALSE(shorter.join(QLatin1Char('\n')).contains(QStringLiteral("FirmWare")));
    EXPECT_TRUE(shorter.contains(QStringLiteral("Staff Records: 5")));
    EXPECT_EQ(notifier.informed.last(), QStringLiteral("Error unable to get sys info"));

    // With the unit gone, the whole report has no value rather than an empty list.
    unit->close();
    EXPECT_FALSE(settings.readReport(address(), progress).has_value());
}

} // namespace
} // namespace qorid::fpmanager
