// Two-sided cards from qoridctl on a demonstration site, whose "Main" is
// printed with "Main Back": the PDF pages in front/back order read back with
// pdftotext, the back's barcode read with zbarimg, pairing with
// template set-back and rendering the back.

#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Every page's words, as pdftotext gives them (one page a string list).
std::vector<QStringList> pdfPageWords(const QString &path)
{
    // Runs for up to 60 s. Failure gives an empty vector, so a later size check fails instead of
    // reading garbage. The text is not entity-decoded here.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    std::vector<QStringList> pages;
    // "<page " starts a new list, and each word goes to the latest page. A word before any page
    // tag is dropped.
    const QRegularExpression tag(QStringLiteral("<page |<word [^>]*>([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page")))
            pages.emplace_back();
        else if (!pages.empty())
            pages.back() << match.captured(1);
    }
    return pages;
}

// The codes zbarimg reads in a picture, one "TYPE:data" a line.
QStringList barcodesIn(const QString &picture)
{
    // Only a timeout is treated as failure. The exit code is not checked, so a picture without
    // codes gives an empty list, which the front-page check relies on.
    QProcess zbarimg;
    zbarimg.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), picture});
    if (!zbarimg.waitForFinished(60000))
        return {};
    return QString::fromUtf8(zbarimg.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool toolsPresent()
{
    // All three tools are needed: two to read the PDF back and zbarimg to read the barcodes, so
    // any one missing skips the test.
    for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

class TwoSidedCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    CliRun run(const QStringList &command)
    {
        const TestSite &files = site.site;
        return runQoridctl(QStringList{"--config-dir", files.configDir(), "--user", kTestAdmin, "--password-file", files.passwordFile()} + command);
    }
    // Reads a single number from the GlobalIDHR connection. The query result is dereferenced
    // unchecked, so the statements must be valid.
    int count(const QString &statement) { return site.connection(ConnectionId::GlobalIDHR).scalar(SqlQuery(statement))->toInt(); }
    QStringList staffNumbers()
    {
        QStringList numbers;
        // Sorted by StaffNo; the batch test expects the cards in this same order.
        auto rows = site.connection(ConnectionId::EmployeeID).query(SqlQuery(QStringLiteral("select StaffNo from master order by StaffNo")));
        while (rows && rows->next())
            numbers << rows->value(0).toString();
        return numbers;
    }
    // The codes read on page `page` (from 1) of a PDF.
    QStringList barcodesOnPage(const QString &pdf, int page)
    {
        // Renders only page `page` at 300 dpi. -singlefile makes the picture prefix + ".png" with
        // no page-number suffix. A failed render gives an empty list.
        const QString prefix = out.filePath(QStringLiteral("page%1").arg(page));
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                        QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
        if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
            return {};
        return barcodesIn(prefix + QStringLiteral(".png"));
    }

    LoggedInSite site{TestBackend::Sqlite, SiteContent::Demo};
    QTemporaryDir out;
};

TEST_F(TwoSidedCli, PrintCardGivesTheFrontThenTheBackWithTheStaffNumbersBarcode)
{
    if (!toolsPresent())
        GTEST_SKIP() << "poppler-utils or zbar-tools is not installed";
    const QString pdf = out.filePath(QStringLiteral("card.pdf"));
    const CliRun result = run({"print-card", "--staff", "1001", "--pdf", pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const std::vector<QStringList> pages = pdfPageWords(pdf);
    // Front first, then back, on two separate pages.
    ASSERT_EQ(pages.size(), 2u);
    // "Tarvex" on the front and "found," on the back are words of the demo front and back designs.
    EXPECT_TRUE(pages[0].contains("Tarvex")) << pages[0].join(' ').toStdString();
    EXPECT_TRUE(pages[1].contains("found,")) << pages[1].join(' ').toStdString();
    EXPECT_TRUE(pages[1].contains("1001"));
    EXPECT_EQ(barcodesOnPage(pdf, 2), QStringList{"CODE-128:1001"});
    // The staff number's barcode is only on the back, so the front must carry none.
    EXPECT_TRUE(barcodesOnPage(pdf, 1).isEmpty());
}

TEST_F(TwoSidedCli, PrintBatchPrintsEachFrontThenItsBackWithOneIssueRecordACard)
{
    if (!toolsPresent())
        GTEST_SKIP() << "poppler-utils or zbar-tools is not installed";
    const QStringList staff = staffNumbers();
    ASSERT_GE(staff.size(), 20);
    const QString pdf = out.filePath(QStringLiteral("batch.pdf"));
    const CliRun result = run({"print-batch", "--template", "Main", "--all", "--pdf", pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const std::vector<QStringList> pages = pdfPageWords(pdf);
    // Two pages per card, in staff order: page 2i is the front of staff[i] and page 2i+1 its back.
    ASSERT_EQ(pages.size(), size_t(2 * staff.size()));
    for (qsizetype i = 0; i < staff.size(); ++i) {
        const QStringList &front = pages[size_t(2 * i)];
        const QStringList &back = pages[size_t(2 * i + 1)];
        EXPECT_TRUE(front.contains("Tarvex") && front.contains(staff[i])) << staff[i].toStdString();
        EXPECT_TRUE(back.contains("found,") && back.contains(staff[i])) << staff[i].toStdString();
    }
    // The last page is the back of the last card holder, whose barcode must hold that staff
    // number.
    EXPECT_EQ(barcodesOnPage(pdf, int(2 * staff.size())), QStringList{"CODE-128:" + staff.back()});
    // One tidExpire row per card, and as many distinct staff numbers as rows, so no card holder is
    // recorded twice.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidExpire")), staff.size());
    EXPECT_EQ(count(QStringLiteral("select count(distinct staffno) from tidExpire")), staff.size());
}

TEST_F(TwoSidedCli, SetBackPairsUnpairsAndRefusesWhatCannotBeABack)
{
    if (!toolsPresent())
        GTEST_SKIP() << "poppler-utils or zbar-tools is not installed";
    // The back rendered on its own.
    const QString png = out.filePath(QStringLiteral("back.png"));
    const CliRun rendered = run({"render-card", "--staff", "1002", "--back", "--png", png});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    EXPECT_EQ(barcodesIn(png), QStringList{"CODE-128:1002"});

    // 378 × 227 px at 96 per inch is 100.0 × 60.1 mm, while Main's 321 × 202 px is 84.9 × 53.4 mm,
    // so Wide cannot pair with Main.
    ASSERT_TRUE(
        site.connection(ConnectionId::GlobalIDHR)
            .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT) values (?, ?, ?)"), {QStringLiteral("Wide"), 378, 227}))
            .ok());
    // Exit 1 cases must print exactly the given message. Exit 2 cases are usage errors, a back
    // name missing without --none or given with it, and their text is not compared.
    const struct {
        QStringList command;
        int exitCode;
        const char *error;
    } refusals[] = {
        {{"template", "set-back", "Main", "Wide"},
         1,
         "\"Wide\" cannot be the back of \"Main\": the front is 84.9 x 53.4 mm, the back 100.0 x 60.1 mm"},
        {{"template", "set-back", "Main", "Nothing"}, 1, "There is no template named \"Nothing\""},
        {{"template", "set-back", "Nothing", "Main Back"}, 1, "There is no template named \"Nothing\""},
        {{"template", "set-back", "Main", "main"}, 1, "\"Main\" cannot be its own back"},
        {{"template", "delete", "Main Back"}, 1, "\"Main Back\" is the back of \"Main\"; give them another back or none first"},
        {{"template", "set-back", "Main"}, 2, ""},
        {{"template", "set-back", "Main", "Main Back", "--none"}, 2, ""},
    };
    for (const auto &c : refusals) {
        const CliRun result = run(c.command);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.command.join(' ').toStdString();
        if (c.exitCode == 1) {
            EXPECT_EQ(result.err.trimmed(), QString::fromUtf8(c.error)) << c.command.join(' ').toStdString();
        }
    }
    // After all the refusals, only the demo's own pairing remains.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidBack")), 1);

    // "MAIN" with --none unpairs Main, since template names are matched regardless of letter case.
    ASSERT_EQ(run({"template", "set-back", "MAIN", "--none"}).exitCode, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidBack")), 0);
    const QString pdf = out.filePath(QStringLiteral("front.pdf"));
    ASSERT_EQ(run({"print-card", "--staff", "1001", "--pdf", pdf}).exitCode, 0);
    // Without a back, print-card gives one page and render-card --back fails.
    EXPECT_EQ(pdfPageWords(pdf).size(), 1u);
    const CliRun noBack = run({"render-card", "--staff", "1002", "--back", "--png", png});
    EXPECT_EQ(noBack.exitCode, 1);
    EXPECT_EQ(noBack.err.trimmed(), "The template \"Main\" has no back");

    // Lower-case names pair the two templates again, and the print returns to two pages.
    ASSERT_EQ(run({"template", "set-back", "main", "main back"}).exitCode, 0);
    ASSERT_EQ(run({"print-card", "--staff", "1001", "--pdf", pdf}).exitCode, 0);
    EXPECT_EQ(pdfPageWords(pdf).size(), 2u);
}

TEST_F(TwoSidedCli, ABackDeletedByAnotherProgramPrintsTheFrontAloneAndSaysSoOnce)
{
    if (!toolsPresent())
        GTEST_SKIP() << "poppler-utils or zbar-tools is not installed";
    // Removes the back's template row directly, as another program would, without going through
    // qoridctl.
    ASSERT_TRUE(site.connection(ConnectionId::GlobalIDHR)
                    .execute(SqlQuery(QStringLiteral("delete from tid where IDNAME = ?"), {QStringLiteral("Main Back")}))
                    .ok());
    const QString pdf = out.filePath(QStringLiteral("batch.pdf"));
    const CliRun result = run({"print-batch", "--template", "Main", "--group", "First Aiders", "--pdf", pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString told = QStringLiteral("The back of \"Main\", the template \"Main Back\", is no longer there: the cards print without a back.");
    // The warning is printed once for the whole batch, not once for each card.
    EXPECT_EQ(result.err.count(told), 1) << result.err.toStdString();
    // Expects one front-only page for each line the batch wrote to standard output.
    EXPECT_EQ(pdfPageWords(pdf).size(), size_t(result.outLines().size()));
}

} // namespace
