/*
 * Edits single parts of an .xlsx package, either by streaming the XML through a reader and writer
 * or by splicing text at one found place. The worksheet and styles edits read every token without
 * namespace processing and re-emit it through copyToken, stepping in only at the few elements they
 * change; each tracks element depth to know where it stands. SheetRewriter merges the pending text
 * cells into the rows in row and column order, widens the dimension and row spans, writes out
 * shared formulas whose first cell was overwritten, and refuses cells inside array formulas.
 * addExportStyles outlines fonts and cellXfs first, then appends a bold font and the two text
 * formats only when missing, so their indices are known before the sheet is written. The workbook
 * and removal edits find one element's character offsets with findElement and change only that
 * span of the text.
 */
#include "platform/xlsxparts.h"

#include "platform/xlsxworkbook.h"

#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace qorid::xlsx {

namespace {

// Zero-based row and column indices stay below these bounds; they also serve as "past every row or
// column" when flushing pending cells.
constexpr int kMaxRows = kWorkbookMaxRows;
constexpr int kMaxColumns = kWorkbookMaxColumns;

// A reader that leaves prefixes as written: the copy must keep them.
void prepare(QXmlStreamReader &in) { in.setNamespaceProcessing(false); }

// Writes the token the reader stands on, unchanged in meaning.
void copyToken(const QXmlStreamReader &in, QXmlStreamWriter &out)
{
    switch (in.tokenType()) {
    case QXmlStreamReader::StartDocument:
        // A document without an XML declaration reports an empty version, so no declaration is
        // written and the output stays without one.
        if (in.documentVersion().isEmpty())
            break;
        if (in.isStandaloneDocument())
            out.writeStartDocument(in.documentVersion().toString(), true);
        else
            out.writeStartDocument(in.documentVersion().toString());
        break;
    // No end-of-document call: it would add a line feed after the root.
    case QXmlStreamReader::EndDocument: break;
    case QXmlStreamReader::StartElement:
        // Names and attributes are written by qualified name, so prefixes such as "x:" come out
        // exactly as read.
        out.writeStartElement(in.qualifiedName().toString());
        for (const QXmlStreamAttribute &attribute : in.attributes())
            out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        break;
    // The writer closes its innermost open element, so every copied end tag must match a start tag
    // the writer opened; the handlers that write their own start tags rely on this.
    case QXmlStreamReader::EndElement: out.writeEndElement(); break;
    case QXmlStreamReader::Characters:
        // CDATA sections stay CDATA rather than becoming escaped text.
        if (in.isCDATA())
            out.writeCDATA(in.text().toString());
        else
            out.writeCharacters(in.text().toString());
        break;
    case QXmlStreamReader::Comment: out.writeComment(in.text().toString()); break;
    case QXmlStreamReader::ProcessingInstruction:
        out.writeProcessingInstruction(in.processingInstructionTarget().toString(), in.processingInstructionData().toString());
        break;
    case QXmlStreamReader::EntityReference: out.writeEntityReference(in.name().toString()); break;
    case QXmlStreamReader::DTD: out.writeDTD(in.text().toString()); break;
    // Tokens with no counterpart, such as an invalid token, write nothing.
    default: break;
    }
}

// "x:" for an element written "x:worksheet", else empty.
QString prefixOf(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    // The colon is kept in the prefix: "x:worksheet" gives "x:", and "worksheet" gives an empty
    // string, so prefix + "c" works either way.
    return colon < 0 ? QString() : qualifiedName.left(colon + 1).toString();
}

// The reader's own message, with its line number, becomes the error.
Error parseError(const QXmlStreamReader &in) { return makeError(QStringLiteral("%1 (line %2)").arg(in.errorString()).arg(in.lineNumber())); }

// Characters XML cannot hold are written the spreadsheet way, "_x0001_".
QString cellText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // Tab, line feed and carriage return are allowed in XML and kept; every other code below
        // 0x20, and U+FFFE and U+FFFF, are escaped. Code 0x1F gives "_x001f_", toUpper makes it
        // "_X001F_", and the replace turns it into "_x001F_", with a lowercase x and uppercase hex
        // digits.
        if ((code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0xFFFE || code == 0xFFFF)
            out += QStringLiteral("_x%1_").arg(int(code), 4, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("_X"), QStringLiteral("_x"));
        else
            out += ch;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The worksheet

struct SharedMaster {
    // The formula text of a shared-formula first cell that was overwritten, with its zero-based
    // position, kept so that later cells of the group can be shifted from it.
    QString formula;
    int row = 0;
    int column = 0;
};

// Rewrites one worksheet in a single pass: the constructor groups the cells to write, and run()
// then consumes the reader once, so an instance serves one call.
class SheetRewriter {
public:
    SheetRewriter(const QByteArray &xml, const TextCells &cells, const ExportStyles &styles) : m_in(xml), m_out(&m_result.xml), m_styles(styles)
    {
        prepare(m_in);
        // TextCells is ordered by (row, column), so m_pending becomes rows in order, each holding
        // its columns in order. m_written grows to the bounding box: cells (1,1) and (4,3) give
        // rows 1 to 4 and columns 1 to 3, named "B2:D5".
        for (const auto &[place, cell] : cells) {
            m_pending[place.first][place.second] = cell;
            const CellRange one{place.first, place.second, place.first, place.second};
            m_written = m_hasWritten ? m_written.united(one) : one;
            m_hasWritten = true;
        }
    }

    Result<SheetEdit> run()
    {
        // Depth 1 is the root, 2 its children such as dimension and sheetData, 3 the rows and 4
        // the cells.
        int depth = 0;
        bool sawSheetData = false;
        while (!m_in.atEnd()) {
            m_in.readNext();
            if (m_in.isStartElement()) {
                ++depth;
                const auto name = m_in.name();
                if (depth == 1) {
                    // The root's prefix is reused for every element the rewriter creates, so new
                    // cells match the existing ones.
                    m_prefix = prefixOf(m_in.qualifiedName());
                } else if (depth == 2 && name == u"dimension") {
                    // Only the start tag is written here; the dimension's end tag is copied later
                    // by the generic branch.
                    writeDimension();
                    continue;
                } else if (depth == 2 && name == u"sheetData") {
                    sawSheetData = true;
                    // Rows count only inside sheetData, so other depth-3 elements are never taken
                    // as rows.
                    m_inSheetData = true;
                } else if (depth == 3 && m_inSheetData && name == u"row") {
                    startRow();
                    continue;
                } else if (depth == 4 && m_inRow && name == u"c") {
                    handleCell();
                    // A refusal ends the run at once, and the partial output is dropped with the
                    // error.
                    if (!m_refusal.isEmpty())
                        return makeError(m_refusal);
                    // handleCell reads through the cell's end tag, so that end never reaches this
                    // loop and its depth must be undone here.
                    --depth; // the cell's end was read with it
                    continue;
                }
                copyToken(m_in, m_out);
            } else if (m_in.isEndElement()) {
                // Pending cells right of the row's last existing cell go in before the row's end
                // tag is copied, so they land inside the row.
                if (depth == 3 && m_inRow)
                    finishRow();
                else if (depth == 2 && m_inSheetData)
                    finishSheetData();
                --depth;
                copyToken(m_in, m_out);
            } else {
                copyToken(m_in, m_out);
            }
        }
        if (m_in.hasError())
            return parseError(m_in);
        // Without sheetData there is no place for the cells.
        if (!sawSheetData)
            return makeError(QStringLiteral("it has no cell data"));
        // The result is moved out, which is another reason run() is called only once.
        return std::move(m_result);
    }

private:
    // Writes the dimension's start tag with ref widened to take the written cells. With ref
    // "A1:C3" and written "B2:E5" the union gives "A1:E5"; an unreadable ref is replaced by the
    // written range alone, and with nothing written ref stays as it was.
    void writeDimension()
    {
        m_out.writeStartElement(m_in.qualifiedName().toString());
        for (const QXmlStreamAttribute &attribute : m_in.attributes()) {
            QString value = attribute.value().toString();
            CellRange range;
            if (attribute.qualifiedName() == u"ref" && m_hasWritten)
                value = parseRangeName(value, range) ? range.united(m_written).name() : m_written.name();
            m_out.writeAttribute(attribute.qualifiedName().toString(), value);
        }
    }

    void startRow()
    {
        // The row attribute r is 1-based. When it is missing or invalid, the row after the
        // previous one is used; m_row starts at -1, so a first row without r becomes row 0. With
        // r="7", m_row becomes 6.
        bool ok = false;
        const int number = m_in.attributes().value(QLatin1String("r")).toInt(&ok);
        m_row = ok && number >= 1 ? number - 1 : m_row + 1;
        // Reset so that a first cell without r becomes column 0.
        m_column = -1;
        m_inRow = true;
        // Pending rows numbered below this one are written first as siblings before it, keeping
        // rows in order.
        writeNewRowsBefore(m_row);
        // The flush above erased only rows below m_row, so looking up this row afterwards finds
        // its pending cells if there are any.
        const auto targets = m_pending.find(m_row);
        m_out.writeStartElement(m_in.qualifiedName().toString());
        for (const QXmlStreamAttribute &attribute : m_in.attributes()) {
            QString value = attribute.value().toString();
            // The map is ordered, so begin and rbegin give the lowest and highest pending columns,
            // turned 1-based for spans.
            if (attribute.qualifiedName() == u"spans" && targets != m_pending.end())
                value = widenedSpans(value, targets->second.begin()->first + 1, targets->second.rbegin()->first + 1);
            m_out.writeAttribute(attribute.qualifiedName().toString(), value);
        }
    }

    // "1:5" widened to take columns first..last (from 1).
    static QString widenedSpans(const QString &spans, int first, int last)
    {
        // With spans "2:4" and pending columns 0 to 5, first is 1 and last is 6, so min and max
        // give "1:6". Unreadable spans are replaced by the pending columns alone.
        const QStringList parts = spans.split(u':');
        bool okFirst = false;
        bool okLast = false;
        if (parts.size() == 2) {
            const int from = parts[0].toInt(&okFirst);
            const int to = parts[1].toInt(&okLast);
            if (okFirst && okLast) {
                first = std::min(first, from);
                last = std::max(last, to);
            }
        }
        return QStringLiteral("%1:%2").arg(first).arg(last);
    }

    void handleCell()
    {
        int row = m_row;
        int column = m_column + 1;
        // Only the column of r is used; the cell always goes to the current row.
        const QString reference = m_in.attributes().value(QLatin1String("r")).toString();
        if (reference.isEmpty() || !parseCellName(reference, row, column))
            column = m_column + 1;
        m_column = column;
        // Pending cells left of this one are written first. With pending B and D and an existing
        // C, B is written before C, and D waits for a later cell or the row's end.
        writePendingCellsOfRow(m_row, column);
        auto rowTargets = m_pending.find(m_row);
        if (rowTargets != m_pending.end()) {
            const auto target = rowTargets->second.find(column);
            if (target != rowTargets->second.end()) {
                // m_arrays holds the arrays seen in cells copied earlier in this pass; an array's
                // first cell comes before the rest of its range in row order.
                if (const CellRange *array = arrayHolding(m_row, column)) {
                    // A spreadsheet program refuses to change part of an
                    // array formula; so does the export.
                    m_refusal = QStringLiteral("its cell %1 is part of the array formula in %2, which cannot be changed in part")
                                    .arg(spreadsheetCellName(m_row, column), array->name());
                    return;
                }
                // The old cell is consumed, its replacement is written in the same place, and the
                // entry is erased so that finishRow does not write it again.
                dropCell(m_row, column);
                writeTextCell(m_row, column, target->second);
                rowTargets->second.erase(target);
                return;
            }
        }
        // Cells that are not overwritten are copied, with shared-formula and array handling.
        copyCell();
    }

    // The array formula range (other than its first cell) holding a cell.
    const CellRange *arrayHolding(int row, int column) const
    {
        for (const CellRange &array : m_arrays) {
            const bool inside = row >= array.firstRow && row <= array.lastRow && column >= array.firstColumn && column <= array.lastColumn;
            // The first cell holds the array's formula and may be overwritten; every other cell of
            // the range is refused.
            if (inside && (row != array.firstRow || column != array.firstColumn))
                return &array;
        }
        return nullptr;
    }

    // Reads past the cell being overwritten, noting a formula it held.
    void dropCell(int row, int column)
    {
        // Depth 1 is inside the c element; the loop ends after reading </c>, so nothing of the old
        // cell is written.
        int depth = 1;
        while (depth > 0 && !m_in.atEnd()) {
            m_in.readNext();
            if (m_in.isStartElement()) {
                if (depth == 1 && m_in.name() == u"f") {
                    const auto attributes = m_in.attributes();
                    const QString type = attributes.value(QLatin1String("t")).toString();
                    const QString group = attributes.value(QLatin1String("si")).toString();
                    const bool master = attributes.hasAttribute(QLatin1String("ref"));
                    // readElementText reads through the f element's end tag, so depth is not
                    // raised for it.
                    const QString formula = m_in.readElementText(QXmlStreamReader::IncludeChildElements);
                    // Every overwritten formula is recorded, whether it is a first cell, a
                    // follower or a plain formula.
                    m_result.formulasRemoved << spreadsheetCellName(row, column);
                    if (type == u"shared" && master && !formula.isEmpty())
                        m_removedMasters.insert(group, SharedMaster{formula, row, column});
                    continue;
                }
                ++depth;
            } else if (m_in.isEndElement()) {
                --depth;
            }
        }
    }

    // Copies a cell that stays; a follower of a shared formula whose first
    // cell was overwritten gets the formula in full.
    void copyCell()
    {
        // The c start tag the reader stands on is written first, then its content until </c>.
        copyToken(m_in, m_out);
        int depth = 1;
        while (depth > 0 && !m_in.atEnd()) {
            m_in.readNext();
            if (m_in.isStartElement()) {
                // expandFollower has consumed the f element and written its replacement, so
                // neither depth nor the copy apply to it.
                if (depth == 1 && m_in.name() == u"f" && expandFollower())
                    continue;
                if (depth == 1 && m_in.name() == u"f")
                    noteArray();
                ++depth;
            } else if (m_in.isEndElement()) {
                --depth;
            }
            copyToken(m_in, m_out);
        }
    }

    void noteArray()
    {
        const auto attributes = m_in.attributes();
        CellRange range;
        // Only an array formula with a readable ref is recorded; the refusal check depends on it.
        if (attributes.value(QLatin1String("t")) == u"array" && parseRangeName(attributes.value(QLatin1String("ref")), range))
            m_arrays.push_back(range);
    }

    bool expandFollower()
    {
        const auto attributes = m_in.attributes();
        // Only followers, which are shared without ref, can be expanded, and only when their
        // group's first cell was overwritten earlier in this pass.
        if (attributes.value(QLatin1String("t")) != u"shared" || attributes.hasAttribute(QLatin1String("ref")))
            return false;
        const auto master = m_removedMasters.constFind(attributes.value(QLatin1String("si")).toString());
        if (master == m_removedMasters.constEnd())
            return false;
        const QString qualified = m_in.qualifiedName().toString();
        // The follower's own text is read and dropped, which also moves the reader past its end
        // tag.
        m_in.readElementText(QXmlStreamReader::IncludeChildElements);
        m_out.writeStartElement(qualified);
        // t and si are left out, so the formula no longer belongs to the group.
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.qualifiedName() != u"t" && attribute.qualifiedName() != u"si")
                m_out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        }
        // The shift is this cell's offset from the first cell. A first cell at B2 (1,1) holding
        // "A1+1" and a follower at B4 (3,1) give 2 rows and 0 columns, so "A3+1".
        m_out.writeCharacters(shiftFormula(master->formula, m_row - master->row, m_column - master->column));
        m_out.writeEndElement();
        return true;
    }

