#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qorid::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QByteArray contents(const QString &name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, MatchesSectionsKeysAndFileNamesWithoutCase)
{
    write(QStringLiteral("QORID.INI"), "[program]\r\nGLOBALSYSTEMDIRECTORY=/srv/qorid\r\n");
    const IniFile ini(dir.filePath(QStringLiteral("QorID.Ini")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")), QStringLiteral("/srv/qorid"));
    EXPECT_EQ(ini.resolvedPath(), dir.filePath(QStringLiteral("QORID.INI")));
}

TEST_F(IniFileTest, JunkLinesMissingSectionsAndBadNumbersGiveDefaults)
{
    write(QStringLiteral("a.ini"),
          "garbage line\n=novalue\n[Broken\n[Nums]\nn=12x\nhex=$1F\nneg=-4\nbig=99999999999\n"
          "b1=1\nb0=0\nbt=True\nbad=maybe\n  spaced  =  value  \nquoted=\"with spaces \"\n");
    const IniFile ini(dir.filePath(QStringLiteral("a.ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("n"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("hex"), 7), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("neg"), 7), -4);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("big"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Missing"), QStringLiteral("n"), 5), 5);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("b1"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("b0"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("bt"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("bad"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("bad"), false));
    EXPECT_EQ(ini.readString(QStringLiteral("Nums"), QStringLiteral("spaced")), QStringLiteral("value"));
    EXPECT_EQ(ini.readString(QStringLiteral("Nums"), QStringLiteral("quoted")), QStringLiteral("with spaces "));
    EXPECT_EQ(ini.readString(QStringLiteral("Nums"), QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndWritingCreatesIt)
{
    const IniFile ini(dir.filePath(QStringLiteral("sub/new.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")).ok());
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("K")), QStringLiteral("v"));
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndAreSeenAtOnce)
{
    write(QStringLiteral("w.ini"), "; comment\n[One]\na=1\n\n[Two]\nb=2\n");
    const IniFile ini(dir.filePath(QStringLiteral("w.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("one"), QStringLiteral("A"), QStringLiteral("10")).ok());
    ASSERT_TRUE(ini.writeString(QStringLiteral("One"), QStringLiteral("c"), QStringLiteral("3")).ok());
    ASSERT_TRUE(ini.writeBool(QStringLiteral("Three"), QStringLiteral("flag"), false).ok());
    EXPECT_EQ(contents(QStringLiteral("w.ini")), QByteArray("; comment\n[One]\na=10\nc=3\n\n[Two]\nb=2\n\n[Three]\nflag=0\n"));

    // Another writer changes the file behind our back: the next read sees it.
    write(QStringLiteral("w.ini"), "[One]\na=99\n");
    EXPECT_EQ(ini.readInteger(QStringLiteral("One"), QStringLiteral("a"), 0), 99);
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    write(QStringLiteral("d.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");
    const IniFile ini(dir.filePath(QStringLiteral("d.ini")));
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("a"), QStringLiteral("X")).ok());
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("b")).ok());
    EXPECT_EQ(ini.keyNames(QStringLiteral("A")), QStringList{QStringLiteral("y")});
    EXPECT_EQ(ini.sectionNames(), QStringList{QStringLiteral("A")});
}

TEST_F(IniFileTest, ReadOnlyFileRefusesTheWriteAndStaysUnchanged)
{
    const QString path = write(QStringLiteral("ro.ini"), "[S]\nk=old\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const IniFile ini(path);
    const qorid::Status status = ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(QStringLiteral("read-only")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("old"));
}

} // namespace
