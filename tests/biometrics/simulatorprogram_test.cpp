// The simulator as a program: started on a loopback address with a staff
// file, driven by the real link.

#include "biometrics/fpunit/unitlink.h"
#include "fpunittestsupport.h"
#include "support/recordingnotifier.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qorid::fpunit {
namespace {

// The simulator runs as a separate process on a loopback address at host 150 or above, serving a
// staff file, while the real UnitLink reads the staff list from it.
TEST(SimulatorProgram, ServesTheStaffListFromItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The link reads its waits from this settings folder, so a hung reply fails within seconds.
    test::writeLinkTimings(dir.path(), test::quickTimings());
    QFile staff(dir.filePath(QStringLiteral("staff.txt")));
    ASSERT_TRUE(staff.open(QIODevice::WriteOnly));
    // The file holds a comment line and a blank line. The reply below lists only the two records,
    // and their access 1 and 0 are sent as 01 and 00.
    staff.write("# ID,Name,PIN,Access\n0007,Bond,0070,1\n\n0100,Moneypenny,1234,0\n");
    staff.close();

    // The address is checked free just before use, but another process could still take it before
    // the simulator binds.
    const QString address = test::unusedLoopbackAddress(150);
    ASSERT_FALSE(address.isEmpty());
    QProcess simulator;
    const QString toolsDir = qEnvironmentVariable("QORID_TOOLS_DIR");
    // QORID_TOOLS_DIR, when set, overrides the program path fixed at build time.
    const QString program = toolsDir.isEmpty() ? QStringLiteral(QORID_FPUNIT_SIM_PROGRAM) : toolsDir + QStringLiteral("/fpunit-sim/qorid-fpunit-sim");
    simulator.start(program, {QStringLiteral("--address"), address, QStringLiteral("--staff-file"), staff.fileName()});
    ASSERT_TRUE(simulator.waitForStarted(10000)) << simulator.errorString().toStdString();
    // Waiting for the first output line ensures the simulator is listening before the link tries
    // to connect. That line must name the address and port 5010.
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    EXPECT_EQ(simulator.readLine().trimmed(), ("listening on " + address + ":5010").toLatin1());

    test::RecordingNotifier notifier;
    UnitLink link(Settings(dir.path()), notifier);
    ASSERT_TRUE(link.openConnection(address));
    EXPECT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::Successful);
    EXPECT_EQ(link.replyText(),
              QStringLiteral("(cmd,ygdata,ok,2)\r\n(ygdata,0007,Bond,0070,01)\r\n"
                             "(ygdata,0100,Moneypenny,1234,00)\r\n(cmd,ygdataend,ok)\r\n"));
    link.closeConnection();

    // The simulator is stopped and waited for so it does not outlive the test.
    simulator.terminate();
    simulator.waitForFinished(5000);
}

} // namespace
} // namespace qorid::fpunit