    void finishRow()
    {
        // kMaxColumns lies beyond every column index, so every remaining pending cell of the row
        // is written; the row's entry is then erased so that no later flush writes it again.
        writePendingCellsOfRow(m_row, kMaxColumns);
        m_pending.erase(m_row);
        m_inRow = false;
    }

    void finishSheetData()
    {
        // kMaxRows lies beyond every row index, so every remaining pending row is written.
        writeNewRowsBefore(kMaxRows);
        m_inSheetData = false;
    }

    void writePendingCellsOfRow(int row, int beforeColumn)
    {
        const auto targets = m_pending.find(row);
        if (targets == m_pending.end())
            return;
        auto &cells = targets->second;
        while (!cells.empty() && cells.begin()->first < beforeColumn) {
            writeTextCell(row, cells.begin()->first, cells.begin()->second);
            cells.erase(cells.begin());
        }
    }

    void writeNewRowsBefore(int row)
    {
        while (!m_pending.empty() && m_pending.begin()->first < row) {
            const auto &[number, cells] = *m_pending.begin();
            // A row whose pending cells are all gone is only erased, without writing an empty row.
            if (!cells.empty()) {
                m_out.writeStartElement(m_prefix + QStringLiteral("row"));
                // The new row's r is 1-based: row 6 is written as r="7".
                m_out.writeAttribute(QStringLiteral("r"), QString::number(number + 1));
                for (const auto &[column, cell] : cells)
                    writeTextCell(number, column, cell);
                m_out.writeEndElement();
            }
            m_pending.erase(m_pending.begin());
        }
    }

