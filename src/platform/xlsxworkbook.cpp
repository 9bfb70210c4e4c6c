/*
 * Reads and writes .xlsx workbooks. Reading opens the zip package with minizip, finds the sheets
 * through the workbook part and its relationships, reads shared strings and styles once, then
 * parses each sheet's XML into cells keyed by zero-based (row, column). A whole workbook is
 * written with libxlsxwriter. Writing text cells into an existing workbook instead rebuilds the
 * package entry by entry: untouched parts are copied raw, and the sheet, styles, workbook and
 * relationship parts may be replaced or dropped. Both write paths go through replaceFile, and
 * every reader keeps the unzip handle's holder alive for as long as it reads.
 */
#include "platform/xlsxworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace qorid {

// Looks up the zero-based (row, column) place: an absent place gives nullptr, and a found pointer
// points into `cells`, so it holds only until that map changes.
const WorkbookCell *WorkbookSheet::cell(int row, int column) const
{
    const auto found = cells.find({row, column});
    return found == cells.end() ? nullptr : &found->second;
}

// Turns a zero-based column into bijective base-26 letters, built from the right. Column 27 gives
// n = 28: (28-1)%26 = 1 prepends 'B', then n becomes 27/26 = 1, which prepends 'A', giving "AB".
// Column 0 gives "A", and a negative column gives an empty string because the loop never runs.
QString spreadsheetColumnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Zero-based (row, column) as an A1 name: (0, 0) is "A1" and (9, 27) is "AB10".
QString spreadsheetCellName(int row, int column) { return spreadsheetColumnLetters(column) + QString::number(row + 1); }

namespace {

// ---------------------------------------------------------------------------
// Reading: the parts of the zip package

struct ZipCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so unzClose never sees null.
    void operator()(void *zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// The entry `name` of the package; nullopt when it is missing or unreadable.
std::optional<QByteArray> readEntry(unzFile zip, const QString &name)
{
    // 2: names compared without regard to case, as packages vary.
    if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK)
        return std::nullopt;
    // unzLocateFile made the entry current. Its directory info gives the declared size, which is
    // checked before any bytes are read.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    // A part larger than a worksheet could ever need is refused rather than read.
    constexpr quint64 kMaxPart = 512ull * 1024 * 1024;
    if (info.uncompressed_size > kMaxPart) {
        unzCloseCurrentFile(zip);
        return std::nullopt;
    }
    QByteArray data;
    // Reserving the declared size avoids repeated growth; kMaxPart above bounds it.
    data.reserve(qsizetype(info.uncompressed_size));
    char buffer[65536];
    int got = 0;
    // Reading stops at 0 (end of entry) or at a negative error code, which `got` keeps for the
    // check below.
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, got);
    // The close checks the CRC over the bytes read. It runs even after a read error, so the entry
    // is not left open.
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (got < 0 || !crcOk)
        return std::nullopt;
    return data;
}

// The text of the element the reader stands on (<si> or <is>): its <t>
// runs, without phonetic hints.
QString collectRunText(QXmlStreamReader &xml)
{
    // `depth` starts at 1 for the element the reader stands on. Each other nested start adds one
    // and each end takes one, so the loop stops right after that element's own end tag. <t> is
    // consumed whole by readElementText and <rPh> by skipCurrentElement, so neither changes the
    // depth; <si><r><t>a</t></r><r><t>b</t></r></si> gives "ab".
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// Each <si> adds one entry in document order, so a list position is the index that a cell of type
// "s" names. A missing or empty part gives an empty list.
QStringList readSharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"si")
            strings << collectRunText(xml);
    }
    return strings;
}

// Excel's built-in number formats that a cell may name by number only.
QString builtInNumberFormat(int id)
{
    // Only these ids are known; any other id that the styles part does not define gives an empty
    // format.
    static const QHash<int, QString> formats{
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {14, QStringLiteral("mm-dd-yy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")},
        {49, QStringLiteral("@")},
    };
    return formats.value(id);
}

struct CellStyle {
    QString numberFormat;
    bool bold = false;
};

// Reads the styles in one pass. Custom numFmt codes go by id, each <font> under <fonts> gets one
// bold flag, and each <xf> under <cellXfs> becomes one CellStyle in document order, so a vector
// index equals a cell's "s" attribute. `section` names the list now open; <cellStyleXfs> sets it
// to its own name, so its <xf> entries are not taken.
std::vector<CellStyle> readStyles(const QByteArray &data)
{
    QHash<int, QString> customFormats;
    std::vector<bool> boldFonts;
    std::vector<CellStyle> styles;
    QXmlStreamReader xml(data);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        // Closing <fonts> or <cellXfs> clears the section, so a later <font> or <xf> in another
        // list is not counted.
        if (xml.isEndElement() && (xml.name() == u"fonts" || xml.name() == u"cellXfs"))
            section.clear();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attrs = xml.attributes();
        if (name == u"numFmt") {
            // The schema puts <numFmts> before <cellXfs>, so every custom code is already known
            // when an <xf> names it.
            customFormats.insert(attrs.value(QLatin1String("numFmtId")).toInt(), attrs.value(QLatin1String("formatCode")).toString());
        } else if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs") {
            section = name.toString();
        } else if (name == u"font" && section == u"fonts") {
            boldFonts.push_back(false);
        } else if (name == u"b" && section == u"fonts" && !boldFonts.empty()) {
            const auto val = attrs.value(QLatin1String("val"));
            // <b/> without "val" means bold; "0" or "false" means not bold.
            boldFonts.back() = val.isEmpty() || val == u"1" || val == u"true";
        } else if (name == u"xf" && section == u"cellXfs") {
            const int formatId = attrs.value(QLatin1String("numFmtId")).toInt();
            const int fontId = attrs.value(QLatin1String("fontId")).toInt();
            CellStyle style;
            // A custom code defined under a built-in id takes precedence over the built-in one.
            style.numberFormat = customFormats.contains(formatId) ? customFormats.value(formatId) : builtInNumberFormat(formatId);
            // A font id outside the fonts read gives not bold.
            style.bold = fontId >= 0 && std::size_t(fontId) < boldFonts.size() && boldFonts[std::size_t(fontId)];
            styles.push_back(style);
        }
    }
    return styles;
}

