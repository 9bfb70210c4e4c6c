// The fingerprint manager's event file.

#include "biometrics/fpunit/fplog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qorid::fpunit {
namespace {

// The settings folder is a temporary directory. The fingerprint data folder points to its "fpdata"
// subfolder, and the log is read back from FP.log inside it.
class FpLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The folder is written without its trailing separator, as operators do.
        EXPECT_TRUE(settings.qorWorkIni()
                        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), root.path() + QStringLiteral("/fpdata"))
                        .ok());
    }
    // Reading at root/fpdata/FP.log shows that writeFpLog adds the separator missing from the
    // configured folder.
    IniFile log() const { return IniFile(root.path() + QStringLiteral("/fpdata/FP.log")); }

    QTemporaryDir root;
    Settings settings{root.path()};
    // A fixed moment gives a known section name.
    const QDateTime moment{QDate(2026, 3, 15), QTime(9, 5, 7)};
};

// Each second gets a section named "dd/MM/yyyy hh:mm:ss", and each index gets a key
// "Message<index>". A second write to the same key replaces its text but keeps the key's first
// position. One second later starts a new section.
TEST_F(FpLogTest, SameIndexInTheSameSecondKeepsTheLaterText)
{
    ASSERT_TRUE(writeFpLog(settings, QStringLiteral("Changed Network setting  New Gateway: 10.0.0.1"), 1, moment));
    ASSERT_TRUE(writeFpLog(settings, QStringLiteral("Changed MacAddress  New MacAddress: 00.11.22.33.44.55"), 1, moment));
    ASSERT_TRUE(writeFpLog(settings, QStringLiteral("Changed Network setting  IP Address: a -> b"), 0, moment));
    ASSERT_TRUE(writeFpLog(settings, QStringLiteral("Added Clock X IP Address: c"), 0, moment.addSecs(1)));

    const QString section = QStringLiteral("15/03/2026 09:05:07");
    EXPECT_EQ(log().sectionNames(), (QStringList{section, QStringLiteral("15/03/2026 09:05:08")}));
    EXPECT_EQ(log().keyNames(section), (QStringList{QStringLiteral("Message1"), QStringLiteral("Message0")}));
    EXPECT_EQ(log().readString(section, QStringLiteral("Message1")), QStringLiteral("Changed MacAddress  New MacAddress: 00.11.22.33.44.55"));
}

// CR and LF each become a space, so "\r\n" leaves two spaces and "[evil]" cannot open a section of
// its own.
TEST_F(FpLogTest, LineBreaksInAMessageStayOnOneLine)
{
    ASSERT_TRUE(writeFpLog(settings, QStringLiteral("Added Clock A\r\n[evil]\nIP Address: c"), 0, moment));
    EXPECT_EQ(log().sectionNames().size(), 1);
    EXPECT_EQ(log().readString(QStringLiteral("15/03/2026 09:05:07"), QStringLiteral("Message0")),
              QStringLiteral("Added Clock A  [evil] IP Address: c"));
}

// With no data folder configured, the write fails and no FP.log appears at the filesystem root.
TEST(FpLog, RefusesToWriteWithoutTheFingerprintDataDirectory)
{
    QTemporaryDir config;
    const Status written = writeFpLog(Settings(config.path()), QStringLiteral("Deleted Clock Name: X"), 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/FP.log")));
}

} // namespace
} // namespace qorid::fpunit