    void writeTextCell(int row, int column, const TextCell &cell)
    {
        m_out.writeStartElement(m_prefix + QStringLiteral("c"));
        m_out.writeAttribute(QStringLiteral("r"), spreadsheetCellName(row, column));
        // The style indices come from addExportStyles, which must have produced the styles part
        // these indices refer to.
        m_out.writeAttribute(QStringLiteral("s"), QString::number(cell.bold ? m_styles.boldText : m_styles.text));
        m_out.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        m_out.writeStartElement(m_prefix + QStringLiteral("is"));
        m_out.writeStartElement(m_prefix + QStringLiteral("t"));
        // xml:space="preserve" is written only when the text begins or ends with white space, so
        // the reading program keeps it.
        if (!cell.text.isEmpty() && (cell.text.front().isSpace() || cell.text.back().isSpace()))
            m_out.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        m_out.writeCharacters(cellText(cell.text));
        m_out.writeEndElement();
        m_out.writeEndElement();
        m_out.writeEndElement();
    }

    QXmlStreamReader m_in;
    // Declared before m_out, whose constructor takes this object's xml array.
    SheetEdit m_result;
    QXmlStreamWriter m_out;
    const ExportStyles &m_styles;
    // Row, then column, to cell; written entries are erased, so what remains is still to be
    // written.
    std::map<int, std::map<int, TextCell>> m_pending;
    // The first cells of overwritten shared formulas, keyed by si.
    QMap<QString, SharedMaster> m_removedMasters;
    std::vector<CellRange> m_arrays;
    // Non-empty when a cell was refused; run() returns it as the error.
    QString m_refusal;
    CellRange m_written;
    bool m_hasWritten = false;
    QString m_prefix;
    bool m_inSheetData = false;
    bool m_inRow = false;
    // The current row and cell, zero-based; -1 before the first.
    int m_row = -1;
    int m_column = -1;
};

