// CSV files as HR systems export them: separators, quoting, byte-order
// marks and line endings that must be read, and the malformed files that
// must be refused with the file, row and column named.

#include "cardholders/csvtable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// The name is passed to parseCsv only for messages; every expected refusal begins with it.
const QString kFile = QStringLiteral("staff.csv");

// name becomes the test's suffix, and bytes is the raw input. separator, header and rows are what
// parsing must produce from it.
struct GoodCase {
    const char *name;
    QByteArray bytes;
    QChar separator;
    QStringList header;
    std::vector<QStringList> rows;
};

class CsvGoodInputTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(CsvGoodInputTest, ReadsTheHeaderAndEveryRow)
{
    const GoodCase &c = GetParam();
    // Parses from memory, so no file is involved.
    const auto table = parseCsv(c.bytes, kFile);
    ASSERT_TRUE(table.ok()) << table.error().toStdString();
    EXPECT_EQ(table->separator, c.separator);
    EXPECT_EQ(table->header, c.header);
    // A size mismatch stops the test here, so the indexing below stays in range.
    ASSERT_EQ(table->rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(table->rows[i].cells, c.rows[i]) << "row " << i;
}

const QStringList kHeader{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Dept")};

// "Ann, Jr" in the semicolon case stays one cell because ";" is chosen as the separator. The BOM
// is stripped from the first header name and the UTF-8 bytes are decoded. In quoted fields a
// doubled quote becomes one quote and CRLF is kept inside the cell. Both ",," and "\"\"" give an
// empty cell; QString() equals an empty string here. The header's only comma sits inside quotes,
// against two semicolons, so ";" wins. Blank lines, including a lone CRLF, are skipped. A header
// with no rows is accepted.
INSTANTIATE_TEST_SUITE_P(Inputs, CsvGoodInputTest,
                         ::testing::Values(GoodCase{"comma_lf",
                                                    "Id,Name,Dept\n1,Ann,Sales\n2,Bob,IT\n",
                                                    QLatin1Char(','),
                                                    kHeader,
                                                    {{QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Sales")},
                                                     {QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("IT")}}},
                                           GoodCase{"semicolon_crlf_no_final_break",
                                                    "Id;Name;Dept\r\n1;Ann, Jr;Sales\r\n2;Bob;IT",
                                                    QLatin1Char(';'),
                                                    kHeader,
                                                    {{QStringLiteral("1"), QStringLiteral("Ann, Jr"), QStringLiteral("Sales")},
                                                     {QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("IT")}}},
                                           GoodCase{"bom_and_utf8",
                                                    "\xEF\xBB\xBFId,Name,Dept\n1,J\xC3\xBCrgen,F\xC3\xB6rderung\n",
                                                    QLatin1Char(','),
                                                    kHeader,
                                                    {{QStringLiteral("1"), QString::fromUtf8("J\u00fcrgen"), QString::fromUtf8("F\u00f6rderung")}}},
                                           GoodCase{"quoted_separators_quotes_and_line_breaks",
                                                    "Id,Name,Dept\n1,\"Smith, \"\"Jo\"\"\",\"Line one\r\nline two\"\n2,,\"\"\n",
                                                    QLatin1Char(','),
                                                    kHeader,
                                                    {{QStringLiteral("1"), QStringLiteral("Smith, \"Jo\""), QStringLiteral("Line one\r\nline two")},
                                                     {QStringLiteral("2"), QString(), QString()}}},
                                           GoodCase{"header_semicolons_outnumber_commas_in_quotes",
                                                    "\"Id,x\";Name;Dept\n1;a,b;c\n",
                                                    QLatin1Char(';'),
                                                    {QStringLiteral("Id,x"), QStringLiteral("Name"), QStringLiteral("Dept")},
                                                    {{QStringLiteral("1"), QStringLiteral("a,b"), QStringLiteral("c")}}},
                                           GoodCase{"empty_lines_skipped",
                                                    "Id,Name,Dept\n\n1,Ann,Sales\n\r\n\n",
                                                    QLatin1Char(','),
                                                    kHeader,
                                                    {{QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Sales")}}},
                                           GoodCase{"header_only", "Id,Name,Dept\r\n", QLatin1Char(','), kHeader, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CsvTableTest, RowsAreCountedAsRecordsFromTheHeader)
{
    const auto table = parseCsv("Id,Note\n1,\"two\nlines\"\n2,x\n", kFile);
    ASSERT_TRUE(table.ok()) << table.error().toStdString();
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[0].row, 2);
    EXPECT_EQ(table->rows[1].row, 3);
    EXPECT_EQ(table->columnIndex(QStringLiteral(" note ")), 1);
    EXPECT_EQ(table->columnIndex(QStringLiteral("Missing")), -1);
}

// message is compared with the error text exactly, so any change in wording breaks these cases.
struct BadCase {
    const char *name;
    QByteArray bytes;
    const char *message; // the whole refusal
};

class CsvBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvBadInputTest, IsRefusedNamingFileRowAndColumn)
{
    const BadCase &c = GetParam();
    const auto table = parseCsv(c.bytes, kFile);
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.error(), QString::fromUtf8(c.message));
}

// Rows count from the header as 1, and columns start at 1. The header name is shown in parentheses
// when the column exists in the header. "binary" gives an explicit length of 17 because a
// QByteArray built from a bare char pointer would stop at the first zero byte: 8 + 2 + 4 + 3 = 17.
// A short row is reported at its first missing column and a long row at its first extra one. The
// duplicate header is found although "Id" and "id" differ in case.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CsvBadInputTest,
    ::testing::Values(
        BadCase{"empty", "", "staff.csv is empty: a header row naming the columns is needed"},
        BadCase{"only_line_breaks", "\r\n\n", "staff.csv is empty: a header row naming the columns is needed"},
        BadCase{"binary", QByteArray("Id,Name\n1,\x89PNG\0\0\x01", 17),
                "staff.csv, row 2, column 2 (Name): binary data (a zero byte): this is not a CSV text file"},
        BadCase{"latin1", "Id,Name\n1,J\xFCrgen\n",
                "staff.csv, row 2, column 2 (Name): bytes that are not UTF-8 text: this is not a CSV text file in UTF-8"},
        BadCase{"fewer_columns", "Id,Name,Dept\n1,Ann,Sales\n2,Bob\n",
                "staff.csv, row 3, column 3: the row has 2 columns where the header row has 3"},
        BadCase{"more_columns", "Id;Name\n1;Ann;Sales\n", "staff.csv, row 2, column 3: the row has 3 columns where the header row has 2"},
        BadCase{"unterminated_quote", "Id,Name\n1,\"Ann\n2,Bob\n", "staff.csv, row 2, column 2: the quote that opens the field is never closed"},
        BadCase{"text_after_quote", "Id,Name\n1,\"Ann\"x\n", "staff.csv, row 2, column 2: text after the closing quote of a quoted field"},
        BadCase{"duplicate_header", "Id,Name,id\n1,2,3\n", "staff.csv, row 1, column 3 (id): the header row names this column twice"}),
    [](const auto &info) { return std::string(info.param.name); });

// readCsvFile keeps only the file's name, not its directory, in fileName. A missing file is
// refused with its name in the message.
TEST(CsvTableTest, ReadsAFileAndNamesAMissingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hr.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Id,Name\n7,Eve\n");
    file.close();
    const auto table = readCsvFile(path);
    ASSERT_TRUE(table.ok()) << table.error().toStdString();
    EXPECT_EQ(table->fileName, QStringLiteral("hr.csv"));
    EXPECT_EQ(table->rows.at(0).cells, (QStringList{QStringLiteral("7"), QStringLiteral("Eve")}));

    const auto missing = readCsvFile(dir.filePath(QStringLiteral("none.csv")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("none.csv")));
}

} // namespace
