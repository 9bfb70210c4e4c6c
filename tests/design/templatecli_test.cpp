// qoridctl template list | copy | delete | restore-defaults.

#include "design/templatestore.h"

#include "support/cliharness.h"
#include "support/testsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class TemplateCliTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // Each test starts from a fresh site with only the default template.
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    // Every call passes the site's config directory, the test admin and the password file ahead of
    // the command's own arguments.
    CliRun run(const QStringList &command)
    {
        return runQoridctl(QStringList{"--config-dir", site.configDir(), "--user", kTestAdmin, "--password-file", site.passwordFile()} + command);
    }
    // The list command prints one template name per line of standard output.
    QStringList names() { return run({"template", "list"}).outLines(); }

    TestSite site{GetParam()};
};

TEST_P(TemplateCliTest, CopyListDeleteAndRestore)
{
    // A new site holds only Main.
    EXPECT_EQ(names(), QStringList{"Main"});

    // The source is matched in any case, and a successful copy prints nothing to either stream.
    CliRun copied = run({"template", "copy", "main", "Visitors"});
    EXPECT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_TRUE(copied.out.isEmpty());
    EXPECT_TRUE(copied.err.isEmpty()) << copied.err.toStdString();
    // Quotes and an apostrophe must pass through the command line and the database unchanged.
    EXPECT_TRUE(run({"template", "copy", "Main", "It's \"ours\""}).exitCode == 0);
    EXPECT_EQ(names(), (QStringList{"Main", "Visitors", "It's \"ours\""}));

    // Delete matches the name in any case and prints nothing when it succeeds.
    CliRun deleted = run({"template", "delete", "VISITORS"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_TRUE(deleted.out.isEmpty());
    EXPECT_EQ(names(), (QStringList{"Main", "It's \"ours\""}));

    // Restore removes the added templates and leaves only Main.
    CliRun restored = run({"template", "restore-defaults"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.isEmpty());
    EXPECT_EQ(names(), QStringList{"Main"});
}

TEST_P(TemplateCliTest, FailuresSayWhyOnOneLineAndChangeNothing)
{
    // Each failing command comes with a piece of text its error line must contain.
    const struct {
        QStringList command;
        const char *reason;
    } cases[] = {
        {{"template", "copy", "Nobody", "New"}, "Nobody"},
        {{"template", "copy", "Main", "MAIN"}, "Name in use"},
        {{"template", "copy", "Main", "A name far too long for it"}, "A Problem has occured while trying to update the ID table"},
        {{"template", "delete", "Nobody"}, "Nobody"},
    };
    for (const auto &c : cases) {
        const CliRun result = run(c.command);
        // Failures end with exit code 1; usage errors below end with 2.
        EXPECT_EQ(result.exitCode, 1) << c.command.join(' ').toStdString();
        // After trimming there must be no line break left, so the reason fits on one line.
        EXPECT_EQ(result.err.trimmed().count('\n'), 0) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.reason))) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
    // None of the failed commands changed the template list.
    EXPECT_EQ(names(), QStringList{"Main"});
}

TEST_P(TemplateCliTest, UsageErrors)
{
    // Each command has one argument too few or one too many, and each must be refused as a usage
    // error.
    for (const QStringList &command : {QStringList{"template", "copy", "Main"}, QStringList{"template", "delete"},
                                       QStringList{"template", "list", "extra"}, QStringList{"template", "restore-defaults", "now"}})
        EXPECT_EQ(run(command).exitCode, 2) << command.join(' ').toStdString();
}

// The server adds nothing to these commands that the embedded engine does not
// show; SQLite and the embedded engine are enough here.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateCliTest, ::testing::Values(TestBackend::Sqlite, TestBackend::FirebirdEmbedded),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