// ---------------------------------------------------------------------------
// The styles

// An element (the reader on its start) written out alone, as the copy would
// write it, so that two fonts compare by their text.
QByteArray elementText(QXmlStreamReader &in)
{
    // Both fonts go through the same writer, so equal names and attributes in the same order give
    // equal bytes. The reader is left on the element's end tag.
    QByteArray text;
    QXmlStreamWriter out(&text);
    copyToken(in, out);
    int depth = 1;
    while (depth > 0 && !in.atEnd()) {
        in.readNext();
        if (in.isStartElement())
            ++depth;
        else if (in.isEndElement())
            --depth;
        copyToken(in, out);
    }
    return text;
}

// Replays a fragment made by elementText() into `out`; with `bold`, the
// font gets <b val="true"/> first and loses any bold it had.
void replayFont(const QByteArray &font, QXmlStreamWriter &out, bool bold)
{
    QXmlStreamReader in(font);
    // Namespace processing is off here too, so a prefixed fragment without its root's declarations
    // still reads.
    prepare(in);
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartDocument() || in.isEndDocument())
            continue;
        if (in.isStartElement()) {
            ++depth;
            // Any existing b child is skipped whole; skipCurrentElement reads its end tag, so
            // depth is undone here.
            if (bold && depth == 2 && in.name() == u"b") {
                in.skipCurrentElement();
                --depth;
                continue;
            }
            copyToken(in, out);
            // Right after the font's start tag, the bold mark is written with the font's prefix:
            // "<font><sz val="11"/><b/></font>" becomes "<font><b val="true"/><sz
            // val="11"/></font>".
            if (bold && depth == 1) {
                out.writeEmptyElement(prefixOf(in.qualifiedName()) + QStringLiteral("b"));
                out.writeAttribute(QStringLiteral("val"), QStringLiteral("true"));
            }
            continue;
        }
        if (in.isEndElement())
            --depth;
        copyToken(in, out);
    }
}