// "C5" as (4, 2); nullopt for anything else.
std::optional<std::pair<int, int>> parseCellName(QStringView name)
{
    // Letter case is ignored by toUpper. "AB12" gives A = 1, then 1*26 + 2 = 28, row 12, so the
    // result is (11, 27). The loop gives up as soon as the column passes kWorkbookMaxColumns.
    int column = 0;
    qsizetype i = 0;
    for (; i < name.size() && name[i].isLetter(); ++i) {
        column = column * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        if (column > kWorkbookMaxColumns)
            return std::nullopt;
    }
    bool ok = false;
    const int row = name.mid(i).toInt(&ok);
    // Rejects names with no letters, a missing or non-numeric row, row 0, or a row past
    // kWorkbookMaxRows, such as "5", "C" or "C0".
    if (i == 0 || !ok || row < 1 || row > kWorkbookMaxRows)
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

// Reads one <c> element into `sheet`. `row` comes from the enclosing <row>. `column` is the
// running position the caller keeps, so a cell without "r" lands just after the previous one.
Status readCell(QXmlStreamReader &xml, int row, int &column, const QStringList &shared, const std::vector<CellStyle> &styles, WorkbookSheet &sheet)
{
    const auto attrs = xml.attributes();
    // An "r" reference overrides both. The row change stays local to this cell, while the column
    // change carries on to the next cell.
    if (const auto ref = attrs.value(QLatin1String("r")); !ref.isEmpty()) {
        const auto place = parseCellName(ref);
        if (!place)
            return makeError(QStringLiteral("a cell reference \"%1\" that cannot be read").arg(ref.toString()));
        row = place->first;
        column = place->second;
    }
    const QString type = attrs.value(QLatin1String("t")).toString();
    // A missing "s" reads as 0, so the first cellXfs style applies. An index outside the list
    // leaves no format and not bold.
    const int styleIndex = attrs.value(QLatin1String("s")).toInt();
    WorkbookCell cell;
    if (styleIndex >= 0 && std::size_t(styleIndex) < styles.size()) {
        cell.numberFormat = styles[std::size_t(styleIndex)].numberFormat;
        cell.bold = styles[std::size_t(styleIndex)].bold;
    }
    QString value;
    QString formula;
    bool hasValue = false;
    // <v> holds the cached value, <f> the formula and <is> inline rich text. Any other child is
    // skipped whole, so the loop ends at </c>.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value = xml.readElementText();
            hasValue = true;
        } else if (xml.name() == u"f") {
            formula = xml.readElementText();
        } else if (xml.name() == u"is") {
            value = collectRunText(xml);
            hasValue = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!formula.isEmpty()) {
        cell.kind = WorkbookCell::Kind::Formula;
        cell.text = formula;
        cell.number = value.toDouble();
    } else if (!hasValue) {
        cell.kind = WorkbookCell::Kind::Blank;
    } else if (type == u"s") {
        const int index = value.toInt();
        cell.kind = WorkbookCell::Kind::Text;
        // A shared-string index out of range gives empty text.
        cell.text = index >= 0 && index < shared.size() ? shared.at(index) : QString();
    } else if (type == u"inlineStr" || type == u"str" || type == u"e") {
        cell.kind = WorkbookCell::Kind::Text;
        cell.text = value;
    } else if (type == u"b") {
        cell.kind = WorkbookCell::Kind::Boolean;
        cell.number = value == u"1" ? 1 : 0;
    } else {
        cell.kind = WorkbookCell::Kind::Number;
        cell.number = value.toDouble();
    }
    // A blank cell is stored only when it carries a format or bold, so an unstyled empty <c/>
    // leaves no entry. A repeated place keeps the later cell.
    if (cell.kind != WorkbookCell::Kind::Blank || !cell.numberFormat.isEmpty() || cell.bold)
        sheet.cells[{row, column}] = cell;
    // The column advances past this cell whether or not it was stored.
    ++column;
    return Status::success();
}

