// qoridctl print-batch on a demonstration site: the cards of every
// card-holder laid out on a label sheet of two across and five down, read
// back from the PDF's text boxes, with one issue record per card; and the
// command's failures.

#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace qorid;
using namespace qorid::test;

namespace {

struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
};
using PdfPage = std::vector<PdfWord>;

// Every page's words, in points, as pdftotext -bbox gives them.
std::vector<PdfPage> readPdfPages(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    std::vector<PdfPage> pages;
    const QRegularExpression tag(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            pages.emplace_back();
            continue;
        }
        if (!pages.empty())
            pages.back().push_back({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return pages;
}

const PdfWord *findWord(const PdfPage &page, const QString &text)
{
    for (const PdfWord &word : page) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

constexpr double kPointsPerMm = 72.0 / 25.4;

class PrintBatchCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        // A label sheet of the A4 family: margins 12 mm left and 10 mm top,
        // labels 86 x 54 mm, 4 mm apart across and 3 mm down.
        ASSERT_TRUE(site.connection(ConnectionId::GlobalIDHR)
                        .execute(SqlQuery(QStringLiteral("insert into tidPages (APAGENAME, APAGESETUP, AUNITS, IPAGEWIDTH, IPAGEHEIGHT, IPAGETOP, "
                                                         "IPAGELEFT, IPAGERIGHT, IPAGEBOTTOM, ILABELTOP, ILABELLEFT, ILABELWIDTH, ILABELHEIGHT, "
                                                         "ILABELHGAP, ILABELVGAP, ILABELACROSS, ILABELDOWN) "
                                                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {QStringLiteral("Cards 2x5"), QStringLiteral("Custom"), QStringLiteral("MM"), 210, 297, 10, 12, 10, 10, 0,
                                           0, 86, 54, 4, 3, 2, 5}))
                        .ok());
        auto rows = site.connection(ConnectionId::EmployeeID).query(SqlQuery(QStringLiteral("select StaffNo from master order by StaffNo")));
        ASSERT_TRUE(rows);
        while (rows->next())
            staffNumbers << rows->value(0).toString();
        ASSERT_GT(staffNumbers.size(), 10) << "the demonstration site has too few card-holders for a second page";
    }

    CliRun run(const QStringList &command)
    {
        const TestSite &files = site.site;
        return runQoridctl(QStringList{"--config-dir", files.configDir(), "--user", kTestAdmin, "--password-file", files.passwordFile()} + command);
    }
    int issueRecords(const char *what)
    {
        return site.connection(ConnectionId::GlobalIDHR)
            .scalar(SqlQuery(QStringLiteral("select %1 from tidExpire").arg(QLatin1String(what))))
            ->toInt();
    }

    LoggedInSite site{TestBackend::Sqlite, SiteContent::Demo};
    QStringList staffNumbers;
    QTemporaryDir out;
};

TEST_F(PrintBatchCli, PrintsEveryCardAtItsLabelPositionWithOneIssueRecordEach)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = out.filePath(QStringLiteral("sheets.pdf"));
    const CliRun result = run({"print-batch", "--template", "Main", "--all", "--page", "Cards 2x5", "--pdf", pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    QStringList expected;
    for (const QString &staff : staffNumbers)
        expected << staff + QStringLiteral("\tprinted");
    EXPECT_EQ(result.outLines(), expected);
    EXPECT_EQ(issueRecords("count(*)"), staffNumbers.size());
    EXPECT_EQ(issueRecords("count(distinct STAFFNO)"), staffNumbers.size());

    // Each sheet of fronts is followed by the sheet of their backs ("Main"
    // is printed with "Main Back" on the demonstration site).
    const std::vector<PdfPage> pages = readPdfPages(pdf);
    ASSERT_EQ(pages.size(), size_t(2 * ((staffNumbers.size() + 9) / 10)));
    // The template prints the staff number at the same place on every card,
    // so the words step by a label and a gap, 90 mm across and 57 mm down,
    // each step a whole number of the PDF's 300 dots per inch.
    const double stepX = (std::trunc(90 / 25.4 * 300) + 1) * 72 / 300;
    const double stepY = (std::trunc(57 / 25.4 * 300) + 1) * 72 / 300;
    const PdfWord *first = findWord(pages[0], staffNumbers[0]);
    ASSERT_NE(first, nullptr);
    // The first label's corner is the page margin: 12 mm left, 10 mm down.
    EXPECT_NEAR(first->xMin, 12 * kPointsPerMm + 107 * 0.75, 2.0);
    // The back of the second card lands in the first column of the sheet of
    // backs, its staff number at left 100 of the card.
    const PdfWord *firstBack = findWord(pages[1], staffNumbers[1]);
    ASSERT_NE(firstBack, nullptr);
    EXPECT_NEAR(firstBack->xMin, 12 * kPointsPerMm + 100 * 0.75, 2.0);
    for (qsizetype i = 0; i < staffNumbers.size(); ++i) {
        const size_t page = size_t(2 * (i / 10));
        const int column = int(i % 2);
        const int row = int(i % 10 / 2);
        const PdfWord *word = findWord(pages[page], staffNumbers[i]);
        ASSERT_NE(word, nullptr) << staffNumbers[i].toStdString() << " on page " << page + 1;
        EXPECT_NEAR(word->xMin - first->xMin, column * stepX, 0.3) << staffNumbers[i].toStdString();
        EXPECT_NEAR(word->yMin - first->yMin, row * stepY, 0.3) << staffNumbers[i].toStdString();
        // Its back is on the next page, in the mirrored column of the same
        // row, so that a sheet turned over its long edge puts it behind.
        const PdfWord *back = findWord(pages[page + 1], staffNumbers[i]);
        ASSERT_NE(back, nullptr) << staffNumbers[i].toStdString() << " on page " << page + 2;
        EXPECT_NEAR(back->xMin - firstBack->xMin, (1 - column) * stepX, 0.3) << staffNumbers[i].toStdString();
        EXPECT_NEAR(back->yMin - firstBack->yMin, row * stepY, 0.3) << staffNumbers[i].toStdString();
    }
}

TEST_F(PrintBatchCli, FailuresSayWhyOnOneLineAndPrintNothing)
{
    const QString pdf = out.filePath(QStringLiteral("a.pdf"));
    const struct {
        QStringList command;
        int exitCode;
    } cases[] = {
        {{"print-batch", "--all", "--pdf", pdf}, 2},
        {{"print-batch", "--template", "Main", "--pdf", pdf}, 2},
        {{"print-batch", "--template", "Main", "--all", "--group", "G", "--pdf", pdf}, 2},
        {{"print-batch", "--template", "Main", "--all"}, 2},
        {{"print-batch", "--template", "Main", "--all", "--pdf", pdf, "--printer", "P"}, 2},
        {{"print-batch", "--template", "No such", "--all", "--pdf", pdf}, 1},
        {{"print-batch", "--template", "Main", "--group", "No such group", "--pdf", pdf}, 1},
        {{"print-batch", "--template", "Main", "--all", "--page", "No such page", "--pdf", pdf}, 1},
        {{"print-batch", "--template", "Main", "--all", "--printer", "QorID no such printer"}, 1},
    };
    for (const auto &c : cases) {
        const CliRun result = run(c.command);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.command.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        if (c.exitCode == 1) {
            EXPECT_EQ(result.err.trimmed().count(QLatin1Char('\n')), 0) << result.err.toStdString();
        }
    }
    EXPECT_EQ(issueRecords("count(*)"), 0);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintBatchCli, APageTheCardDoesNotFitPrintsNoCardAndSaysWhy)
{
    ASSERT_TRUE(site.connection(ConnectionId::GlobalIDHR)
                    .execute(SqlQuery(QStringLiteral("update tidPages set ILABELWIDTH = 84 where APAGENAME = ?"), {QStringLiteral("Cards 2x5")}))
                    .ok());
    const CliRun result = run({"print-batch", "--template", "Main", "--all", "--page", "Cards 2x5", "--pdf", out.filePath(QStringLiteral("a.pdf"))});
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_EQ(result.outLines().size(), staffNumbers.size());
    EXPECT_TRUE(result.outLines().front().startsWith(staffNumbers.front() + QStringLiteral("\tfailed: The paper you have select is not suitable")))
        << result.outLines().front().toStdString();
    EXPECT_TRUE(result.err.trimmed().startsWith(QStringLiteral("The paper you have select is not suitable"))) << result.err.toStdString();
    EXPECT_EQ(issueRecords("count(*)"), 0);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintBatchCli, AFileThatCannotBePutInPlaceRecordsNoCard)
{
    // A folder stands where the file should go.
    const QString pdf = out.filePath(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(QDir().mkpath(pdf));
    const CliRun result = run({"print-batch", "--template", "Main", "--group", "First Aiders", "--pdf", pdf});
    EXPECT_EQ(result.exitCode, 1);
    const QString why = QStringLiteral("Cannot write ") + pdf + QStringLiteral(": ");
    ASSERT_EQ(result.outLines().size(), 3);
    EXPECT_TRUE(result.outLines().front().startsWith(QStringLiteral("1005\tfailed: ") + why)) << result.outLines().front().toStdString();
    EXPECT_TRUE(result.err.startsWith(why)) << result.err.toStdString();
    EXPECT_EQ(result.err.trimmed().count(QLatin1Char('\n')), 0) << result.err.toStdString();
    EXPECT_EQ(issueRecords("count(*)"), 0);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