QByteArray boldFont(const QByteArray &font)
{
    // The bold form of a font, as bytes comparable with the ones elementText gives.
    QByteArray text;
    QXmlStreamWriter out(&text);
    replayFont(font, out, true);
    return text;
}

using XfAttributes = QMap<QString, QString>;

// Fonts and cellXfs in document order, so a vector index equals the fontId or the s value that
// refers to it.
struct StylesOutline {
    std::vector<QByteArray> fonts;
    std::vector<XfAttributes> cellXfs; // an xf with children counts as empty
    QString prefix;
};

// Collects the fonts and cell formats. elementText consumes each entry through its end tag, so
// depth is lowered right away.
Result<StylesOutline> outlineStyles(const QByteArray &xml)
{
    StylesOutline outline;
    QXmlStreamReader in(xml);
    prepare(in);
    int depth = 0;
    QString sectionName;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == 1)
                outline.prefix = prefixOf(in.qualifiedName());
            if (depth == 2)
                sectionName = in.name().toString();
            if (depth == 3 && sectionName == u"fonts" && in.name() == u"font") {
                outline.fonts.push_back(elementText(in));
                --depth;
            } else if (depth == 3 && sectionName == u"cellXfs" && in.name() == u"xf") {
                XfAttributes attributes;
                for (const QXmlStreamAttribute &attribute : in.attributes())
                    attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
                const QByteArray whole = elementText(in);
                --depth;
                // A format with alignment or protection is not one of ours.
                outline.cellXfs.push_back(whole.contains("><") ? XfAttributes{{QStringLiteral("#"), QString()}} : attributes);
            }
        } else if (in.isEndElement()) {
            if (depth == 2)
                sectionName.clear();
            --depth;
        }
    }
    if (in.hasError())
        return parseError(in);
    // Without a first font there is no default font to make bold.
    if (outline.fonts.empty())
        return makeError(QStringLiteral("its styles part has no fonts"));
    if (outline.cellXfs.empty())
        return makeError(QStringLiteral("its styles part has no cell formats"));
    return outline;
}

XfAttributes textFormat(int fontId)
{
    // numFmtId 49 is the built-in text format "@". applyFont is added only for a non-zero font, so
    // each format compares equal to one written by an earlier export.
    XfAttributes xf{{QStringLiteral("numFmtId"), QStringLiteral("49")}, {QStringLiteral("fontId"), QString::number(fontId)},
                    {QStringLiteral("fillId"), QStringLiteral("0")},    {QStringLiteral("borderId"), QStringLiteral("0")},
                    {QStringLiteral("xfId"), QStringLiteral("0")},      {QStringLiteral("applyNumberFormat"), QStringLiteral("1")}};
    if (fontId != 0)
        xf.insert(QStringLiteral("applyFont"), QStringLiteral("1"));
    return xf;
}

