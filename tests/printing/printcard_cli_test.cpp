// qoridctl print-card: a card printed into a PDF file, read back with
// pdftotext, and the command's failures.

#include "design/composersupport.h"
#include "support/cliharness.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// One word from pdftotext's bounding-box output, as readPdf parses it: its text, and the left and
// top edges of its box in PDF points.
struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;

    // Scans every word, not only the words of one line, and returns the first exact,
    // case-sensitive match, or nullptr when there is none. The pointer is into `words`, so it
    // stays valid only while that vector is unchanged.
    const PdfWord *find(const QString &text) const
    {
        for (const PdfWord &word : words) {
            if (word.text == text)
                return &word;
        }
        return nullptr;
    }
};

// The first page's size and words, in points, as pdftotext -bbox gives them.
std::optional<PdfPage> readPdf(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Any of these gives nullopt, which the tests assert against: a process that fails to start, a
    // run that takes longer than 30 s, or a non-zero exit.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return std::nullopt;
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    PdfPage page;
    // Only the first <page> tag is read. Width and height stay 0 when no tag matches.
    const QRegularExpression pageTag(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    if (const auto match = pageTag.match(html); match.hasMatch()) {
        page.width = match.captured(1).toDouble();
        page.height = match.captured(2).toDouble();
    }
    // Captures xMin, yMin and the text. The other attributes of the word tag are skipped by [^>]*,
    // and the pattern runs over the whole output.
    const QRegularExpression wordTag(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        QString text = match.captured(3);
        // pdftotext escapes the text as HTML. Turning these three entities back into characters
        // lets find() compare words with the raw strings the tests look for.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        page.words.push_back({text, match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return page;
}

// 72 points per inch over 300 dots per inch makes one dot 0.24 pt, so dot 313 is 75.12 pt.
constexpr double kPointsPerDot = 72.0 / 300.0;

class PrintCardCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Besides a working site, each test needs card holder 1234 and a label element reading
        // "Printed" at left 100, which is the word the first test looks for.
        ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
        ASSERT_TRUE(site.addCardHolder(QStringLiteral("1234"), QStringLiteral("Jane"), QStringLiteral("Doe")).ok());
        ASSERT_TRUE(site.addElement(9001, QStringLiteral("Label91"), QStringLiteral("Printed"), 100, 29, QStringLiteral("Arial")).ok());
    }

    // Always passes --config-dir. The user and password file are passed only when logIn is true,
    // so a case can run the command while logged out (expected exit 1).
    CliRun run(const QStringList &command, bool logIn = true)
    {
        const TestSite &files = site.site.site;
        QStringList global{"--config-dir", files.configDir()};
        if (logIn)
            global << QStringList{"--user", kTestAdmin, "--password-file", files.passwordFile()};
        return runQoridctl(global + command);
    }
    // Output paths lie in the temporary directory, so the failure test can check afterwards that
    // the directory holds no files.
    QString pdf(const char *name) const { return out.filePath(QString::fromLatin1(name)); }

    ComposerSite site;
    QTemporaryDir out;
};

TEST_F(PrintCardCli, PrintsTheCardWithTheStripeOnlyWhenAskedTo)
{
    // readPdf depends on pdftotext, so without it on the PATH the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    const CliRun encoded = run({"print-card", "--staff", "1234", "--template", "Main", "--encode", "--pdf", pdf("encoded.pdf")});
    EXPECT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
    EXPECT_TRUE(encoded.out.isEmpty());
    const auto page = readPdf(pdf("encoded.pdf"));
    ASSERT_TRUE(page);
    // One card-sized page: 321 x 202 pixels at 96 per inch.
    EXPECT_NEAR(page->width, 240.75, 0.5);
    EXPECT_NEAR(page->height, 151.5, 0.5);
    // The stripe's text shows up as a word on the page, and is only expected with --encode.
    EXPECT_NE(page->find(QStringLiteral("~2,BPI75,MPC5,COEH,1234?")), nullptr);
    // The label at left 100 starts at dot 313 of 300 per inch.
    const PdfWord *label = page->find(QStringLiteral("Printed"));
    ASSERT_NE(label, nullptr);
    // 313 dots × 0.24 = 75.12 pt, with 0.5 pt of tolerance.
    EXPECT_NEAR(label->xMin, 313 * kPointsPerDot, 0.5);

    const CliRun plain = run({"print-card", "--staff", "1234", "--template", "Main", "--pdf", pdf("plain.pdf")});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const auto plainPage = readPdf(pdf("plain.pdf"));
    ASSERT_TRUE(plainPage);
    EXPECT_NE(plainPage->find(QStringLiteral("Printed")), nullptr);
    // Without --encode, no word may begin the way the stripe text does.
    for (const PdfWord &word : plainPage->words)
        EXPECT_FALSE(word.text.startsWith(QStringLiteral("~2,"))) << word.text.toStdString();
}

TEST_F(PrintCardCli, FailuresSayWhyOnOneLineAndWriteNothing)
{
    // Exit 2 is expected for malformed commands: no output given, both --pdf and --printer, no
    // --staff, or a stray argument. Exit 1 is expected for commands that fail while running:
    // logged out, unknown staff, unknown template or printer, or a folder that does not exist.
    const struct {
        QStringList command;
        bool logIn;
        int exitCode;
    } cases[] = {
        {{"print-card", "--staff", "1234"}, true, 2},
        {{"print-card", "--staff", "1234", "--pdf", pdf("a.pdf"), "--printer", "Card"}, true, 2},
        {{"print-card", "--pdf", pdf("a.pdf")}, true, 2},
        {{"print-card", "--staff", "1234", "--pdf", pdf("a.pdf"), "extra"}, true, 2},
        {{"print-card", "--staff", "1234", "--pdf", pdf("a.pdf")}, false, 1},
        {{"print-card", "--staff", "99999", "--pdf", pdf("a.pdf")}, true, 1},
        {{"print-card", "--staff", "1234", "--template", "No such", "--pdf", pdf("a.pdf")}, true, 1},
        {{"print-card", "--staff", "1234", "--printer", "QorID no such printer"}, true, 1},
        {{"print-card", "--staff", "1234", "--pdf", out.filePath("missing/a.pdf")}, true, 1},
    };
    for (const auto &c : cases) {
        const CliRun result = run(c.command, c.logIn);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.command.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        // The one-line rule is checked only for exit 1. Usage errors with exit 2 may print more
        // than one line.
        if (c.exitCode == 1) {
            EXPECT_EQ(result.err.trimmed().count(QLatin1Char('\n')), 0) << result.err.toStdString();
        }
    }
    // No file, not even a partial one, was left behind.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty()) << QDir(out.path()).entryList(QDir::Files).join(' ').toStdString();
}

} // namespace
