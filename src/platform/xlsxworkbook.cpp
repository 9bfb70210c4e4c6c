#include "platform/xlsxworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace qorid {

const WorkbookCell *WorkbookSheet::cell(int row, int column) const
{
    const auto found = cells.find({row, column});
    return found == cells.end() ? nullptr : &found->second;
}

QString spreadsheetColumnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString spreadsheetCellName(int row, int column) { return spreadsheetColumnLetters(column) + QString::number(row + 1); }

namespace {

// ---------------------------------------------------------------------------
// Reading: the parts of the zip package

struct ZipCloser {
    void operator()(void *zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// The entry `name` of the package; nullopt when it is missing or unreadable.
std::optional<QByteArray> readEntry(unzFile zip, const QString &name)
{
    // 2: names compared without regard to case, as packages vary.
    if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK)
        return std::nullopt;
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
    data.reserve(qsizetype(info.uncompressed_size));
    char buffer[65536];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, got);
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (got < 0 || !crcOk)
        return std::nullopt;
    return data;
}

// The text of the element the reader stands on (<si> or <is>): its <t>
// runs, without phonetic hints.
QString collectRunText(QXmlStreamReader &xml)
{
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

std::vector<CellStyle> readStyles(const QByteArray &data)
{
    QHash<int, QString> customFormats;
    std::vector<bool> boldFonts;
    std::vector<CellStyle> styles;
    QXmlStreamReader xml(data);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (xml.name() == u"fonts" || xml.name() == u"cellXfs"))
            section.clear();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attrs = xml.attributes();
        if (name == u"numFmt") {
            customFormats.insert(attrs.value(QLatin1String("numFmtId")).toInt(), attrs.value(QLatin1String("formatCode")).toString());
        } else if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs") {
            section = name.toString();
        } else if (name == u"font" && section == u"fonts") {
            boldFonts.push_back(false);
        } else if (name == u"b" && section == u"fonts" && !boldFonts.empty()) {
            const auto val = attrs.value(QLatin1String("val"));
            boldFonts.back() = val.isEmpty() || val == u"1" || val == u"true";
        } else if (name == u"xf" && section == u"cellXfs") {
            const int formatId = attrs.value(QLatin1String("numFmtId")).toInt();
            const int fontId = attrs.value(QLatin1String("fontId")).toInt();
            CellStyle style;
            style.numberFormat = customFormats.contains(formatId) ? customFormats.value(formatId) : builtInNumberFormat(formatId);
            style.bold = fontId >= 0 && std::size_t(fontId) < boldFonts.size() && boldFonts[std::size_t(fontId)];
            styles.push_back(style);
        }
    }
    return styles;
}

// "C5" as (4, 2); nullopt for anything else.
std::optional<std::pair<int, int>> parseCellName(QStringView name)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < name.size() && name[i].isLetter(); ++i) {
        column = column * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        if (column > kWorkbookMaxColumns)
            return std::nullopt;
    }
    bool ok = false;
    const int row = name.mid(i).toInt(&ok);
    if (i == 0 || !ok || row < 1 || row > kWorkbookMaxRows)
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

Status readCell(QXmlStreamReader &xml, int row, int &column, const QStringList &shared, const std::vector<CellStyle> &styles, WorkbookSheet &sheet)
{
    const auto attrs = xml.attributes();
    if (const auto ref = attrs.value(QLatin1String("r")); !ref.isEmpty()) {
        const auto place = parseCellName(ref);
        if (!place)
            return makeError(QStringLiteral("a cell reference \"%1\" that cannot be read").arg(ref.toString()));
        row = place->first;
        column = place->second;
    }
    const QString type = attrs.value(QLatin1String("t")).toString();
    const int styleIndex = attrs.value(QLatin1String("s")).toInt();
    WorkbookCell cell;
    if (styleIndex >= 0 && std::size_t(styleIndex) < styles.size()) {
        cell.numberFormat = styles[std::size_t(styleIndex)].numberFormat;
        cell.bold = styles[std::size_t(styleIndex)].bold;
    }
    QString value;
    QString formula;
    bool hasValue = false;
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
    if (cell.kind != WorkbookCell::Kind::Blank || !cell.numberFormat.isEmpty() || cell.bold)
        sheet.cells[{row, column}] = cell;
    ++column;
    return Status::success();
}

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
            row = number > 0 ? number - 1 : row + 1;
            column = 0;
        } else if (xml.name() == u"c") {
            if (Status read = readCell(xml, std::max(row, 0), column, shared, styles, sheet); !read)
                return read;
        } else if (xml.name() == u"col") {
            const int first = attrs.value(QLatin1String("min")).toInt();
            const int last = std::min(attrs.value(QLatin1String("max")).toInt(), kWorkbookMaxColumns);
            // The file holds the width with the cell padding, in units of
            // the default font's digit (7 pixels, 5 of padding); the writer
            // takes characters, so the padding comes off again here.
            const double stored = attrs.value(QLatin1String("width")).toDouble();
            const double width = stored > 1 ? std::max((std::round(stored * 7) - 5) / 7, 0.0) : stored;
            for (int c = first; c <= last && c >= 1; ++c)
                sheet.columnWidths[c - 1] = width;
        }
    }
    if (xml.hasError())
        return makeError(xml.errorString());
    return Status::success();
}

// The relationship id attribute of a <sheet>, whatever the namespace prefix.
QString relationshipId(const QXmlStreamAttributes &attrs)
{
    for (const QXmlStreamAttribute &attr : attrs) {
        if (attr.name() == u"id")
            return attr.value().toString();
    }
    return {};
}