void writeFormat(QXmlStreamWriter &out, const QString &prefix, const XfAttributes &xf)
{
    // The attributes come in this fixed order instead of the QMap's alphabetical one; keys outside
    // the list are not written.
    out.writeEmptyElement(prefix + QStringLiteral("xf"));
    // In the order spreadsheet programs write them.
    for (const char *name : {"numFmtId", "fontId", "fillId", "borderId", "xfId", "applyNumberFormat", "applyFont"}) {
        const QString key = QString::fromLatin1(name);
        if (xf.contains(key))
            out.writeAttribute(key, xf.value(key));
    }
}

int indexOf(const std::vector<XfAttributes> &formats, const XfAttributes &wanted)
{
    // QMap equality compares all keys and values, so an existing xf with any extra attribute does
    // not match.
    const auto found = std::find(formats.begin(), formats.end(), wanted);
    return found == formats.end() ? -1 : int(found - formats.begin());
}

// ---------------------------------------------------------------------------
// Byte-keeping edits: the text is changed at one place only.

struct ElementPlace {
    qsizetype start = -1;  // where its start tag begins
    qsizetype tagEnd = -1; // just after its start tag
    qsizetype end = -1;    // just after its end (for an empty element, tagEnd)
};

} // namespace

QString CellRange::name() const
{
    // Rows (0,6) to (10,12) give "G1:M11".
    const QString first = spreadsheetCellName(firstRow, firstColumn);
    if (firstRow == lastRow && firstColumn == lastColumn)
        return first;
    return first + u':' + spreadsheetCellName(lastRow, lastColumn);
}

CellRange CellRange::united(const CellRange &other) const
{
    // The bounding box of both: (1,1,2,2) united with (4,0,4,0) gives (1,0,4,2).
    return {std::min(firstRow, other.firstRow), std::min(firstColumn, other.firstColumn), std::max(lastRow, other.lastRow),
            std::max(lastColumn, other.lastColumn)};
}

bool parseCellName(QStringView name, int &row, int &column)
{
    qsizetype i = 0;
    int letters = 0;
    // ASCII letters only, of either case, read in base 26 with A as 1: "AB" gives 1*26+2 = 28, so
    // column 27. The bound is checked at each step, so a long run of letters stops before it can
    // overflow.
    for (; i < name.size() && name[i].isLetter() && name[i].unicode() < 128; ++i) {
        letters = letters * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        if (letters > kMaxColumns)
            return false;
    }
    // At least one letter and one digit are needed; "$A$1" fails on the "$".
    if (i == 0 || i == name.size())
        return false;
    for (qsizetype d = i; d < name.size(); ++d) {
        if (!name[d].isDigit())
            return false;
    }
    bool ok = false;
    const int number = name.mid(i).toInt(&ok);
    // Rows 1 to kMaxRows; row and column are written only on success.
    if (!ok || number < 1 || number > kMaxRows)
        return false;
    row = number - 1;
    column = letters - 1;
    return true;
}

bool parseRangeName(QStringView name, CellRange &range)
{
    const qsizetype colon = name.indexOf(u':');
    const QStringView first = colon < 0 ? name : name.left(colon);
    const QStringView last = colon < 0 ? name : name.mid(colon + 1);
    CellRange parsed;
    if (!parseCellName(first, parsed.firstRow, parsed.firstColumn) || !parseCellName(last, parsed.lastRow, parsed.lastColumn))
        return false;
    // Reversed corners come out in order: "C3:A1" gives rows 0 to 2 and columns 0 to 2. range is
    // left alone on failure.
    range = CellRange{parsed.firstRow, parsed.firstColumn, parsed.firstRow, parsed.firstColumn}.united(
        CellRange{parsed.lastRow, parsed.lastColumn, parsed.lastRow, parsed.lastColumn});
    return true;
}