// Scans every element of the sheet part. `row` starts at -1, so a first <row> without "r" becomes
// row 0, and a cell before any <row> is placed in row 0. Elements other than <row>, <c> and <col>
// are ignored.
Status readSheet(const QByteArray &data, const QStringList &shared, const std::vector<CellStyle> &styles, WorkbookSheet &sheet)
{
    QXmlStreamReader xml(data);
    int row = -1;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"row") {
            const int number = attrs.value(QLatin1String("r")).toInt();
            // r="5" gives row 4; a following <row> without "r" then gives row 5.
            row = number > 0 ? number - 1 : row + 1;
            column = 0;
        } else if (xml.name() == u"c") {
            // The first cell that cannot be read aborts the whole sheet.
            if (Status read = readCell(xml, std::max(row, 0), column, shared, styles, sheet); !read)
                return read;
        } else if (xml.name() == u"col") {
            const int first = attrs.value(QLatin1String("min")).toInt();
            // "min" and "max" are 1-based and inclusive, and "max" is capped: min=2 max=4 sets the
            // widths of zero-based columns 1 to 3.
            const int last = std::min(attrs.value(QLatin1String("max")).toInt(), kWorkbookMaxColumns);
            // The file holds the width with the cell padding, in units of
            // the default font's digit (7 pixels, 5 of padding); the writer
            // takes characters, so the padding comes off again here.
            const double stored = attrs.value(QLatin1String("width")).toDouble();
            // A stored width of 10.71 gives 10.71*7 = 74.97, rounded to 75. Taking off 5 gives 70,
            // and 70/7 is 10 characters. A width of 1 or less is kept as it is.
            const double width = stored > 1 ? std::max((std::round(stored * 7) - 5) / 7, 0.0) : stored;
            // `c >= 1` stops the loop at once when "min" is missing or zero.
            for (int c = first; c <= last && c >= 1; ++c)
                sheet.columnWidths[c - 1] = width;
        }
    }
    // Malformed XML fails the sheet with the parser's message.
    if (xml.hasError())
        return makeError(xml.errorString());
    return Status::success();
}

// The relationship id attribute of a <sheet>, whatever the namespace prefix.
QString relationshipId(const QXmlStreamAttributes &attrs)
{
    // Only the local name is compared, so r:id or any other prefix matches. The first match is
    // returned, and an empty string when there is none.
    for (const QXmlStreamAttribute &attr : attrs) {
        if (attr.name() == u"id")
            return attr.value().toString();
    }
    return {};
}

// The sheets' names and part names, in workbook order, and the active one.
Result<std::pair<std::vector<std::pair<QString, QString>>, int>> readSheetList(unzFile zip)
{
    // Both the workbook part and its relationships are required to list the sheets.
    const auto workbook = readEntry(zip, QStringLiteral("xl/workbook.xml"));
    const auto rels = readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels)
        return makeError(QStringLiteral("it has no workbook part"));
    QHash<QString, QString> targets;
    QXmlStreamReader relXml(*rels);
    while (!relXml.atEnd()) {
        relXml.readNext();
        if (relXml.isStartElement() && relXml.name() == u"Relationship") {
            QString target = relXml.attributes().value(QLatin1String("Target")).toString();
            // Targets are relative to "xl/" unless they are absolute. "worksheets/sheet1.xml" and
            // "/xl/worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml".
            target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(relXml.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    std::vector<std::pair<QString, QString>> sheets;
    // activeTab is returned unclamped; each caller clamps it to the sheet count.
    int active = 0;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A sheet whose relationship id is unknown gets an empty part name, which readEntry later
        // fails to find.
        if (xml.name() == u"workbookView")
            active = xml.attributes().value(QLatin1String("activeTab")).toInt();
        else if (xml.name() == u"sheet")
            sheets.emplace_back(xml.attributes().value(QLatin1String("name")).toString(), targets.value(relationshipId(xml.attributes())));
    }
    // An empty sheet list is an error, so callers can always clamp the active sheet to at least
    // index 0.
    if (xml.hasError() || sheets.empty())
        return makeError(QStringLiteral("its workbook part cannot be read"));
    return std::pair{sheets, active};
}

struct PackageStyles {
    QStringList shared;
    std::vector<CellStyle> styles;
};

// Both parts are optional. A missing or unreadable one gives an empty list, so shared-string cells
// become empty text and cells get no format.
PackageStyles readPackageStyles(unzFile zip)
{
    return {readSharedStrings(readEntry(zip, QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray())),
            readStyles(readEntry(zip, QStringLiteral("xl/styles.xml")).value_or(QByteArray()))};
}

// A missing part and a parse error both produce a message that names the sheet.
Result<WorkbookSheet> readPackageSheet(unzFile zip, const QString &name, const QString &part, const PackageStyles &styles)
{
    WorkbookSheet sheet;
    sheet.name = name;
    const auto data = readEntry(zip, part);
    if (!data)
        return makeError(QStringLiteral("its sheet \"%1\" cannot be read").arg(name));
    if (Status read = readSheet(*data, styles.shared, styles.styles, sheet); !read)
        return makeError(QStringLiteral("its sheet \"%1\" cannot be read: %2").arg(name, read.error()));
    return sheet;
}

// Shared strings and styles are read once and used for every sheet. The first sheet that fails
// fails the whole workbook.
Result<Workbook> readPackage(unzFile zip)
{
    const auto list = readSheetList(zip);
    if (!list)
        return makeError(list.error());
    const PackageStyles styles = readPackageStyles(zip);
    Workbook book;
    for (const auto &[name, part] : list->first) {
        auto sheet = readPackageSheet(zip, name, part, styles);
        if (!sheet)
            return makeError(sheet.error());
        book.sheets.push_back(std::move(sheet).value());
    }
    // An activeTab of 7 with 3 sheets becomes 2; the list is never empty, so the upper bound is at
    // least 0.
    book.activeSheet = std::clamp(list->second, 0, int(book.sheets.size()) - 1);
    return book;
}

// The sheet called `name` (exactly, else letter case aside): its name as the
// workbook writes it and its part.
std::optional<std::pair<QString, QString>> findSheet(const std::vector<std::pair<QString, QString>> &sheets, const QString &name)
{
    // The exact spelling wins, so "Data" is chosen over "data" when both exist. Otherwise the
    // first case-insensitive match in workbook order is taken.
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const auto &sheet : sheets) {
            if (sheet.first.compare(name, sensitivity) == 0)
                return sheet;
        }
    }
    return std::nullopt;
}

QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// Why `path` cannot be opened as a package, before minizip sees it: too
// large, or an OLE compound file (an encrypted workbook, or the old .xls).
Status checkPackageFile(const QString &path)
{
    // The size is checked before the file is opened. The message gives the limit in whole MiB by
    // integer division.
    const QFileInfo info(path);
    if (info.size() > kWorkbookMaxFileSize)
        return makeError(QStringLiteral("it is larger than %1 MiB").arg(kWorkbookMaxFileSize / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(file.errorString());
    static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Only a file that starts with the compound-file signature is refused here. Anything else,
    // including a file shorter than 8 bytes or one that is not a zip, passes on to minizip.
    if (!file.read(8).startsWith(compoundFile))
        return Status::success();
    // An encrypted workbook is a compound file holding "EncryptedPackage"
    // (its directory names are UTF-16).
    const QByteArray rest = file.readAll();
    const QString encrypted = QStringLiteral("EncryptedPackage");
    // The name's UTF-16 code units, as QString holds them, are searched for in the rest of the
    // file.
    const QByteArray utf16(reinterpret_cast<const char *>(encrypted.utf16()), encrypted.size() * 2);
    if (rest.contains(utf16))
        return makeError(QStringLiteral("it is encrypted (protected by a password); remove the password in the spreadsheet program first"));
    // Any other compound file is reported as the old binary format.
    return makeError(QStringLiteral("it is in the old binary Excel format (.xls), not an .xlsx package"));
}

// `holder` takes ownership of the handle. The returned raw unzFile is valid only while `holder`
// lives, so each caller keeps it in scope for every later read.
Result<unzFile> openPackage(const QString &path, ZipHandle &holder)
{
    if (Status checked = checkPackageFile(path); !checked)
        return makeError(checked.error());
    // QFile::encodeName gives the file-system encoding of the path that minizip's char path
    // expects.
    holder.reset(unzOpen64(QFile::encodeName(path).constData()));
    if (!holder)
        return makeError(QStringLiteral("it is not a zip package"));
    return static_cast<unzFile>(holder.get());
}

Error notAWorkbook(const QString &path, const QString &why)
{
    // Wraps a reason in a message that names the file with native separators.
    return makeError(QStringLiteral("\"%1\" is not an .xlsx workbook: %2").arg(nativePath(path), why));
}

// ---------------------------------------------------------------------------
// Writing

struct WorkbookWriter {
    // The workbook handle is owned here until workbook_close in writeTo.
    lxw_workbook *book = nullptr;
    // There is one format per distinct (number format, bold) pair, and every cell that shares the
    // pair reuses it.
    std::map<std::pair<QString, bool>, lxw_format *> formats;

    // An unstyled cell gets nullptr, the writer's default format. operator[] first inserts a null
    // entry, which is then filled once; two bold "0.00" cells share one format.
    lxw_format *formatFor(const WorkbookCell &cell)
    {
        if (cell.numberFormat.isEmpty() && !cell.bold)
            return nullptr;
        auto &format = formats[{cell.numberFormat, cell.bold}];
        if (!format) {
            format = workbook_add_format(book);
            if (!cell.numberFormat.isEmpty())
                format_set_num_format(format, cell.numberFormat.toUtf8().constData());
            if (cell.bold)
                format_set_bold(format);
        }
        return format;
    }

    // Maps each cell kind to the matching writer call and returns the writer's error code.
    lxw_error writeCell(lxw_worksheet *sheet, int row, int column, const WorkbookCell &cell)
    {
        lxw_format *format = formatFor(cell);
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(column);
        switch (cell.kind) {
        case WorkbookCell::Kind::Text:
            // Empty text is written as a blank cell, so any format on it survives without a string
            // being stored.
            return cell.text.isEmpty() ? worksheet_write_blank(sheet, r, c, format)
                                       : worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), format);
        case WorkbookCell::Kind::Number: return worksheet_write_number(sheet, r, c, cell.number, format);
        case WorkbookCell::Kind::Boolean: return worksheet_write_boolean(sheet, r, c, cell.number != 0, format);
        case WorkbookCell::Kind::Formula:
            // The reader stores formulas without "=", so one is put back. cell.number is passed as
            // the cached result shown until the formula is recalculated.
            return worksheet_write_formula_num(sheet, r, c, (QStringLiteral("=") + cell.text).toUtf8().constData(), format, cell.number);
        case WorkbookCell::Kind::Blank: return worksheet_write_blank(sheet, r, c, format);
        }
        // Reached only for a kind value outside the enumeration.
        return LXW_NO_ERROR;
    }
};

