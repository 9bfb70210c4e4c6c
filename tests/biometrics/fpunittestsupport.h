#pragma once
// Shared pieces of the fingerprint-unit tests: a settings folder with short
// link waits, so that time-outs cost a fraction of a second.

#include "biometrics/fpunit/unitlink.h"
#include "platform/inifile.h"

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace qorid::test {

// Waits short enough for quick tests, long enough for a loaded machine.
inline fpunit::UnitLinkTimings quickTimings()
{
    fpunit::UnitLinkTimings timings;
    timings.connectWaitMs = 3000;
    timings.commandPauseMs = 10;
    timings.replyWaitMs = 3000;
    timings.replySettleMs = 100;
    return timings;
}

inline void writeLinkTimings(const QString &configDir, const fpunit::UnitLinkTimings &timings)
{
    const IniFile ini(configDir + QStringLiteral("/QorID.Ini"));
    EXPECT_TRUE(ini.writeInteger(fpunit::kTimingsSection, fpunit::kConnectWaitKey, timings.connectWaitMs).ok());
    EXPECT_TRUE(ini.writeInteger(fpunit::kTimingsSection, fpunit::kCommandPauseKey, timings.commandPauseMs).ok());
    EXPECT_TRUE(ini.writeInteger(fpunit::kTimingsSection, fpunit::kReplyWaitKey, timings.replyWaitMs).ok());
    EXPECT_TRUE(ini.writeInteger(fpunit::kTimingsSection, fpunit::kReplySettleKey, timings.replySettleMs).ok());
}

// A loopback address with nothing listening on the unit port just now.
// Simulated units take the lowest free addresses, so tests that need an
// address to stay unused look higher up, where parallel tests do not go.
inline QString unusedLoopbackAddress(int firstHost)
{
    for (int host = firstHost; host <= 254; ++host) {
        QTcpServer probe;
        const QHostAddress address(QStringLiteral("127.0.0.%1").arg(host));
        if (probe.listen(address, fpunit::kUnitPort))
            return address.toString();
    }
    return {};
}

} // namespace qorid::test