Result<ExportStyles> addExportStyles(const QByteArray &stylesXml)
{
    auto outline = outlineStyles(stylesXml);
    if (!outline)
        return makeError(outline.error());
    // Only the first font, the workbook's default, gets a bold form.
    const QByteArray bold = boldFont(outline->fonts.front());
    const auto existingBold = std::find(outline->fonts.begin(), outline->fonts.end(), bold);
    const bool addFont = existingBold == outline->fonts.end();
    // When no font matches, the distance equals the font count, which is the index the appended
    // font will get: with 3 fonts, the new one is font 3.
    const int boldFontId = int(existingBold - outline->fonts.begin());

    ExportStyles styles;
    std::vector<XfAttributes> added;
    // The plain format comes first, then the bold one. A format found keeps its index; a missing
    // one gets the next index after the existing and earlier added ones: with 5 cellXfs and
    // neither found, text is 5 and boldText is 6.
    for (const auto &[wanted, index] : {std::pair{textFormat(0), &styles.text}, std::pair{textFormat(boldFontId), &styles.boldText}}) {
        *index = indexOf(outline->cellXfs, wanted);
        if (*index < 0) {
            *index = int(outline->cellXfs.size() + added.size());
            added.push_back(wanted);
        }
    }
    // With nothing to add, the original bytes are returned unchanged.
    if (!addFont && added.empty()) {
        styles.xml = stylesXml;
        return styles;
    }

    QXmlStreamReader in(stylesXml);
    prepare(in);
    QXmlStreamWriter out(&styles.xml);
    int depth = 0;
    QString section;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == 2) {
                section = in.name().toString();
                if (section == u"fonts" || section == u"cellXfs") {
                    // Only an existing count attribute is updated; none is added where it is
                    // missing.
                    const qsizetype count = section == u"fonts" ? qsizetype(outline->fonts.size()) + (addFont ? 1 : 0)
                                                                : qsizetype(outline->cellXfs.size() + added.size());
                    out.writeStartElement(in.qualifiedName().toString());
                    for (const QXmlStreamAttribute &attribute : in.attributes())
                        out.writeAttribute(attribute.qualifiedName().toString(),
                                           attribute.qualifiedName() == u"count" ? QString::number(count) : attribute.value().toString());
                    // The start tag was written here, so the generic copy is skipped.
                    continue;
                }
            }
        } else if (in.isEndElement()) {
            // Appended before the section's end tag is copied, at the end of the list, so the new
            // entries take exactly the indices computed above.
            if (depth == 2 && section == u"fonts" && addFont)
                replayFont(bold, out, false);
            if (depth == 2 && section == u"cellXfs") {
                for (const XfAttributes &xf : added)
                    writeFormat(out, outline->prefix, xf);
            }
            --depth;
        }
        copyToken(in, out);
    }
    if (in.hasError())
        return parseError(in);
    return styles;
}

Result<SheetEdit> writeCellsIntoSheet(const QByteArray &sheetXml, const TextCells &cells, const ExportStyles &styles)
{
    // A fresh rewriter for each call, since run() consumes it.
    return SheetRewriter(sheetXml, cells, styles).run();
}