// The sheets' names and part names, in workbook order, and the active one.
Result<std::pair<std::vector<std::pair<QString, QString>>, int>> readSheetList(unzFile zip)
{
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
            target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(relXml.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    std::vector<std::pair<QString, QString>> sheets;
    int active = 0;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookView")
            active = xml.attributes().value(QLatin1String("activeTab")).toInt();
        else if (xml.name() == u"sheet")
            sheets.emplace_back(xml.attributes().value(QLatin1String("name")).toString(), targets.value(relationshipId(xml.attributes())));
    }
    if (xml.hasError() || sheets.empty())
        return makeError(QStringLiteral("its workbook part cannot be read"));
    return std::pair{sheets, active};
}

Result<Workbook> readPackage(unzFile zip)
{
    const auto list = readSheetList(zip);
    if (!list)
        return makeError(list.error());
    const QStringList shared = readSharedStrings(readEntry(zip, QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    const std::vector<CellStyle> styles = readStyles(readEntry(zip, QStringLiteral("xl/styles.xml")).value_or(QByteArray()));
    Workbook book;
    for (const auto &[name, part] : list->first) {
        WorkbookSheet sheet;
        sheet.name = name;
        const auto data = readEntry(zip, part);
        if (!data)
            return makeError(QStringLiteral("its sheet \"%1\" cannot be read").arg(name));
        if (Status read = readSheet(*data, shared, styles, sheet); !read)
            return makeError(QStringLiteral("its sheet \"%1\" cannot be read: %2").arg(name, read.error()));
        book.sheets.push_back(std::move(sheet));
    }
    book.activeSheet = std::clamp(list->second, 0, int(book.sheets.size()) - 1);
    return book;
}

// ---------------------------------------------------------------------------
// Writing

struct WorkbookWriter {
    lxw_workbook *book = nullptr;
    std::map<std::pair<QString, bool>, lxw_format *> formats;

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

    lxw_error writeCell(lxw_worksheet *sheet, int row, int column, const WorkbookCell &cell)
    {
        lxw_format *format = formatFor(cell);
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(column);
        switch (cell.kind) {
        case WorkbookCell::Kind::Text:
            return cell.text.isEmpty() ? worksheet_write_blank(sheet, r, c, format)
                                       : worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), format);
        case WorkbookCell::Kind::Number: return worksheet_write_number(sheet, r, c, cell.number, format);
        case WorkbookCell::Kind::Boolean: return worksheet_write_boolean(sheet, r, c, cell.number != 0, format);
        case WorkbookCell::Kind::Formula:
            return worksheet_write_formula_num(sheet, r, c, (QStringLiteral("=") + cell.text).toUtf8().constData(), format, cell.number);
        case WorkbookCell::Kind::Blank: return worksheet_write_blank(sheet, r, c, format);
        }
        return LXW_NO_ERROR;
    }
};

QString writerError(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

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
    for (std::size_t i = 0; i < workbook.sheets.size() && failure == LXW_NO_ERROR; ++i) {
        const WorkbookSheet &source = workbook.sheets[i];
        lxw_worksheet *sheet = workbook_add_worksheet(writer.book, source.name.isEmpty() ? nullptr : source.name.toUtf8().constData());
        if (!sheet) {
            failure = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        for (const auto &[column, width] : source.columnWidths)
            worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        for (const auto &[place, cell] : source.cells) {
            if ((failure = writer.writeCell(sheet, place.first, place.second, cell)) != LXW_NO_ERROR)
                break;
        }
        if (int(i) == workbook.activeSheet)
            worksheet_activate(sheet);
    }
    const lxw_error closed = workbook_close(writer.book);
    if (failure != LXW_NO_ERROR)
        return makeError(writerError(failure));
    if (closed != LXW_NO_ERROR)
        return makeError(writerError(closed));
    return Status::success();
}

} // namespace

Result<Workbook> readWorkbook(const QString &path)
{
    const auto notAWorkbook = [&](const QString &why) {
        return makeError(QStringLiteral("\"%1\" is not an .xlsx workbook: %2").arg(QDir::toNativeSeparators(path), why));
    };
    ZipHandle zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        return notAWorkbook(QStringLiteral("it is not a zip package"));
    auto book = readPackage(zip.get());
    if (!book)
        return notAWorkbook(book.error());
    return book;
}

Status writeWorkbook(const Workbook &workbook, const QString &path)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return makeError(
            QStringLiteral("Cannot write in the folder %1: %2").arg(QDir::toNativeSeparators(target.absolutePath()), temporary.errorString()));
    temporary.close();
    if (Status written = writeTo(workbook, temporary.fileName()); !written)
        return makeError(QStringLiteral("Cannot write the workbook %1: %2").arg(QDir::toNativeSeparators(path), written.error()));
    // The temporary file is private to its owner; the workbook keeps the
    // permissions it had, and a new one gets those of an ordinary document.
    const QFileDevice::Permissions permissions = target.exists()
        ? QFile::permissions(path)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temporary.fileName(), permissions);
    // rename() replaces the old file in one step; QFile::rename would refuse.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return makeError(QStringLiteral("Cannot replace the workbook %1").arg(QDir::toNativeSeparators(path)));
    temporary.setAutoRemove(false);
    return Status::success();
}

bool workbookIsOpenElsewhere(const QString &path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    return folder.exists(QStringLiteral(".~lock.") + file.fileName() + QLatin1Char('#')) || folder.exists(QStringLiteral("~$") + file.fileName());
}

} // namespace qorid
