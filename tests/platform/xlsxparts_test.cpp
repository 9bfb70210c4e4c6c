// Edits of single workbook parts: cells put into a worksheet's XML in
// order, shared formulas written out when their first cell goes, formulas
// moved, the two text formats added once, and the workbook and relationship
// edits that keep every other byte.

#include "platform/xlsxparts.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::xlsx;

namespace {

// Drives the part-level XML editors on small hand-written fragments and compares their output byte
// for byte: writeCellsIntoSheet with a TextCells map, shiftFormula, addExportStyles,
// requestFullCalculation, removeEntry and the cell-name parsers. The helper edited puts
// kDeclaration in front of every sheet before the call and strips it from the result, so the
// expected strings hold only the element body. styles() fixes the plain and bold text style
// indexes at 7 and 8, which is why the written cells show s="7" or s="8".
const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Index 7 is the plain text format and 8 the bold one, as textCell and the bold cells in the
// expectations assume; the first member is left default-constructed.
ExportStyles styles() { return ExportStyles{{}, 7, 8}; }

// Runs the sheet edit and fails the test on an error, returning an empty string in that case. When
// removed is given, it receives the cells whose formulas the edit dropped.
std::string edited(const QByteArray &sheet, const TextCells &cells, QStringList *removed = nullptr)
{
    const auto result = writeCellsIntoSheet(kDeclaration + sheet, cells, styles());
    EXPECT_TRUE(result) << qPrintable(result.error());
    if (!result)
        return {};
    if (removed)
        *removed = result->formulasRemoved;
    // Cutting kDeclaration.size() bytes from the front relies on the writer leaving the
    // declaration unchanged at the start of its output.
    return result->xml.mid(kDeclaration.size()).toStdString();
}

// Builds the inline-string cell the writer is expected to emit, with style 7 (plain text) by
// default. The text is inserted unescaped, so callers pass only text without XML special
// characters.
std::string textCell(const char *name, const char *text, int style = 7)
{
    return QStringLiteral(R"(<c r="%1" s="%2" t="inlineStr"><is><t>%3</t></is></c>)")
        .arg(QLatin1String(name))
        .arg(style)
        .arg(QLatin1String(text))
        .toStdString();
}

} // namespace

TEST(XlsxSheetEdit, CellsGoInOrderIntoTheirRowsAndTheDimensionWidens)
{
    // The dimension B2:D4 must widen to A2:D6 because A3 lies left of it and A6 below it. The
    // row's own attributes and the mergeCells element after sheetData must pass through untouched.
    const QByteArray sheet =
        R"(<worksheet xmlns="m" xmlns:mc="c" xmlns:x14ac="a" mc:Ignorable="x14ac"><dimension ref="B2:D4"/><sheetData>)"
        R"(<row r="2" spans="2:4" x14ac:dyDescent="0.25"><c r="B2"><v>1</v></c><c r="D2" t="s"><v>0</v></c></row>)"
        R"(<row r="4"><c r="C4"><f>B2*2</f><v>2</v></c></row></sheetData><mergeCells count="1"><mergeCell ref="B5:C5"/></mergeCells></worksheet>)";
    TextCells cells;
    // Keys are zero-based {row, column}: {1, 2} is C2, {2, 0} is A3 and {5, 0} is A6. The second
    // value marks a bold cell.
    cells[{1, 2}] = {QStringLiteral("new C2"), false};
    // Bold, so D2 gets style 8, and its former shared-string value is replaced outright.
    cells[{1, 3}] = {QStringLiteral("over D2"), true};
    cells[{2, 0}] = {QStringLiteral("A3"), false};
    // C4 held a formula. Overwriting it reports C4 in formulasRemoved, while D2's plain value is
    // not reported.
    cells[{3, 2}] = {QStringLiteral("over C4"), false};
    cells[{5, 0}] = {QStringLiteral("A6"), false};
    QStringList removed;
    // New rows 3 and 6 are created with only r and slotted between the existing rows by number.
    // Within row 2, C2 lands between B2 and D2.
    const std::string expected =
        std::string(R"(<worksheet xmlns="m" xmlns:mc="c" xmlns:x14ac="a" mc:Ignorable="x14ac"><dimension ref="A2:D6"/><sheetData>)")
        + R"(<row r="2" spans="2:4" x14ac:dyDescent="0.25"><c r="B2"><v>1</v></c>)" + textCell("C2", "new C2") + textCell("D2", "over D2", 8)
        + R"(</row><row r="3">)" + textCell("A3", "A3") + R"(</row><row r="4">)" + textCell("C4", "over C4") + R"(</row><row r="6">)"
        + textCell("A6", "A6") + R"(</row></sheetData><mergeCells count="1"><mergeCell ref="B5:C5"/></mergeCells></worksheet>)";
    EXPECT_EQ(edited(sheet, cells, &removed), expected);
    EXPECT_EQ(removed, QStringList{QStringLiteral("C4")});
}