QString shiftFormula(const QString &formula, int rows, int columns)
{
    // A plain A1 reference: an optional "$", one to three letters, an optional "$", then digits.
    static const QRegularExpression reference(QStringLiteral("^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+)$"));
    QString out;
    const qsizetype n = formula.size();
    qsizetype i = 0;
    // "_", ".", "$" and "\" join a word, so names such as "_xlfn.X" and whole references like
    // "$A$1" stay one word; ":" does not, so both ends of "A1:B2" shift on their own.
    const auto isWordChar = [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'$' || ch == u'\\'; };
    while (i < n) {
        const QChar ch = formula[i];
        if (ch == u'"' || ch == u'\'' || ch == u'[') {
            // Text, a quoted sheet name or a bracketed part: copied as it is.
            const QChar close = ch == u'[' ? QChar(u']') : ch;
            // A doubled quote inside text or a sheet name is an escaped quote and does not end it;
            // brackets have no escape. Without a closing mark, the rest of the formula is copied
            // and the loop ends.
            qsizetype j = i + 1;
            while (j < n) {
                if (formula[j] == close) {
                    if (close != u']' && j + 1 < n && formula[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += formula.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (!isWordChar(ch)) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isWordChar(formula[j]))
            ++j;
        const QString word = formula.mid(i, j - i);
        const QChar next = j < n ? formula[j] : QChar();
        const auto match = reference.match(word);
        int row = 0;
        int column = 0;
        // A word followed by "(" is a function such as LOG10 and one followed by "!" is a sheet
        // name; neither moves. "SUM(A1,$B2)" shifted 1 down and 1 across gives "SUM(B2,$B3)": SUM
        // has no digits, A1 moves to B2, and $B2 keeps its column and moves its row.
        if (match.hasMatch() && next != u'(' && next != u'!' && parseCellName(QString(match.captured(2) + match.captured(4)), row, column)) {
            const bool fixedColumn = !match.captured(1).isEmpty();
            const bool fixedRow = !match.captured(3).isEmpty();
            const int newRow = fixedRow ? row : row + rows;
            const int newColumn = fixedColumn ? column : column + columns;
            // A reference moved off the sheet becomes "#REF!": A1 shifted one row up gives row -1.
            if (newRow < 0 || newRow >= kMaxRows || newColumn < 0 || newColumn >= kMaxColumns)
                out += QStringLiteral("#REF!");
            else
                out += match.captured(1) + spreadsheetColumnLetters(newColumn) + match.captured(3) + QString::number(newRow + 1);
        } else {
            out += word;
        }
        i = j;
    }
    return out;
}

namespace {

// The first element at `depth` called `name` (local part) for which
// `accept` holds, with its place in `text`.
template <typename Accept>
Result<ElementPlace> findElement(const QString &text, int wantedDepth, const Accept &accept)
{
    QXmlStreamReader in(text);
    prepare(in);
    int depth = 0;
    while (!in.atEnd()) {
        // Every token, white space included, is reported, so where the previous token ended is
        // where this start tag begins. Offsets count characters of the QString, matching the edits
        // made on text.
        const qsizetype start = in.characterOffset();
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == wantedDepth && accept(in)) {
                // For an empty element, skipping reads an end that adds no text, so end equals
                // tagEnd.
                ElementPlace place{start, in.characterOffset(), -1};
                in.skipCurrentElement();
                place.end = in.characterOffset();
                return place;
            }
        } else if (in.isEndElement()) {
            --depth;
        }
    }
    if (in.hasError())
        return parseError(in);
    // Not found is a success with every offset at -1, apart from a parse error.
    return ElementPlace{};
}

} // namespace

Result<QByteArray> requestFullCalculation(const QByteArray &workbookXml)
{
    // Edited as decoded text so findElement's offsets apply, then encoded back as UTF-8.
    QString text = QString::fromUtf8(workbookXml);
    // calcPr comes after the defined names and before these.
    static const QStringList later{QStringLiteral("oleSize"),        QStringLiteral("customWorkbookViews"), QStringLiteral("pivotCaches"),
                                   QStringLiteral("smartTagPr"),     QStringLiteral("smartTagTypes"),       QStringLiteral("webPublishing"),
                                   QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),   QStringLiteral("extLst")};
    QString prefix;
    QString flag;
    bool hasFlag = false;
    const auto calcPr = findElement(text, 2, [&](const QXmlStreamReader &in) {
        if (in.name() != u"calcPr")
            return false;
        hasFlag = in.attributes().hasAttribute(QLatin1String("fullCalcOnLoad"));
        flag = in.attributes().value(QLatin1String("fullCalcOnLoad")).toString();
        return true;
    });
    if (!calcPr)
        return makeError(calcPr.error());
    if (calcPr->start >= 0) {
        // Already "1" or "true": the bytes are returned untouched.
        if (flag == u"1" || flag == u"true")
            return workbookXml;
        QString tag = text.mid(calcPr->start, calcPr->tagEnd - calcPr->start);
        if (hasFlag) {
            static const QRegularExpression attribute(QStringLiteral("fullCalcOnLoad\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
            // The value is replaced whatever its quotes: fullCalcOnLoad='0' becomes
            // fullCalcOnLoad="1".
            tag.replace(attribute, QStringLiteral("fullCalcOnLoad=\"1\""));
        } else {
            // Inserted before "/>" or ">": "<calcPr/>" becomes "<calcPr fullCalcOnLoad="1"/>".
            tag.insert(tag.size() - (tag.endsWith(QLatin1String("/>")) ? 2 : 1), QStringLiteral(" fullCalcOnLoad=\"1\""));
        }
        // Only the start tag's span changes.
        text.replace(calcPr->start, calcPr->tagEnd - calcPr->start, tag);
        return text.toUtf8();
    }
    // No calcPr: one is put where the schema wants it.
    const auto root = findElement(text, 1, [&](const QXmlStreamReader &in) {
        // The new element takes the root's prefix.
        prefix = prefixOf(in.qualifiedName());
        return true;
    });
    // No root element found means there is no workbook content.
    if (!root || root->start < 0)
        return makeError(root ? QStringLiteral("its workbook part is empty") : root.error());
    // The first root child that must follow calcPr marks where it goes.
    const auto follower = findElement(text, 2, [&](const QXmlStreamReader &in) { return later.contains(in.name().toString()); });
    if (!follower)
        return makeError(follower.error());
    qsizetype at = follower->start;
    if (at < 0) {
        // Before the root's end tag.
        at = text.lastIndexOf(QStringLiteral("</") + prefix + QStringLiteral("workbook"));
        if (at < 0)
            return makeError(QStringLiteral("its workbook part has no end"));
    }
    text.insert(at, QStringLiteral("<%1calcPr fullCalcOnLoad=\"1\"/>").arg(prefix));
    return text.toUtf8();
}

Result<QByteArray> removeEntry(const QByteArray &xml, QStringView element, QStringView attribute, QStringView valueSuffix)
{
    QString text = QString::fromUtf8(xml);
    const auto place = findElement(text, 2, [&](const QXmlStreamReader &in) {
        if (in.name() != element)
            return false;
        for (const QXmlStreamAttribute &candidate : in.attributes()) {
            // The value test ignores case: the suffix "b.xml" matches "/xl/B.XML". Only the first
            // matching element is taken.
            if (candidate.name() == attribute && candidate.value().endsWith(valueSuffix, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
    if (!place)
        return makeError(place.error());
    if (place->start < 0)
        return xml;
    // Its start tag, content and end tag are cut; the white space around it stays.
    text.remove(place->start, place->end - place->start);
    return text.toUtf8();
}

} // namespace qorid::xlsx
