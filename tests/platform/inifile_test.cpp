/*
 * Tests an ini-file reader and writer against files in a temporary folder and, for files shared
 * between workstations, against a separate ini_editor helper found through QORID_TEST_TOOLS_DIR.
 * The fixture writes raw bytes and reads them back, so expectations compare exact file content,
 * line endings included. Each single call on IniFile reads the file again and writes straight to
 * it, while edit gathers many changes on an IniDocument and saves them once or not at all. Files
 * opened with IniSharing::Shared take a lock file at lockPath(), which a helper process can hold,
 * or leave behind by being killed, to test time-outs, error texts and taking over a dead owner's
 * lock.
 */
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <signal.h>

using qorid::IniDocument;
using qorid::IniFile;
using qorid::IniSharing;
using namespace std::chrono_literals;

namespace {

// Each test gets its own QTemporaryDir, removed along with the fixture, so files never carry over
// from one test to the next.
class IniFileTest : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, with no line-ending translation, and returns the full
    // path; a failed open is recorded as a test failure, but the path is still returned.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Reads back the raw bytes, so content checks see the exact separators, comments and blank
    // lines.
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
    // The file is created in upper case and opened below in mixed case; resolvedPath must give the
    // name as it is on disk.
    write(QStringLiteral("QORID.INI"), "[program]\r\nGLOBALSYSTEMDIRECTORY=/srv/qorid\r\n");
    const IniFile ini(dir.filePath(QStringLiteral("QorID.Ini")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")), QStringLiteral("/srv/qorid"));
    EXPECT_EQ(ini.resolvedPath(), dir.filePath(QStringLiteral("QORID.INI")));
}

TEST_F(IniFileTest, JunkLinesMissingSectionsAndBadNumbersGiveDefaults)
{
    // A line with no key, one with an empty key and an unclosed section header must all be
    // ignored; the keys under [Nums] exercise number and bool parsing.
    write(QStringLiteral("a.ini"),
          "garbage line\n=novalue\n[Broken\n[Nums]\nn=12x\nhex=$1F\nneg=-4\nbig=99999999999\n"
          "b1=1\nb0=0\nbt=True\nbad=maybe\n  spaced  =  value  \nquoted=\"with spaces \"\n");
    const IniFile ini(dir.filePath(QStringLiteral("a.ini")));
    // "12x" has trailing junk, so the whole value is rejected and the default 7 comes back, not
    // 12.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("n"), 7), 7);
    // A leading $ marks hexadecimal: $1F is 1*16 + 15 = 31.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("hex"), 7), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("neg"), 7), -4);
    // 99999999999 does not fit the integer read, so the default is returned rather than a cut-down
    // value.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Nums"), QStringLiteral("big"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Missing"), QStringLiteral("n"), 5), 5);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("b1"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("b0"), true));
    // "True" counts as true as well as 1; "maybe" is neither, so the default comes back whichever
    // it is, as the next two lines show.
    EXPECT_TRUE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("bt"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("bad"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Nums"), QStringLiteral("bad"), false));
    // Spaces around both key and value are trimmed; a double-quoted value loses its quotes but
    // keeps the space inside them.
    EXPECT_EQ(ini.readString(QStringLiteral("Nums"), QStringLiteral("spaced")), QStringLiteral("value"));
    EXPECT_EQ(ini.readString(QStringLiteral("Nums"), QStringLiteral("quoted")), QStringLiteral("with spaces "));
    EXPECT_EQ(ini.readString(QStringLiteral("Nums"), QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndWritingCreatesIt)
{
    // Neither the file nor its sub folder exists yet; reading gives the default, and the write
    // must create both before reading it back.
    const IniFile ini(dir.filePath(QStringLiteral("sub/new.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")).ok());
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("K")), QStringLiteral("v"));
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndAreSeenAtOnce)
{
    write(QStringLiteral("w.ini"), "; comment\n[One]\na=1\n\n[Two]\nb=2\n");
    const IniFile ini(dir.filePath(QStringLiteral("w.ini")));
    // Section and key are written in a different case from the file; the existing a=1 line must be
    // replaced in place, not joined by a second a line.
    ASSERT_TRUE(ini.writeString(QStringLiteral("one"), QStringLiteral("A"), QStringLiteral("10")).ok());
    // A new key goes at the end of its own section, before the blank line that precedes [Two].
    ASSERT_TRUE(ini.writeString(QStringLiteral("One"), QStringLiteral("c"), QStringLiteral("3")).ok());
    // A new section is appended after a blank line, and false is written as 0.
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
    // Deleting a key and erasing a section also match names without regard to case.
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("a"), QStringLiteral("X")).ok());
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("b")).ok());
    EXPECT_EQ(ini.keyNames(QStringLiteral("A")), QStringList{QStringLiteral("y")});
    EXPECT_EQ(ini.sectionNames(), QStringList{QStringLiteral("A")});
}

