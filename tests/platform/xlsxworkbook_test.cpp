// Writing into a workbook that a spreadsheet program wrote (budget.xlsx,
// saved by LibreOffice: a chart, a comment, merged cells, a list validation,
// a conditional format, a fill, an italic red font, a defined name, formulas
// with their results and a second sheet): every part but the sheet, the
// styles and the workbook part stays byte for byte, and what cannot be
// written is refused with the file left as it was.

#include "platform/xlsxworkbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <map>

using namespace qorid;

namespace {

// Copies fixture workbooks into a temporary directory, runs writeTextCellsIntoWorkbook on the
// copies and compares each package before and after, part by part, through minizip. packageParts
// and part read every entry in stored order, checksum hashes the whole file, and reportCells
// builds a three-by-two block whose first row is bold. Fixtures are found relative to
// QORID_FIXTURES_DIR, and tests write only to their own copies, so the fixtures themselves stay
// unchanged.
QString fixture(const char *name)
{
    return QDir(qEnvironmentVariable("QORID_FIXTURES_DIR") + QStringLiteral("/../xlsx")).filePath(QString::fromLatin1(name));
}

// The parts of a package in their order, each with its bytes.
std::vector<std::pair<QString, QByteArray>> packageParts(const QString &path)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    // A path that cannot be opened records a failure and yields an empty list, which the later
    // size comparisons then also catch.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) {
        ADD_FAILURE() << "not a zip: " << path.toStdString();
        return parts;
    }
    // Walks the entries in their stored order. The loop ends as soon as unzGoToNextFile returns
    // anything but UNZ_OK, which includes reaching the end of the list.
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        QByteArray data;
        char buffer[4096];
        int got = 0;
        // Reads in 4096-byte chunks until the call returns 0 at the end or a negative error code.
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, got);
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name; // the CRC matches
        parts.emplace_back(QString::fromUtf8(name), data);
    }
    unzClose(zip);
    return parts;
}

// Returns an empty array when no entry has that name, so a missing part compares equal only to
// another missing part.
QByteArray part(const QString &path, const char *name)
{
    for (const auto &[partName, data] : packageParts(path)) {
        if (partName == QLatin1String(name))
            return data;
    }
    return {};
}

