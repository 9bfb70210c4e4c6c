// import-access: the Access import of the desktop program, without its
// window: the columns are mapped by the captions of the card-holder fields.

#include "cardholders/accessimport.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "design/captiontable.h"

namespace qorid::cli {

namespace {

// A --map pair as typed: the Access column and the card-holder field caption.
struct ColumnMapping {
    QString column;
    QString caption;
};

// "NAME=VALUE" with both parts present.
std::optional<std::pair<QString, QString>> splitAssignment(const QString &text)
{
    // "Dept=Department" gives {"Dept", "Department"}. The split is at the first '=', and an empty
    // side gives nothing.
    const qsizetype at = text.indexOf(QLatin1Char('='));
    if (at <= 0 || at == text.size() - 1)
        return std::nullopt;
    return std::make_pair(text.left(at), text.mid(at + 1));
}

// Returns the first column whose name matches without regard to case, or -1 when none does.
int columnIndex(const std::vector<AccessColumn> &columns, const QString &name)
{
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The import columns of the mappings, each checked against the result and
// the caption table.
Result<std::vector<ImportColumn>> mappedColumns(const std::vector<ColumnMapping> &mappings, const std::vector<AccessColumn> &columns,
                                                const CaptionTable &captions)
{
    // Stops at the first bad mapping. Each entry takes the column's spelling from the Access
    // result rather than the typed one, the caption and field name from the table, and the
    // column's index in the Access result.
    std::vector<ImportColumn> result;
    for (const ColumnMapping &mapping : mappings) {
        const int index = columnIndex(columns, mapping.column);
        if (index < 0)
            return makeError(QStringLiteral("The Access result has no column %1").arg(mapping.column));
        // Picture columns cannot be mapped to a field. They go through --photo.
        if (columns[size_t(index)].kind == AccessColumnKind::Picture)
            return makeError(QStringLiteral("The column %1 holds pictures: import them with --photo %1").arg(columns[size_t(index)].name));
        const auto field = captions.findByCaption(mapping.caption);
        if (!field)
            return makeError(QStringLiteral("There is no card-holder field captioned %1").arg(mapping.caption));
        result.push_back({columns[size_t(index)].name, field->caption, field->fieldName, index});
    }
    return result;
}

int importAccess(Session &session, Arguments &args)
{
    const auto file = args.option(QStringLiteral("file"));
    const auto sql = args.option(QStringLiteral("sql"));
    const auto table = args.option(QStringLiteral("table"));
    std::vector<ColumnMapping> mappings;
    while (const auto map = args.option(QStringLiteral("map"))) {
        const auto parts = splitAssignment(*map);
        if (!parts)
            return kExitUsage;
        mappings.push_back({parts->first, parts->second});
    }
    const bool emptyTable = args.flag(QStringLiteral("empty-table"));
    const auto filter = args.option(QStringLiteral("filter"));
    const auto photo = args.option(QStringLiteral("photo"));
    const auto rest = args.finish();
    const auto filterParts = filter ? splitAssignment(*filter) : std::nullopt;
    // Usage rules: --file and at least one --map are required. Exactly one of --sql and --table
    // must be given, and a --filter must split into COLUMN=VALUE.
    if (!rest || !rest->isEmpty() || !file || sql.has_value() == table.has_value() || mappings.empty() || (filter && !filterParts))
        return kExitUsage;
    // The table name is placed inside [ ] in the statement, so brackets in it are refused.
    if (table && (table->contains(QLatin1Char('[')) || table->contains(QLatin1Char(']'))))
        return session.fail(QStringLiteral("%1 is not a table name").arg(*table));
    // A --sql statement is run as given.
    const QString statement = sql ? *sql : QStringLiteral("select * from [%1]").arg(*table);

    // The Access side is checked before anything is opened here.
    AccessDatabase source;
    if (Status opened = source.open(*file); !opened)
        return session.fail(opened.error());
    if (Status ran = source.execute(statement); !ran)
        return session.fail(ran.error());
    const std::vector<AccessColumn> columns = source.columns();
    if (photo) {
        const int index = columnIndex(columns, *photo);
        // The photo column must exist in the result and hold pictures.
        if (index < 0 || columns[size_t(index)].kind != AccessColumnKind::Picture)
            return session.fail(QStringLiteral("The Access result has no picture column %1").arg(*photo));
    }

    // The log-in only happens once the Access file, statement and photo column have been checked.
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    const auto captions = CaptionTable::load(site->context->global().connection(ConnectionId::GlobalIDHR));
    if (!captions)
        return session.fail(captions.error());
    const auto imported = mappedColumns(mappings, columns, *captions);
    if (!imported)
        return session.fail(imported.error());

    std::vector<ImportRow> rows = readImportRows(source, *imported);
    if (filterParts) {
        int column = -1;
        // The index is into the mapped columns, not the Access result. The loop does not stop at a
        // match, so if two mappings name the same column, the later one is used.
        for (int i = 0; i < int(imported->size()); ++i) {
            if ((*imported)[size_t(i)].column.compare(filterParts->first, Qt::CaseInsensitive) == 0)
                column = i;
        }
        if (column < 0)
            return session.fail(QStringLiteral("The filter column %1 is not one of the mapped columns").arg(filterParts->first));
        tickMatching(rows, column, filterParts->second);
    } else {
        // Without a filter every row is imported.
        for (ImportRow &row : rows)
            row.ticked = true;
    }

    ImportOptions options;
    options.emptyTable = emptyTable;
    // The reader is owned here and the callback holds only its raw pointer. The reader must
    // therefore stay alive until run below returns.
    std::unique_ptr<AccessPictureReader> pictures;
    if (photo) {
        pictures = std::make_unique<AccessPictureReader>(*file, statement, *imported, *photo);
        options.pictures = [reader = pictures.get()](const ImportRow &row) { return reader->pictureOf(row); };
    }
    const auto outcome = CardHolderImport(*site->context).run(*imported, rows, options);
    if (!outcome)
        return session.fail(outcome.error());
    // Totals go to out and details to err. Skipped rows or notes still give kExitOk.
    session.out << "inserted " << outcome->inserted << '\n'
                << "updated " << outcome->updated << '\n'
                << "skipped " << outcome->skipped.size() << '\n';
    session.out.flush();
    for (const SkippedRow &skipped : outcome->skipped)
        session.err << QStringLiteral("row %1: %2").arg(skipped.row).arg(skipped.reason).simplified() << '\n';
    for (const QString &note : outcome->notes)
        session.err << note.simplified() << '\n';
    session.err.flush();
    return kExitOk;
}

} // namespace

void registerImportCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("import-access")},
                  QStringLiteral("--file F (--sql TEXT | --table NAME) --map COLUMN=CAPTION [--map ...] [--empty-table] [--filter COLUMN=VALUE] "
                                 "[--photo COLUMN]"),
                  importAccess});
}

} // namespace qorid::cli