TEST_F(IniFileTest, ReadOnlyFileRefusesTheWriteAndStaysUnchanged)
{
    const QString path = write(QStringLiteral("ro.ini"), "[S]\nk=old\n");
    // Only the read permissions remain, so the write must fail with a message naming read-only,
    // and the old value must still read back.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const IniFile ini(path);
    const qorid::Status status = ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(QStringLiteral("read-only")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("old"));
}

// ---------------------------------------------------------------------------
// One save of several keys, and files shared by several workstations

QString editorProgram() { return qEnvironmentVariable("QORID_TEST_TOOLS_DIR") + QStringLiteral("/ini_editor"); }

TEST_F(IniFileTest, AnEditAppliesEveryChangeToOneReadingAndWritesOnce)
{
    // A CRLF file with a comment, a section to erase and a junk line that the edit must carry
    // through unchanged.
    write(QStringLiteral("e.ini"), "; kept\r\n[Old]\r\ngone=1\r\n[Keys]\r\nx=1\r\ny=2\r\njunk line\r\n");
    const IniFile ini(dir.filePath(QStringLiteral("e.ini")));
    const qorid::Status edited = ini.edit([&](IniDocument &document) {
        document.writeString(QStringLiteral("keys"), QStringLiteral("X"), QStringLiteral("10"));
        document.deleteKey(QStringLiteral("Keys"), QStringLiteral("y"));
        document.eraseSection(QStringLiteral("old"));
        document.writeBool(QStringLiteral("New"), QStringLiteral("flag"), true);
        // The edit reads its own changes; the file has none of them yet.
        EXPECT_EQ(document.readInteger(QStringLiteral("Keys"), QStringLiteral("x"), 0), 10);
        // The IniFile still reads the disk, so inside the callback it sees the old x and the
        // section not yet erased: nothing is written until the callback returns.
        EXPECT_EQ(ini.readString(QStringLiteral("Keys"), QStringLiteral("x")), QStringLiteral("1"));
        EXPECT_TRUE(ini.sectionExists(QStringLiteral("Old")));
    });
    ASSERT_TRUE(edited.ok()) << edited.error().toStdString();
    // Every line, the added ones included, ends in CRLF, so the writer follows the file's own line
    // ending.
    EXPECT_EQ(contents(QStringLiteral("e.ini")), QByteArray("; kept\r\n[Keys]\r\nx=10\r\njunk line\r\n\r\n[New]\r\nflag=1\r\n"));
}

TEST_F(IniFileTest, AnAbandonedOrRefusedEditLeavesTheFileAsItWas)
{
    const QByteArray before("[S]\na=1\nb=2\n");
    const QString path = write(QStringLiteral("f.ini"), before);
    // Shared, so each edit takes the lock; the last check proves neither failure left it behind.
    const IniFile ini(path, IniSharing::Shared);
    const qorid::Status abandoned = ini.edit([](IniDocument &document) {
        document.writeString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("changed"));
        // abandon stops the save: neither the change before it nor the one after reaches the file,
        // and its text becomes the returned error.
        document.abandon(QStringLiteral("the value is used up"));
        document.writeString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("changed"));
    });
    EXPECT_EQ(abandoned.error(), QStringLiteral("the value is used up"));
    EXPECT_EQ(contents(QStringLiteral("f.ini")), before);

    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Here the edit runs to its end but is refused at save time because the file is read-only; the
    // file must still hold both old values.
    const qorid::Status refused = ini.edit([](IniDocument &document) {
        document.writeString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("changed"));
        document.writeString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("changed"));
    });
    EXPECT_TRUE(refused.error().contains(QStringLiteral("read-only"))) << refused.error().toStdString();
    EXPECT_EQ(contents(QStringLiteral("f.ini")), before);
    // Neither left its lock behind.
    EXPECT_FALSE(QFile::exists(ini.lockPath()));
}

