#include "frame/spreadsheetexport.h"

#include "platform/xlsxworkbook.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QFont>

#include <algorithm>

namespace qorid {

QStringList exportColumnNames()
{
    QStringList names;
    names.reserve(702);
    for (int i = 0; i < 702; ++i)
        names << (i < 26 ? QString(QChar(u'A' + i)) : QString(QChar(u'A' + i / 26 - 1)) + QChar(u'A' + i % 26));
    return names;
}

int ExportGrid::columnCount() const
{
    int count = 0;
    for (const auto &row : rows)
        count = std::max(count, int(row.size()));
    return count;
}

ExportGrid exportGridFromModel(const QAbstractItemModel &model)
{
    ExportGrid grid;
    std::vector<ExportCell> header;
    for (int c = 0; c < model.columnCount(); ++c)
        header.push_back({model.headerData(c, Qt::Horizontal).toString(), false});
    grid.rows.push_back(std::move(header));
    for (int r = 0; r < model.rowCount(); ++r) {
        std::vector<ExportCell> row;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant font = model.data(index, Qt::FontRole);
            row.push_back({model.data(index).toString(), font.isValid() && font.value<QFont>().bold()});
        }
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

namespace {

Result<Workbook> openOrCreate(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        Workbook book;
        book.sheets.push_back(WorkbookSheet{QStringLiteral("Sheet1"), {}, {}});
        return book;
    }
    return readWorkbook(fileName);
}

Status checkFileName(const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        return makeError(QStringLiteral("Please enter the name of the workbook to write"));
    if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        return makeError(QStringLiteral("Workbooks are written as .xlsx files: please choose a file name ending in .xlsx"));
    if (QFileInfo(fileName).isDir())
        return makeError(QStringLiteral("%1 is a folder, not a workbook").arg(QDir::toNativeSeparators(fileName)));
    if (workbookIsOpenElsewhere(fileName))
        return makeError(QStringLiteral("The workbook %1 is open in another program: close it there first").arg(QDir::toNativeSeparators(fileName)));
    return Status::success();
}

} // namespace

Status exportGridToWorkbook(const ExportGrid &grid, const ExportOptions &options, const ExportProgress &progress)
{
    if (Status name = checkFileName(options.fileName); !name)
        return name;
    auto book = openOrCreate(options.fileName);
    if (!book)
        return makeError(book.error());
    WorkbookSheet &sheet = book->sheets[std::size_t(book->activeSheet)];
    const int rowBase = std::max(options.startRow, 1) - 1;
    const int columnBase = std::clamp(options.startColumn, 0, 701);
    const int firstRow = options.showHeader ? 0 : 1;
    const int rowCount = int(grid.rows.size());
    const int columnCount = grid.columnCount();
    for (int r = firstRow; r < rowCount; ++r) {
        const auto &row = grid.rows[std::size_t(r)];
        int skipped = 0;
        int written = 0;
        for (int c = 0; c < int(row.size()); ++c) {
            if (grid.hiddenColumns.contains(c)) {
                ++skipped;
                continue;
            }
            if (grid.coveredCells.contains({r, c}))
                continue;
            const ExportCell &source = row[std::size_t(c)];
            if (source.text.isEmpty())
                continue;
            const int sheetRow = rowBase + r - firstRow;
            const int sheetColumn = columnBase + c - skipped;
            if (sheetRow >= kWorkbookMaxRows || sheetColumn >= kWorkbookMaxColumns)
                return makeError(QStringLiteral("The grid does not fit on the sheet from %1: cell %2 would lie beyond its last row or column")
                                     .arg(spreadsheetCellName(rowBase, columnBase), QString::number(r)));
            WorkbookCell &target = sheet.cells[{sheetRow, sheetColumn}];
            target.kind = WorkbookCell::Kind::Text;
            target.text = source.text;
            target.numberFormat = QStringLiteral("@");
            target.bold = target.bold || source.bold;
            ++written;
            if (progress)
                progress(r - firstRow, rowCount - firstRow, written, columnCount);
        }
        if (progress)
            progress(r - firstRow + 1, rowCount - firstRow, written, columnCount);
    }
    return writeWorkbook(*book, options.fileName);
}

ExportOptions readExportSettings(const ExportSettingsPlace &place)
{
    ExportOptions options;
    options.fileName = place.file.readString(place.section, QStringLiteral("filename"), place.defaultFileName);
    options.showHeader = place.file.readBool(place.section, QStringLiteral("header"), false);
    options.startRow = std::clamp(place.file.readInteger(place.section, QStringLiteral("row"), 0), 1, 64000);
    options.startColumn = std::clamp(place.file.readInteger(place.section, QStringLiteral("col"), 0), 0, 701);
    return options;
}

Status writeExportSettings(const ExportSettingsPlace &place, const ExportOptions &options)
{
    return place.file.edit([&](IniDocument &ini) {
        ini.writeString(place.section, QStringLiteral("filename"), options.fileName);
        ini.writeBool(place.section, QStringLiteral("header"), options.showHeader);
        ini.writeInteger(place.section, QStringLiteral("row"), options.startRow);
        ini.writeInteger(place.section, QStringLiteral("col"), options.startColumn);
    });
}

} // namespace qorid