QString writerError(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// Writes a whole Workbook to `path` with libxlsxwriter. With constant_memory off, each sheet is
// kept in memory, so cells need not arrive in row order.
Status writeTo(const Workbook &workbook, const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    const QByteArray encoded = QFile::encodeName(path);
    WorkbookWriter writer;
    writer.book = workbook_new_opt(encoded.constData(), &options);
    if (!writer.book)
        return makeError(QStringLiteral("the workbook cannot be created"));
    lxw_error failure = LXW_NO_ERROR;
    // The loop stops at the first failure, and later sheets are not added.
    for (std::size_t i = 0; i < workbook.sheets.size() && failure == LXW_NO_ERROR; ++i) {
        const WorkbookSheet &source = workbook.sheets[i];
        // An empty name lets the writer pick its default sheet name.
        lxw_worksheet *sheet = workbook_add_worksheet(writer.book, source.name.isEmpty() ? nullptr : source.name.toUtf8().constData());
        if (!sheet) {
            // A sheet the writer refuses to add is reported as a name already in use.
            failure = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        // Width keys are zero-based columns, and each is set as a one-column range.
        for (const auto &[column, width] : source.columnWidths)
            worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        for (const auto &[place, cell] : source.cells) {
            if ((failure = writer.writeCell(sheet, place.first, place.second, cell)) != LXW_NO_ERROR)
                break;
        }
        // Only the sheet whose index equals activeSheet is activated.
        if (int(i) == workbook.activeSheet)
            worksheet_activate(sheet);
    }
    // workbook_close runs even after a failure, because it frees the workbook as well as writing
    // the file. An earlier failure is reported before a close error.
    const lxw_error closed = workbook_close(writer.book);
    if (failure != LXW_NO_ERROR)
        return makeError(writerError(failure));
    if (closed != LXW_NO_ERROR)
        return makeError(writerError(closed));
    return Status::success();
}

// ---------------------------------------------------------------------------
// Writing into an existing package

// The part that the workbook's relationship of type ".../`typeSuffix`"
// points at ("xl/styles.xml"); empty when there is none.
QString workbookRelationTarget(unzFile zip, QStringView typeSuffix)
{
    // Returns the first relationship whose Type ends with `typeSuffix`, such as "/styles", with
    // its target resolved the same way readSheetList does.
    const auto rels = readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels)
        return {};
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const auto attrs = xml.attributes();
        if (!attrs.value(QLatin1String("Type")).endsWith(typeSuffix))
            continue;
        const QString target = attrs.value(QLatin1String("Target")).toString();
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return {};
}

// Zip64 extra records (id 1) are left out of a copied entry's extra field:
// the zip writer adds its own when an entry needs one.
QByteArray withoutZip64Record(const QByteArray &extra)
{
    // An extra field is a series of records, each a 2-byte id and a 2-byte data size (both
    // little-endian) followed by the data. Bytes 01 00 08 00 plus 8 data bytes form a 12-byte
    // Zip64 record, which is dropped; records with other ids are kept whole. A truncated last
    // record is dropped.
    QByteArray kept;
    qsizetype i = 0;
    while (i + 4 <= extra.size()) {
        const int id = quint8(extra[i]) | (quint8(extra[i + 1]) << 8);
        const int size = quint8(extra[i + 2]) | (quint8(extra[i + 3]) << 8);
        if (i + 4 + size > extra.size())
            break;
        if (id != 1)
            kept += extra.mid(i, 4 + size);
        i += 4 + size;
    }
    return kept;
}

struct ZipWriterCloser {
    // The null check lets an empty handle be destroyed without a call into minizip.
    void operator()(void *zip) const
    {
        if (zip)
            zipClose(zip, nullptr);
    }
};
using ZipWriterHandle = std::unique_ptr<void, ZipWriterCloser>;

// What changes in the copy: parts given new bytes, parts left out; both
// keyed by the part name in lower case.
struct PackageChanges {
    // `replaced` maps a part to its new full bytes, and `dropped` lists parts left out. Both use
    // lower-case keys to match copyPackage's lookup.
    QHash<QString, QByteArray> replaced;
    QSet<QString> dropped;
};

// One entry of the source, as it stands in its central directory.
struct EntryHeader {
    QByteArray name;
    QByteArray extra;
    QByteArray comment;
    // `info` holds the sizes, CRC, date, attributes, flags and version as the central directory
    // gives them.
    unz_file_info64 info{};
};

Result<EntryHeader> currentEntryHeader(unzFile in)
{
    EntryHeader header;
    // The first call learns the field lengths; the second fills buffers of exactly those sizes.
    if (unzGetCurrentFileInfo64(in, &header.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return makeError(QStringLiteral("its zip directory cannot be read"));
    header.name.resize(qsizetype(header.info.size_filename));
    header.extra.resize(qsizetype(header.info.size_file_extra));
    header.comment.resize(qsizetype(header.info.size_file_comment));
    if (unzGetCurrentFileInfo64(in, &header.info, header.name.data(), uLong(header.name.size()), header.extra.data(), uLong(header.extra.size()),
                                header.comment.data(), uLong(header.comment.size()))
        != UNZ_OK)
        return makeError(QStringLiteral("its zip directory cannot be read"));
    // Removing the Zip64 record leaves the writer free to add its own one when the entry needs it.
    header.extra = withoutZip64Record(header.extra);
    // Bit 0 of the general-purpose flag marks an encrypted entry, which cannot be copied.
    if (header.info.flag & 1)
        return makeError(QStringLiteral("its part %1 is encrypted").arg(QString::fromUtf8(header.name)));
    return header;
}

zip_fileinfo fileInfoOf(const EntryHeader &header)
{
    // Only the date and the attributes carry over. The sizes and CRC come from the writer, or from
    // copyRawEntry's close.
    zip_fileinfo info{};
    info.dosDate = header.info.dosDate;
    info.internal_fa = header.info.internal_fa;
    info.external_fa = header.info.external_fa;
    return info;
}

// The UTF-8 name flag is the only one kept; the writer sets the rest.
constexpr uLong kUtf8NameFlag = 0x800;

// Compresses `data` afresh with deflate at the default level, using negative window bits as zip
// requires. The name, extra field, comment, version and UTF-8 flag come from the old header. The
// open, write and close steps are chained, so the first failure stops the rest.
Status writeNewEntry(zipFile out, const EntryHeader &header, const QByteArray &data)
{
    const zip_fileinfo info = fileInfoOf(header);
    if (zipOpenNewFileInZip4_64(out, header.name.constData(), &info, nullptr, 0, header.extra.constData(), uInt(header.extra.size()),
                                header.comment.isEmpty() ? nullptr : header.comment.constData(), Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                Z_DEFAULT_STRATEGY, nullptr, 0, header.info.version, header.info.flag & kUtf8NameFlag, 0)
            != ZIP_OK
        || zipWriteInFileInZip(out, data.constData(), unsigned(data.size())) != ZIP_OK || zipCloseFileInZip(out) != ZIP_OK)
        return makeError(QStringLiteral("the part %1 cannot be written").arg(QString::fromUtf8(header.name)));
    return Status::success();
}

// Copies the current entry of `in` compressed as it is: its bytes, CRC and
// sizes do not change.
Status copyRawEntry(unzFile in, zipFile out, const EntryHeader &header)
{
    // Opening with raw = 1 yields the compressed bytes and reports the entry's method and level.
    const QString name = QString::fromUtf8(header.name);
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(in, &method, &level, 1) != UNZ_OK)
        return makeError(QStringLiteral("its part %1 cannot be read").arg(name));
    // A call with a null buffer returns the local extra field's length. A negative result is
    // treated as an empty field.
    const int localSize = unzGetLocalExtrafield(in, nullptr, 0);
    QByteArray local(qsizetype(std::max(localSize, 0)), '\0');
    if (localSize > 0 && unzGetLocalExtrafield(in, local.data(), unsigned(local.size())) != localSize) {
        unzCloseCurrentFile(in);
        return makeError(QStringLiteral("its part %1 cannot be read").arg(name));
    }
    // The local header's Zip64 record goes too, for the same reason as in the central directory.
    local = withoutZip64Record(local);
    const zip_fileinfo info = fileInfoOf(header);
    // raw = 1 makes the writer store the bytes unchanged, with the source's method and level.
    if (zipOpenNewFileInZip4_64(out, header.name.constData(), &info, local.constData(), uInt(local.size()), header.extra.constData(),
                                uInt(header.extra.size()), header.comment.isEmpty() ? nullptr : header.comment.constData(), method, level, 1,
                                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, header.info.version, header.info.flag & kUtf8NameFlag, 0)
        != ZIP_OK) {
        unzCloseCurrentFile(in);
        return makeError(QStringLiteral("the part %1 cannot be written").arg(name));
    }
    char buffer[65536];
    int got = 0;
    bool written = true;
    // After a failed write, short-circuiting skips further writes, but reading goes on to the end
    // of the entry.
    while ((got = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0)
        written = written && zipWriteInFileInZip(out, buffer, unsigned(got)) == ZIP_OK;
    const bool closedIn = unzCloseCurrentFile(in) == UNZ_OK;
    // In raw mode the writer cannot compute the CRC or the uncompressed size, so the source's
    // values are given. Both sides are closed before anything is checked, so neither entry is left
    // open.
    const bool closedOut = zipCloseFileInZipRaw64(out, header.info.uncompressed_size, header.info.crc) == ZIP_OK;
    // Read errors are reported before write errors.
    if (got < 0 || !closedIn)
        return makeError(QStringLiteral("its part %1 cannot be read").arg(name));
    if (!written || !closedOut)
        return makeError(QStringLiteral("the part %1 cannot be written").arg(name));
    return Status::success();
}

// Writes the package `in` to `target` entry by entry in the same order,
// with `changes` applied.
Status copyPackage(unzFile in, const QString &target, const PackageChanges &changes)
{
    // APPEND_STATUS_CREATE starts a new archive at `target`.
    ZipWriterHandle out(zipOpen64(QFile::encodeName(target).constData(), APPEND_STATUS_CREATE));
    if (!out)
        return makeError(QStringLiteral("the new package cannot be created"));
    // Entries are visited in central-directory order, so the copy keeps the source's order.
    for (int step = unzGoToFirstFile(in); step == UNZ_OK; step = unzGoToNextFile(in)) {
        const auto header = currentEntryHeader(in);
        if (!header)
            return makeError(header.error());
        // The lower-cased name matches PackageChanges' keys, so "XL/Worksheets/Sheet1.xml" finds
        // "xl/worksheets/sheet1.xml".
        const QString key = QString::fromUtf8(header->name).toLower();
        if (changes.dropped.contains(key))
            continue;
        const auto replacement = changes.replaced.constFind(key);
        // A replaced part is recompressed from its new bytes; every other part is copied raw.
        const Status copied =
            replacement != changes.replaced.constEnd() ? writeNewEntry(out.get(), *header, *replacement) : copyRawEntry(in, out.get(), *header);
        if (!copied)
            return copied;
    }
    unz_global_info64 global{};
    QByteArray comment;
    if (unzGetGlobalInfo64(in, &global) == UNZ_OK && global.size_comment > 0) {
        // The buffer has one byte more than the comment, for the terminator. `got` is the
        // comment's length, and a negative result leaves the comment empty.
        comment.resize(qsizetype(global.size_comment) + 1);
        const int got = unzGetGlobalComment(in, comment.data(), uLong(comment.size()));
        comment.resize(std::max(got, 0));
    }
    // release() hands the handle to this explicit zipClose so the global comment can be passed;
    // the deleter then has nothing to close.
    if (zipClose(out.release(), comment.isEmpty() ? nullptr : comment.constData()) != ZIP_OK)
        return makeError(QStringLiteral("the new package cannot be completed"));
    return Status::success();
}

// The changes that put `cells` into the sheet `part`.
Result<std::pair<PackageChanges, xlsx::CellRange>> planCellWrite(unzFile zip, const QString &part, const xlsx::TextCells &cells)
{
    // Builds every new byte array before anything is written, so any failure here leaves the file
    // untouched.
    PackageChanges changes;
    const auto sheetXml = readEntry(zip, part);
    if (!sheetXml)
        return makeError(QStringLiteral("it has no part %1 for the sheet").arg(part));
    // The styles part is found through the workbook's relationships rather than by a fixed name.
    const QString stylesPart = workbookRelationTarget(zip, u"/styles");
    const auto stylesXml = stylesPart.isEmpty() ? std::nullopt : readEntry(zip, stylesPart);
    if (!stylesXml)
        return makeError(QStringLiteral("it has no styles part"));
    // addExportStyles returns the styles XML, possibly with entries added, along with the style
    // data that writeCellsIntoSheet uses.
    const auto styles = xlsx::addExportStyles(*stylesXml);
    if (!styles)
        return makeError(QStringLiteral("its styles part cannot be read: %1").arg(styles.error()));
    const auto sheet = xlsx::writeCellsIntoSheet(*sheetXml, cells, *styles);
    if (!sheet)
        return makeError(QStringLiteral("its sheet part %1 cannot be read: %2").arg(part, sheet.error()));
    // The sheet part is always replaced; the styles part only when its bytes changed.
    changes.replaced.insert(part.toLower(), sheet->xml);
    if (styles->xml != *stylesXml)
        changes.replaced.insert(stylesPart.toLower(), styles->xml);

    // Formulas anywhere may read the cells written: their cached results
    // are recalculated when the workbook is next opened.
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto workbookXml = readEntry(zip, workbookPart);
    if (!workbookXml)
        return makeError(QStringLiteral("it has no workbook part"));
    const auto recalculated = xlsx::requestFullCalculation(*workbookXml);
    if (!recalculated)
        return makeError(QStringLiteral("its workbook part cannot be read: %1").arg(recalculated.error()));
    // The workbook part is replaced only when requestFullCalculation changed it.
    if (*recalculated != *workbookXml)
        changes.replaced.insert(workbookPart, *recalculated);

    // The calculation chain lists formula cells; one that names a cell now
    // holding text makes Excel report the file as damaged. Excel rebuilds a
    // missing chain, so it goes with its relationship and content type.
    const QString chainPart = workbookRelationTarget(zip, u"/calcChain");
    // This happens only when writing removed at least one formula and the package has a
    // calculation chain.
    if (!sheet->formulasRemoved.isEmpty() && !chainPart.isEmpty()) {
        const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
        const QString typesPart = QStringLiteral("[Content_Types].xml");
        const auto rels = readEntry(zip, relsPart);
        const auto types = readEntry(zip, typesPart);
        if (!rels || !types)
            return makeError(QStringLiteral("its relationships or content types cannot be read"));
        const auto newRels = xlsx::removeEntry(*rels, u"Relationship", u"Type", u"/calcChain");
        // Content types name parts by absolute path, so "xl/calcChain.xml" becomes
        // "/xl/calcChain.xml".
        const auto newTypes = xlsx::removeEntry(*types, u"Override", u"PartName", QString(u'/' + chainPart));
        if (!newRels || !newTypes)
            return makeError(QStringLiteral("its relationships or content types cannot be read"));
        // relsPart is already in lower case, so it needs no toLower.
        changes.replaced.insert(relsPart, *newRels);
        changes.replaced.insert(typesPart.toLower(), *newTypes);
        changes.dropped.insert(chainPart.toLower());
    }
    // The range starts at the first cell and grows by united() to cover every place written:
    // places (2,1) and (5,3) give the range spanning (2,1) to (5,3). `cells` is never empty here,
    // since writeTextCellsIntoWorkbook refuses that.
    xlsx::CellRange range{cells.begin()->first.first, cells.begin()->first.second, cells.begin()->first.first, cells.begin()->first.second};
    for (const auto &[place, cell] : cells)
        range = range.united({place.first, place.second, place.first, place.second});
    return std::pair{std::move(changes), range};
}

// Writes through `write` into a temporary file beside `path`, then renames
// it over `path`: a failure leaves the old file as it was.
Status replaceFile(const QString &path, const std::function<Status(const QString &)> &write)
{
    const QFileInfo target(path);
    // The temporary file sits in the target's folder, so the rename stays within one file system.
    // The leading dot hides it from ordinary listings on Unix-like systems, and XXXXXX is replaced
    // to make the name unique.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return makeError(QStringLiteral("Cannot write in the folder %1: %2").arg(nativePath(target.absolutePath()), temporary.errorString()));
    // Closed so that `write` can open it by name; QTemporaryFile keeps the file on disk until the
    // object is destroyed.
    temporary.close();
    // After a failed write, the object removes the temporary file when it goes out of scope.
    if (Status written = write(temporary.fileName()); !written)
        return makeError(QStringLiteral("Cannot write the workbook %1: %2").arg(nativePath(path), written.error()));
    // The temporary file is private to its owner; the workbook keeps the
    // permissions it had, and a new one gets those of an ordinary document.
    const QFileDevice::Permissions permissions = target.exists()
        ? QFile::permissions(path)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The permissions are set before the rename, so the workbook appears with them.
    QFile::setPermissions(temporary.fileName(), permissions);
    // rename() replaces the old file in one step; QFile::rename would refuse.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return makeError(QStringLiteral("Cannot replace the workbook %1").arg(nativePath(path)));
    // Auto-removal is turned off only after a successful rename; after a failed rename the
    // destructor still deletes the temporary file.
    temporary.setAutoRemove(false);
    return Status::success();
}

} // namespace

// `holder` keeps the package open until the function returns, and each error is wrapped as not a
// workbook.
Result<Workbook> readWorkbook(const QString &path)
{
    ZipHandle holder;
    const auto zip = openPackage(path, holder);
    if (!zip)
        return notAWorkbook(path, zip.error());
    auto book = readPackage(*zip);
    if (!book)
        return notAWorkbook(path, book.error());
    return book;
}

// Reads only the workbook part and its relationships: no sheet data, shared strings or styles.
Result<WorkbookOutline> readWorkbookOutline(const QString &path)
{
    ZipHandle holder;
    const auto zip = openPackage(path, holder);
    if (!zip)
        return notAWorkbook(path, zip.error());
    const auto list = readSheetList(*zip);
    if (!list)
        return notAWorkbook(path, list.error());
    WorkbookOutline outline;
    for (const auto &sheet : list->first)
        outline.sheets << sheet.first;
    // An active tab past the last sheet becomes the last sheet.
    outline.activeSheet = std::clamp(list->second, 0, int(outline.sheets.size()) - 1);
    return outline;
}

// The sheet is found exact-case first, then ignoring case. A missing sheet is reported in its own
// message, because the file is still a readable workbook.
Result<WorkbookSheet> readWorkbookSheet(const QString &path, const QString &sheetName)
{
    ZipHandle holder;
    const auto zip = openPackage(path, holder);
    if (!zip)
        return notAWorkbook(path, zip.error());
    const auto list = readSheetList(*zip);
    if (!list)
        return notAWorkbook(path, list.error());
    const auto sheet = findSheet(list->first, sheetName);
    if (!sheet)
        return makeError(QStringLiteral("The workbook %1 has no sheet \"%2\"").arg(nativePath(path), sheetName));
    // Shared strings and styles are read afresh on each call.
    auto read = readPackageSheet(*zip, sheet->first, sheet->second, readPackageStyles(*zip));
    if (!read)
        return notAWorkbook(path, read.error());
    return read;
}

Result<xlsx::CellRange> writeTextCellsIntoWorkbook(const QString &path, const QString &sheetName, const xlsx::TextCells &cells)
{
    // An empty set is refused before the file is opened; planCellWrite needs at least one cell to
    // start its range.
    if (cells.empty())
        return makeError(QStringLiteral("There is nothing to write into the workbook %1").arg(nativePath(path)));
    ZipHandle holder;
    const auto zip = openPackage(path, holder);
    if (!zip)
        return notAWorkbook(path, zip.error());
    const auto list = readSheetList(*zip);
    if (!list)
        return notAWorkbook(path, list.error());
    const auto sheet = findSheet(list->first, sheetName);
    if (!sheet)
        return makeError(QStringLiteral("The workbook %1 has no sheet \"%2\"").arg(nativePath(path), sheetName));
    auto plan = planCellWrite(*zip, sheet->second, cells);
    if (!plan)
        return notAWorkbook(path, plan.error());
    // The lambda captures `zip` and `plan` by reference, and the copy reads from the still-open
    // source package. replaceFile's errors already name the file, so they are passed on as they
    // are.
    if (Status replaced = replaceFile(path, [&](const QString &temporary) { return copyPackage(*zip, temporary, plan->first); }); !replaced)
        return makeError(replaced.error());
    return plan->second;
}

Status writeWorkbook(const Workbook &workbook, const QString &path)
{
    // libxlsxwriter writes the temporary file, which then replaces `path`.
    return replaceFile(path, [&](const QString &temporary) { return writeTo(workbook, temporary); });
}

bool workbookIsOpenElsewhere(const QString &path)
{
    // Only checks for lock-file names beside the workbook, ".~lock.report.xlsx#" or
    // "~$report.xlsx" for "report.xlsx"; a lock file left behind after a crash also counts.
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    return folder.exists(QStringLiteral(".~lock.") + file.fileName() + QLatin1Char('#')) || folder.exists(QStringLiteral("~$") + file.fileName());
}

} // namespace qorid
