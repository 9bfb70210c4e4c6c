/*
 * Checks the Settings object over a fresh temporary folder: its defaults when no settings file
 * exists, how folders and file paths are formed, and how the stored user code and the database
 * credentials are written scrambled and read back plain. Each test writes through the ini
 * accessors or the write methods and then reads through the getters.
 */
#include "frame/settings.h"

#include "frame/scramble.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using qorid::Settings;

namespace {

// dir is declared before settings, so the temporary folder exists when Settings is built from its
// path; each test gets a new empty folder.
class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Settings settings{dir.path()};
};

TEST_F(SettingsTest, DefaultsWithoutAnySettingsFile)
{
    // With no file, the global folder is the root and the other settings fall back to the values
    // below.
    EXPECT_EQ(settings.globalSystemDirectory(), QStringLiteral("/"));
    EXPECT_EQ(settings.databaseType(), QStringLiteral("STANDARD"));
    EXPECT_EQ(settings.currentClassification(), QStringLiteral("Current"));
    EXPECT_EQ(settings.currentDatabaseType(), QStringLiteral("Employee"));
    EXPECT_EQ(settings.storedUserCode(), QStringLiteral("USERNAME"));
    EXPECT_EQ(settings.databaseUserName(), QString());
    EXPECT_EQ(settings.databasePassword(), QString());
    // The printer file is looked up in the global folder, so it follows that folder's default.
    EXPECT_EQ(settings.printerConfigFile(), QStringLiteral("/Print.cfg"));
}

TEST_F(SettingsTest, FoldersEndWithOneSeparatorWhetherOrNotWritten)
{
    ASSERT_TRUE(settings.qoridIni().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), QStringLiteral("/srv/q")).ok());
    EXPECT_EQ(settings.globalSystemDirectory(), QStringLiteral("/srv/q/"));
    // Section and key are matched regardless of case, so this lowercase write replaces the earlier
    // value, and a trailing separator is not doubled.
    ASSERT_TRUE(settings.qoridIni().writeString(QStringLiteral("program"), QStringLiteral("globalsystemdirectory"), QStringLiteral("/srv/q/")).ok());
    EXPECT_EQ(settings.globalSystemDirectory(), QStringLiteral("/srv/q/"));
    // Backslashes in a relative name become slashes under the global folder.
    EXPECT_EQ(settings.globalFile(QStringLiteral("access\\floor.ini")).path(), QStringLiteral("/srv/q/access/floor.ini"));
}

TEST_F(SettingsTest, StoredUserCode)
{
    // An empty stored value reads back as empty, not as the default USERNAME.
    ASSERT_TRUE(settings.qorCentIni().writeString(QStringLiteral("User"), QStringLiteral("UserName"), QString()).ok());
    EXPECT_EQ(settings.storedUserCode(), QString());
    ASSERT_TRUE(settings.writeStoredUserCode(QStringLiteral("o'Neil")).ok());
    EXPECT_EQ(settings.storedUserCode(), QStringLiteral("o'Neil"));
    // The code is kept under User/UserName scrambled with the user code seed, and read back
    // unscrambled.
    EXPECT_EQ(settings.qorCentIni().readString(QStringLiteral("user"), QStringLiteral("username")),
              qorid::scramble(QStringLiteral("o'Neil"), qorid::kUserCodeSeed));
}

TEST_F(SettingsTest, CredentialsStoreKeepsOnlyScrambledTexts)
{
    // The global folder is pointed at the temporary folder before the credentials are written.
    ASSERT_TRUE(settings.qorCentIni().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), dir.path()).ok());
    ASSERT_TRUE(settings.writeDatabaseCredentials(QStringLiteral("SYSDBA"), QStringLiteral("pw=\"1\"")).ok());
    EXPECT_EQ(settings.databaseUserName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(settings.databasePassword(), QStringLiteral("pw=\"1\""));
    QFile store(settings.credentialsStorePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray text = store.readAll();
    // The store file must contain neither the user name nor the password text in plain form.
    EXPECT_FALSE(text.contains("SYSDBA"));
    EXPECT_FALSE(text.contains("pw="));
}

} // namespace