TEST(XlsxSheetEdit, EmptySheetRowsWithoutNumbersAndSpecialText)
{
    TextCells cells;
    // The leading space needs xml:space="preserve", and the control character U+0001, which XML
    // text cannot hold, is written as the _x0001_ escape.
    cells[{0, 1}] = {QStringLiteral(" padded\x01"), false};
    // The worksheet's x: prefix is reused for every element the writer adds, and the empty
    // self-closed sheetData is opened up to take the row.
    EXPECT_EQ(edited(R"(<x:worksheet xmlns:x="m"><x:sheetData/></x:worksheet>)", cells),
              R"(<x:worksheet xmlns:x="m"><x:sheetData><x:row r="1"><x:c r="B1" s="7" t="inlineStr"><x:is>)"
              R"(<x:t xml:space="preserve"> padded_x0001_</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)");

    // Rows and cells without numbers follow the one before them.
    TextCells second;
    second[{1, 1}] = {QStringLiteral("B2"), false};
    // Neither row nor c carries r here, so each is numbered after the one before it: the second
    // row is row 2 and its second cell is B2. B2's old value is replaced in place, and the
    // untouched elements gain no r.
    EXPECT_EQ(edited(R"(<worksheet><sheetData><row><c><v>1</v></c></row><row><c><v>2</v></c><c><v>3</v></c></row></sheetData></worksheet>)", second),
              R"(<worksheet><sheetData><row><c><v>1</v></c></row><row><c><v>2</v></c>)" + textCell("B2", "B2") + R"(</row></sheetData></worksheet>)");
}

TEST(XlsxSheetEdit, OverwrittenSharedFormulaMasterIsWrittenOutInItsOtherCells)
{
    // D2 is the master of shared formula si="0" over D2:E4, and E2 and D3 only refer to it. F3:F4
    // is a separate group (si="1") that the edit leaves alone.
    const QByteArray sheet =
        R"(<worksheet><sheetData>)"
        R"(<row r="2"><c r="D2"><f t="shared" ref="D2:E4" si="0">B2+$C$2</f><v>1</v></c><c r="E2"><f t="shared" si="0"/><v>2</v></c></row>)"
        R"(<row r="3"><c r="D3"><f t="shared" si="0"/><v>3</v></c><c r="F3"><f t="shared" ref="F3:F4" si="1">A1</f><v>4</v></c></row>)"
        R"(<row r="4"><c r="F4"><f t="shared" si="1"/><v>5</v></c></row></sheetData></worksheet>)";
    TextCells cells;
    // {1, 3} is D2, the master, so its formula text must be copied into the cells that share it
    // before the cell is overwritten.
    cells[{1, 3}] = {QStringLiteral("x"), false};
    QStringList removed;
    // Each dependent gets the master's formula shifted by its own offset. E2 is one column right,
    // so B2 becomes C2; D3 is one row down, so B2 becomes B3; the absolute $C$2 stays. The
    // dependents drop t and si and become plain formulas.
    EXPECT_EQ(edited(sheet, cells, &removed),
              R"(<worksheet><sheetData><row r="2">)" + textCell("D2", "x")
                  + R"(<c r="E2"><f>C2+$C$2</f><v>2</v></c></row>)"
                    R"(<row r="3"><c r="D3"><f>B3+$C$2</f><v>3</v></c><c r="F3"><f t="shared" ref="F3:F4" si="1">A1</f><v>4</v></c></row>)"
                    R"(<row r="4"><c r="F4"><f t="shared" si="1"/><v>5</v></c></row></sheetData></worksheet>)");
    // Only the overwritten master is reported, not the cells whose formulas were rewritten.
    EXPECT_EQ(removed, QStringList{QStringLiteral("D2")});
}