TEST_F(IniFileTest, WorkstationsSavingDifferentKeysOfASharedFileAtOnceKeepThemAll)
{
    const QString path = write(QStringLiteral("global.ini"), "; shared\n[Keys]\n");
    // Two helper processes each save kEdits keys into the same section at the same time; unless
    // each save works from the other's latest keys, some keys would be lost.
    constexpr int kEdits = 40;
    QProcess first;
    QProcess second;
    // The expectations below show the helper writes keys a0 to a39, each holding its own index;
    // the second process does the same with b.
    first.start(editorProgram(), {QStringLiteral("write"), path, QStringLiteral("Keys"), QStringLiteral("a"), QString::number(kEdits)});
    second.start(editorProgram(), {QStringLiteral("write"), path, QStringLiteral("Keys"), QStringLiteral("b"), QString::number(kEdits)});
    for (QProcess *process : {&first, &second}) {
        // Two minutes allows for the 80 locked saves, and a hang fails the test instead of
        // blocking it.
        ASSERT_TRUE(process->waitForFinished(120000));
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const IniFile ini(path);
    // 2 * 40 = 80 keys prove that no save overwrote keys from the other process.
    EXPECT_EQ(ini.keyNames(QStringLiteral("Keys")).size(), 2 * kEdits);
    for (int i = 0; i < kEdits; ++i) {
        EXPECT_EQ(ini.readInteger(QStringLiteral("Keys"), QStringLiteral("a%1").arg(i), -1), i);
        EXPECT_EQ(ini.readInteger(QStringLiteral("Keys"), QStringLiteral("b%1").arg(i), -1), i);
    }
    // The leading comment surviving 80 rewrites shows saves keep the lines they do not change.
    EXPECT_TRUE(contents(QStringLiteral("global.ini")).startsWith("; shared\n"));
}

// Another workstation in the middle of an edit: the ini_editor holding the
// file's lock until it is told to let go.
class LockHolder {
public:
    // Starts the helper in hold mode and waits up to 30 s for its "held" line; held() stays false
    // if the line never comes or says anything else.
    explicit LockHolder(const QString &path)
    {
        m_process.start(editorProgram(), {QStringLiteral("hold"), path});
        m_held = m_process.waitForReadyRead(30000) && m_process.readLine().trimmed() == "held";
    }
    ~LockHolder()
    {
        // Closing its input tells the helper to let go of the lock and exit; it is killed only if
        // it has not ended within 30 s.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    bool held() const { return m_held; }
    qint64 pid() const { return m_process.processId(); }
    // Ends like a crashed program: the lock file stays behind.
    void crash()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        // Waits until the killed process has surely ended before the test tries for the lock it
        // left.
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

TEST_F(IniFileTest, ALockHeldTooLongNamesTheFileWorkstationAndProcessAndChangesNothing)
{
    const QByteArray before("[S]\nk=old\n");
    const QString path = write(QStringLiteral("wissue.ini"), before);
    LockHolder other(path);
    ASSERT_TRUE(other.held());
    IniFile ini(path, IniSharing::Shared);
    // 300 ms bounds the wait, so the write gives up long before the helper would release the lock.
    ini.setLockTimeout(300ms);
    const qorid::Status status = ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    ASSERT_FALSE(status.ok());
    // The error must name the file, the holding program and its process id, its workstation and
    // the lock file, so a user can find who holds it.
    EXPECT_TRUE(status.error().contains(path)) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains(QStringLiteral("ini_editor (process %1)").arg(other.pid()))) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains(QStringLiteral("workstation ") + QSysInfo::machineHostName())) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains(ini.lockPath())) << status.error().toStdString();
    EXPECT_EQ(contents(QStringLiteral("wissue.ini")), before);

    // A file of this workstation alone takes no lock.
    EXPECT_TRUE(IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("private")).ok());
}

TEST_F(IniFileTest, TheLockOfAProgramThatEndedIsTakenOver)
{
    const QString path = write(QStringLiteral("accimp.ini"), "[S]\nk=old\n");
    LockHolder crashed(path);
    ASSERT_TRUE(crashed.held());
    // SIGKILL leaves the lock file behind; the next assertion confirms it is there before the
    // takeover.
    crashed.crash();
    ASSERT_TRUE(QFile::exists(IniFile(path, IniSharing::Shared).lockPath()));
    IniFile ini(path, IniSharing::Shared);
    // Five seconds leaves room for the takeover; the write must then succeed and remove the lock
    // afterwards.
    ini.setLockTimeout(5s);
    const qorid::Status status = ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("new"));
    EXPECT_FALSE(QFile::exists(ini.lockPath()));
}

TEST_F(IniFileTest, AFolderWithoutTheRightToWriteGivesAClearErrorAndTheFileStays)
{
    // The editor runs as an ordinary user ("nobody" when the test runs as
    // root, who may write anywhere) in a folder it may read but not write.
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/Glbemer.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[DoorControl]\n1R1=1\n");
    file.close();
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOwner | QFileDevice::ExeGroup
        | QFileDevice::ExeOther;
    // The temporary folder stays enterable, so the helper can reach the sub folder inside it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readable | QFileDevice::WriteOwner));
    // The sub folder loses its write right, while the file itself stays writable by everyone, so
    // the failure comes from the folder alone.
    ASSERT_TRUE(QFile::setPermissions(folder, readable));
    ASSERT_TRUE(QFile::setPermissions(file.fileName(), readable | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));

    QProcess editor;
    editor.start(editorProgram(),
                 {QStringLiteral("write-unprivileged"), file.fileName(), QStringLiteral("DoorControl"), QStringLiteral("1R1"), QStringLiteral("0")});
    ASSERT_TRUE(editor.waitForFinished(30000));
    const QString error = QString::fromUtf8(editor.readAllStandardError()).trimmed();
    // The write right is restored before the assertions, so a failing assertion still lets
    // QTemporaryDir remove the folder.
    QFile::setPermissions(folder, readable | QFileDevice::WriteOwner);
    EXPECT_EQ(editor.exitCode(), 1) << error.toStdString();
    // The error text must name the file and say there is no right to write.
    EXPECT_TRUE(error.contains(file.fileName()) && error.contains(QStringLiteral("no right to write"))) << error.toStdString();
    EXPECT_EQ(contents(QStringLiteral("readonly/Glbemer.ini")), QByteArray("[DoorControl]\n1R1=1\n"));
}

} // namespace