// Hashes the entire file, so a refused write can be shown to leave every byte in place.
QByteArray checksum(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Keys are {row, column}, and the second value is true only for the header row r == 0, which the
// writer makes bold. The numbers keep their leading zeros, which tests that they are stored as
// text.
xlsx::TextCells reportCells(int row, int column)
{
    xlsx::TextCells cells;
    const char *texts[3][2] = {{"Emp. Num.", "Surname"}, {"0042", "Smith"}, {"0043", "Jones"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c)
            cells[{row + r, column + c}] = {QString::fromLatin1(texts[r][c]), r == 0};
    }
    return cells;
}

class XlsxInPlaceTest : public ::testing::Test {
protected:
    // Fails each test at once when the main fixture is missing, before any copy is attempted.
    void SetUp() override { ASSERT_TRUE(QFile::exists(fixture("budget.xlsx"))) << fixture("budget.xlsx").toStdString(); }

    // Copies the fixture into dir and gives the copy owner read and write permission, so the
    // in-place write can open it even when the fixture file is read-only.
    QString copyOf(const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // Holds every copy the test makes and is removed with the test object.
    QTemporaryDir dir;
};

} // namespace

TEST_F(XlsxInPlaceTest, ReportAtG1KeepsEveryOtherPartAndTheFormulasResults)
{
    const QString path = copyOf("budget.xlsx");
    // reportCells(0, 6) starts the block at zero-based row 0, column 6, so the returned area is
    // G1:H3.
    const auto range = writeTextCellsIntoWorkbook(path, QStringLiteral("Budget"), reportCells(0, 6));
    ASSERT_TRUE(range) << qPrintable(range.error());
    EXPECT_EQ(range->name(), QStringLiteral("G1:H3"));

    const auto before = packageParts(fixture("budget.xlsx"));
    const auto after = packageParts(path);
    ASSERT_EQ(after.size(), before.size());
    // Only these three parts may change. Every other part must keep its name, its position in the
    // package and its bytes.
    const QStringList changed{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/styles.xml"), QStringLiteral("xl/workbook.xml")};
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        if (!changed.contains(before[i].first)) {
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first.toStdString();
        }
    }
    // The sheet's own decoration is still there.
    const QByteArray sheet = part(path, "xl/worksheets/sheet1.xml");
    // Merges, conditional formatting, the list validation, the drawing links, page margins and an
    // existing formula with its cached result must all survive. The dimension widens to column H
    // because the block ends there.
    for (const char *kept : {R"(<mergeCell ref="A6:C6"/>)", R"(<conditionalFormatting sqref="D2:D4">)", R"(sqref="E2:E4" type="list")",
                             R"(<drawing r:id="rId2"/>)", R"(<legacyDrawing r:id="rId3"/>)", R"(<pageMargins left="0.75" right="0.75" top="1")",
                             R"(<dimension ref="A1:H6"/>)", R"(<f aca="false">B2+C2</f><v>260</v>)"})
        EXPECT_TRUE(sheet.contains(kept)) << kept;
    // The workbook part keeps its existing calcPr attributes and gains fullCalcOnLoad.
    EXPECT_TRUE(part(path, "xl/workbook.xml").contains(R"(iterateDelta="0.0001" fullCalcOnLoad="1"/>)"));

    const auto budget = readWorkbookSheet(path, QStringLiteral("Budget"));
    ASSERT_TRUE(budget) << qPrintable(budget.error());
    // cell(row, column) is zero-based, so (0, 6) is G1, the bold header.
    EXPECT_EQ(budget->cell(0, 6)->text, QStringLiteral("Emp. Num."));
    EXPECT_TRUE(budget->cell(0, 6)->bold);
    EXPECT_EQ(budget->cell(1, 6)->kind, WorkbookCell::Kind::Text);
    EXPECT_EQ(budget->cell(1, 6)->text, QStringLiteral("0042"));
    // The @ number format marks the cell as text, which keeps 0042 from being taken for the number
    // 42.
    EXPECT_EQ(budget->cell(1, 6)->numberFormat, QStringLiteral("@"));
    EXPECT_FALSE(budget->cell(1, 6)->bold);
    // Column 3 (D) still holds its formulas with their old cached totals, since nothing
    // recalculates the file here.
    for (const auto &[row, total] : {std::pair{1, 260.0}, std::pair{2, 75.0}, std::pair{3, 580.0}}) {
        EXPECT_EQ(budget->cell(row, 3)->kind, WorkbookCell::Kind::Formula);
        EXPECT_DOUBLE_EQ(budget->cell(row, 3)->number, total);
    }
    EXPECT_EQ(budget->cell(0, 0)->text, QStringLiteral("Item"));

    // A second export adds no further formats.
    const QByteArray styles = part(path, "xl/styles.xml");
    // A second block at zero-based row 10, column 0 (A11) must reuse the text and bold formats
    // that the first write added.
    ASSERT_TRUE(writeTextCellsIntoWorkbook(path, QStringLiteral("Budget"), reportCells(10, 0)));
    EXPECT_EQ(part(path, "xl/styles.xml"), styles);
    // Both sheet names and their order are unchanged.
    EXPECT_EQ(readWorkbookOutline(path)->sheets, (QStringList{QStringLiteral("Budget"), QStringLiteral("Notes")}));
}

TEST_F(XlsxInPlaceTest, OverwrittenSharedFormulaLeavesItsOtherCellsAndDropsTheCalculationChain)
{
    const QString path = copyOf("shared-formulas.xlsx");
    xlsx::TextCells cells;
    // {1, 3} is D2, the master of the shared formula in this fixture.
    cells[{1, 3}] = {QStringLiteral("0042"), false};
    ASSERT_TRUE(writeTextCellsIntoWorkbook(path, QStringLiteral("Budget"), cells));

    const auto budget = readWorkbookSheet(path, QStringLiteral("Budget"));
    ASSERT_TRUE(budget);
    EXPECT_EQ(budget->cell(1, 3)->text, QStringLiteral("0042"));
    // The cells that shared D2's formula now hold their own shifted formulas, B3+C3 and B4+C4, and
    // keep their cached results.
    EXPECT_EQ(budget->cell(2, 3)->text, QStringLiteral("B3+C3"));
    EXPECT_DOUBLE_EQ(budget->cell(2, 3)->number, 75);
    EXPECT_EQ(budget->cell(3, 3)->text, QStringLiteral("B4+C4"));

    QStringList names;
    for (const auto &[name, data] : packageParts(path)) {
        names << name;
        // Dropping calcChain.xml also means removing its content type and its workbook
        // relationship, or the package would still point at a part that is gone.
        if (name == u"[Content_Types].xml" || name == u"xl/_rels/workbook.xml.rels") {
            EXPECT_FALSE(data.contains("calcChain")) << name.toStdString();
        }
    }
    EXPECT_FALSE(names.contains(QStringLiteral("xl/calcChain.xml")));
    // A part outside the edit, here the chart, stays byte for byte.
    EXPECT_EQ(part(path, "xl/charts/chart1.xml"), part(fixture("shared-formulas.xlsx"), "xl/charts/chart1.xml"));
}

TEST_F(XlsxInPlaceTest, WhatCannotBeWrittenIsRefusedAndTheFileStaysAsItWas)
{
    const QString text = dir.filePath(QStringLiteral("notes.xlsx"));
    const QString encrypted = dir.filePath(QStringLiteral("secret.xlsx"));
    const QString binary = dir.filePath(QStringLiteral("old.xlsx"));
    const QString large = dir.filePath(QStringLiteral("large.xlsx"));
    // Both compound-file cases start with these eight bytes. Only the one that also holds the
    // UTF-16 name EncryptedPackage after 504 zero bytes is to be reported as encrypted.
    const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QString stream = QStringLiteral("EncryptedPackage");
    const std::pair<QString, QByteArray> files[] = {
        {text, "not a workbook"},
        {encrypted, compound + QByteArray(504, '\0') + QByteArray(reinterpret_cast<const char *>(stream.utf16()), stream.size() * 2)},
        {binary, compound + QByteArray(1000, '\0')},
    };
    for (const auto &[path, bytes] : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        QFile file(copyOf("budget.xlsx"));
        ASSERT_TRUE(file.rename(large));
        // The QFile still names the copy when it is renamed, then grows it to one byte past
        // kWorkbookMaxFileSize, so the size limit is the only thing that can refuse it.
        ASSERT_TRUE(file.resize(kWorkbookMaxFileSize + 1));
    }
    const QString broken = copyOf("broken-sheet.xlsx");
    // An intact copy, written to with a sheet name it does not have.
    const QString budget = copyOf("budget.xlsx");

    const struct {
        QString path;
        QString sheet;
        const char *reason;
    } cases[] = {
        {text, QStringLiteral("Budget"), "it is not a zip package"},
        {encrypted, QStringLiteral("Budget"), "it is encrypted"},
        {binary, QStringLiteral("Budget"), "old binary Excel format (.xls)"},
        {large, QStringLiteral("Budget"), "larger than 100 MiB"},
        {broken, QStringLiteral("Budget"), "its sheet part xl/worksheets/sheet1.xml cannot be read"},
        {budget, QStringLiteral("Summary"), "has no sheet \"Summary\""},
    };
    // Each refusal must name the file with native separators, give its reason, and leave the
    // file's checksum unchanged.
    for (const auto &c : cases) {
        const QByteArray sum = checksum(c.path);
        const auto written = writeTextCellsIntoWorkbook(c.path, c.sheet, reportCells(0, 0));
        ASSERT_FALSE(written) << c.reason;
        EXPECT_TRUE(written.error().contains(QDir::toNativeSeparators(c.path))) << written.error().toStdString();
        EXPECT_TRUE(written.error().contains(QString::fromUtf8(c.reason))) << written.error().toStdString();
        EXPECT_EQ(checksum(c.path), sum) << c.reason;
    }
    // Three files were written and three copied into dir; any further file, hidden ones included,
    // would be a temporary left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file is left behind";
}
