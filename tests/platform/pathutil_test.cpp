/*
 * Tests two path helpers: one ends folder values in exactly one forward slash, turning backslashes
 * into slashes and an empty value into a single slash; the other matches each existing path
 * component on disk without regard to case and keeps the rest as written.
 */
#include "platform/pathutil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PathUtil, FolderValuesEndInExactlyOneSeparator)
{
    const struct {
        const char *value;
        const char *expected;
    } cases[] = {{"", "/"}, {"/srv/qorid", "/srv/qorid/"}, {"/srv/qorid/", "/srv/qorid/"}, {"C:\\QorID\\", "C:/QorID/"}};
    for (const auto &c : cases)
        EXPECT_EQ(qorid::withTrailingSeparator(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected)) << c.value;
}

TEST(PathUtil, ResolvesEachComponentIgnoringCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Access/Plans")));
    // Backslashes are accepted as separators, and the result uses the names as they are on disk.
    EXPECT_EQ(qorid::resolveCaseInsensitive(dir.path() + QStringLiteral("\\access\\PLANS")), dir.path() + QStringLiteral("/Access/Plans"));
    // A file about to be created keeps the name as written.
    EXPECT_EQ(qorid::resolveCaseInsensitive(dir.path() + QStringLiteral("/ACCESS/floor.ini")), dir.path() + QStringLiteral("/Access/floor.ini"));
    // From the first missing component on, the path is returned exactly as given.
    EXPECT_EQ(qorid::resolveCaseInsensitive(dir.path() + QStringLiteral("/none/x/y.ini")), dir.path() + QStringLiteral("/none/x/y.ini"));
}