TEST(XlsxSheetEdit, PartOfAnArrayFormulaIsRefusedItsFirstCellIsNot)
{
    // A1 anchors an array formula over A1:A2, and A2 holds only a cached value.
    const QByteArray sheet = R"(<worksheet><sheetData><row r="1"><c r="A1"><f t="array" ref="A1:A2">B1:B2*2</f><v>2</v></c></row>)"
                             R"(<row r="2"><c r="A2"><v>4</v></c></row></sheetData></worksheet>)";
    TextCells second;
    second[{1, 0}] = {QStringLiteral("x"), false};
    // Writing into A2 alone is refused with a message that names the cell and the whole array
    // range.
    const auto refused = writeCellsIntoSheet(sheet, second, styles());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), QStringLiteral("its cell A2 is part of the array formula in A1:A2, which cannot be changed in part"));
    TextCells first;
    first[{0, 0}] = {QStringLiteral("x"), false};
    // Overwriting the anchor A1 is accepted.
    EXPECT_TRUE(writeCellsIntoSheet(sheet, first, styles()));
}

TEST(XlsxSheetEdit, XmlThatDoesNotParseIsAnError)
{
    TextCells cells;
    cells[{0, 0}] = {QStringLiteral("x"), false};
    // A mismatched closing tag fails to parse. The second input parses but has no sheetData to
    // write into.
    EXPECT_FALSE(writeCellsIntoSheet("<worksheet><sheetData></sheetDat></worksheet>", cells, styles()));
    EXPECT_FALSE(writeCellsIntoSheet("<worksheet></worksheet>", cells, styles()));
}

TEST(XlsxFormulaShift, RelativeReferencesMoveAndTheRestStays)
{
    // Each case gives a formula, a row and column offset, and the expected result. Absolute parts
    // of $B$2, B$2 and $B2 stay while the rest moves. LOG10, a function name that looks like a
    // reference, is left alone. Text in double quotes and quoted sheet names are not references,
    // but the cell after ! moves. A bare name like Totals stays, and 1.5E+3 is a number. Moving A1
    // up one row or XFD1 one column right leaves the sheet and gives #REF!.
    const struct {
        const char *formula;
        int rows;
        int columns;
        const char *shifted;
    } cases[] = {
        {"B2+C2", 1, 0, "B3+C3"},
        {"$B$2+B$2+$B2+B2", 1, 1, "$B$2+C$2+$B3+C3"},
        {"SUM(A1:A3)*LOG10(A1)", 2, 0, "SUM(A3:A5)*LOG10(A3)"},
        {"\"A1\"&A1&'My A1'!A1", 1, 0, "\"A1\"&A2&'My A1'!A2"},
        {"Sheet1!A1+Totals", 0, 1, "Sheet1!B1+Totals"},
        {"A1+1.5E+3", -1, 0, "#REF!+1.5E+3"},
        {"XFD1+1", 0, 1, "#REF!+1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shiftFormula(QString::fromLatin1(c.formula), c.rows, c.columns), QString::fromLatin1(c.shifted)) << c.formula;
}

TEST(XlsxStyles, TextFormatsAreAddedOnceWithABoldFontAndOtherIndexesStay)
{
    // There are two fonts and two cellXfs, so the new bold font becomes font 2, and the new text
    // and bold text formats take xf indexes 2 and 3.
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                              R"(<styleSheet xmlns="m"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><i/></font></fonts>)"
                              R"(<cellXfs count="2"><xf numFmtId="0" fontId="0"/><xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0">)"
                              R"(<alignment wrapText="1"/></xf></cellXfs></styleSheet>)";
    const auto first = addExportStyles(styles);
    ASSERT_TRUE(first) << qPrintable(first.error());
    EXPECT_EQ(first->text, 2);
    EXPECT_EQ(first->boldText, 3);
    // The new font copies the first font's size and name and adds b val="true". Both new xf
    // entries use numFmtId 49 with applyNumberFormat, and the bold one also sets applyFont. The
    // existing xf 1, although it has numFmtId 49, is not taken as the text format, and both counts
    // are raised.
    EXPECT_EQ(
        first->xml.toStdString(),
        std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<styleSheet xmlns="m"><fonts count="3"><font><sz val="11"/><name val="Calibri"/></font><font><i/></font>)"
                    R"(<font><b val="true"/><sz val="11"/><name val="Calibri"/></font></fonts>)"
                    R"(<cellXfs count="4"><xf numFmtId="0" fontId="0"/><xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0">)"
                    R"(<alignment wrapText="1"/></xf><xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
                    R"(<xf numFmtId="49" fontId="2" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyFont="1"/></cellXfs></styleSheet>)"));
    // Run on its own output, the edit finds both formats, adds nothing and returns the same
    // indexes.
    const auto second = addExportStyles(first->xml);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->xml, first->xml);
    EXPECT_EQ(second->text, 2);
    EXPECT_EQ(second->boldText, 3);

    // A stylesheet that lacks a fonts element is refused.
    EXPECT_FALSE(addExportStyles("<styleSheet><cellXfs><xf/></cellXfs></styleSheet>"));
}

