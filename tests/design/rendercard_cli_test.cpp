// qoridctl render-card: the card view's composition written as a PNG.

#include "support/cliharness.h"
#include "support/testsite.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class RenderCardCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    // The config directory is always passed; logging in adds the test administrator's name and
    // password file, and the global options go before the command.
    CliRun run(const QStringList &command, bool logIn = true)
    {
        QStringList global{"--config-dir", site.configDir()};
        if (logIn)
            global << QStringList{"--user", kTestAdmin, "--password-file", site.passwordFile()};
        return runQoridctl(global + command);
    }
    QString png(const char *name) const { return out.filePath(QString::fromLatin1(name)); }

    TestSite site{TestBackend::Sqlite, true};
    QTemporaryDir out;
};

TEST_F(RenderCardCli, WritesTheCardAtItsSizeAndZoom)
{
    // Without --template or --zoom the card is rendered at its own size, so 321 by 202.
    const CliRun plain = run({"render-card", "--staff", "1001", "--png", png("plain.png")});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // Success writes nothing to standard output or standard error.
    EXPECT_TRUE(plain.out.isEmpty());
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    const QImage card(png("plain.png"));
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(card.size(), QSize(321, 202));
    // The outline's border and the card-holder's photograph are on it.
    EXPECT_EQ(card.pixelColor(0, 100), QColor(Qt::black));
    EXPECT_NE(card.pixelColor(270, 60), QColor(Qt::white));

    const CliRun zoomed = run({"render-card", "--staff", "1001", "--template", "MAIN", "--zoom", "150", "--png", png("zoomed.png")});
    EXPECT_EQ(zoomed.exitCode, 0) << zoomed.err.toStdString();
    // Zoom 150 scales 321 by 202 to 481.5 by 303, and the width comes out as 482.
    EXPECT_EQ(QImage(png("zoomed.png")).size(), QSize(482, 303));
}

TEST_F(RenderCardCli, FailuresSayWhyOnOneLineAndWriteNothing)
{
    // The file is created with known content, and the checks at the end show that none of the
    // failures below replaced it.
    QFile existing(png("kept.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier");
    existing.close();
    // Exit code 1 marks a failure that names its cause (an unknown card-holder, an unknown
    // template, a missing login); exit code 2 marks a usage error such as a zoom that is not a
    // number or a missing --png.
    const struct {
        QStringList command;
        bool logIn;
        int exitCode;
        const char *reason;
    } cases[] = {
        {{"render-card", "--staff", "no-such-person", "--png", png("kept.png")}, true, 1, "no-such-person"},
        {{"render-card", "--staff", "1001", "--template", "Nobody", "--png", png("kept.png")}, true, 1, "Nobody"},
        {{"render-card", "--staff", "1001", "--png", png("kept.png")}, false, 1, "--user"},
        {{"render-card", "--staff", "1001", "--zoom", "huge", "--png", png("kept.png")}, true, 2, "usage"},
        {{"render-card", "--staff", "1001"}, true, 2, "usage"},
    };
    for (const auto &c : cases) {
        const CliRun failed = run(c.command, c.logIn);
        EXPECT_EQ(failed.exitCode, c.exitCode) << c.command.join(' ').toStdString();
        EXPECT_TRUE(failed.err.contains(QString::fromLatin1(c.reason))) << failed.err.toStdString();
        // Only failures with exit code 1 must fit on one line; usage output is not held to that.
        if (c.exitCode == 1) {
            EXPECT_EQ(failed.err.count('\n'), 1) << failed.err.toStdString();
        }
        EXPECT_TRUE(failed.out.isEmpty());
    }
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "earlier");
}

} // namespace