TEST(XlsxWorkbookPart, FullCalculationIsRequestedWithOnlyThatAttributeAdded)
{
    // An existing calcPr gets fullCalcOnLoad="1", which replaces a single-quoted 0 and is written
    // with double quotes; a calcPr already set to 1 is left as it is. When calcPr is missing, one
    // is inserted with the workbook's prefix, before extLst if there is one and otherwise at the
    // end. UTF-8 bytes in names pass through unchanged.
    const struct {
        const char *workbook;
        const char *expected;
    } cases[] = {
        {R"(<workbook><sheets/><calcPr iterate="false"/><extLst/></workbook>)",
         R"(<workbook><sheets/><calcPr iterate="false" fullCalcOnLoad="1"/><extLst/></workbook>)"},
        {R"(<workbook><calcPr fullCalcOnLoad='0'></calcPr></workbook>)", R"(<workbook><calcPr fullCalcOnLoad="1"></calcPr></workbook>)"},
        {R"(<workbook><calcPr fullCalcOnLoad="1"/></workbook>)", R"(<workbook><calcPr fullCalcOnLoad="1"/></workbook>)"},
        {R"(<x:workbook xmlns:x="m"><x:definedNames/><x:extLst/></x:workbook>)",
         R"(<x:workbook xmlns:x="m"><x:definedNames/><x:calcPr fullCalcOnLoad="1"/><x:extLst/></x:workbook>)"},
        {"<workbook><sheets><sheet name=\"Caf\xC3\xA9\"/></sheets></workbook>",
         "<workbook><sheets><sheet name=\"Caf\xC3\xA9\"/></sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>"},
    };
    for (const auto &c : cases) {
        // The declaration and the newline are part of the input, so each case also checks that
        // they survive unchanged.
        const auto result = requestFullCalculation(kDeclaration + "\n" + c.workbook);
        ASSERT_TRUE(result) << c.workbook;
        EXPECT_EQ(*result, kDeclaration + "\n" + c.expected);
    }
}

TEST(XlsxRelationships, AnEntryIsCutOutAndEveryOtherByteStays)
{
    const QByteArray rels = kDeclaration
        + "\n<Relationships xmlns=\"r\">\n  <Relationship Id=\"rId1\" Type=\"t/styles\" Target=\"styles.xml\"/>"
          "<Relationship Id=\"rId9\" Type=\"t/calcChain\" Target=\"calcChain.xml\"/>\n</Relationships>";
    // Removes the Relationship element whose Type matches /calcChain, here t/calcChain.
    const auto result = removeEntry(rels, u"Relationship", u"Type", u"/calcChain");
    ASSERT_TRUE(result);
    // Only the element itself is cut: the indentation and the newline around the remaining entry
    // stay as they were.
    EXPECT_EQ(*result,
              kDeclaration
                  + "\n<Relationships xmlns=\"r\">\n  <Relationship Id=\"rId1\" Type=\"t/styles\" Target=\"styles.xml\"/>\n</Relationships>");
    // With no matching entry left, the call still succeeds and returns its input unchanged.
    const auto none = removeEntry(*result, u"Relationship", u"Type", u"/calcChain");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, *result);
}

TEST(XlsxCellNames, NamesAndRangesWithinTheSheet)
{
    int row = -1;
    int column = -1;
    // Row and column come back zero-based: XFD1048576 is the last cell of a sheet, so they are
    // 1048575 and 16383.
    EXPECT_TRUE(parseCellName(u"XFD1048576", row, column));
    EXPECT_EQ(row, 1048575);
    EXPECT_EQ(column, 16383);
    // A column past XFD, a row past 1048576, row 0, digits before letters, a missing row and
    // trailing letters are each refused.
    for (const char16_t *bad : {u"XFE1", u"A1048577", u"A0", u"1A", u"A", u"A1B"})
        EXPECT_FALSE(parseCellName(bad, row, column)) << QString::fromUtf16(bad).toStdString();
    CellRange range;
    // A range written backwards is normalized, so its name runs from the top-left corner to the
    // bottom-right one.
    ASSERT_TRUE(parseRangeName(u"E6:A1", range));
    EXPECT_EQ(range.name(), QStringLiteral("A1:E6"));
    // Braces around the temporary keep the macro from splitting at its commas. A single-cell range
    // prints as one cell name: zero-based row 2, column 6 is G3.
    EXPECT_EQ((CellRange{2, 6, 2, 6}.name()), QStringLiteral("G3"));
}
