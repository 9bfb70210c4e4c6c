#include "access/accesscompiler.h"

#include "access/accessvalues.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <map>
#include <optional>

namespace qorid {

size_t qHash(const UnitRightRow &row, size_t seed = 0)
{
    return qHashMulti(seed, row.templateName, row.unit, row.rights, row.accessType, row.accessName);
}

namespace {

// The statement that joins every template line with its rule lines.
const QString kTemplateLinesStatement =
    QStringLiteral("select agroupname,atype,atypename,iportnum,adayofweek,lallday,tstart,tend,lPinreq,iacctype,aaccName from "
                   "ACCGROUP,ACCRULE where ACCGROUP.iruleID = ACCRULE.irulenum");

// The same for multi-access units, one row per unit, rule line, access type
// and template, whose rights are the sum (bit set) of the chosen readers.
const QString kMultiAccessLinesStatement =
    QStringLiteral("select agroupname,atype,atypename,sum(iportnum),adayofweek,lallday,tstart,tend,lPinreq,iacctype,aaccName from "
                   "ACCGROUP,ACCRULE where ACCGROUP.iruleID = ACCRULE.irulenum\n"
                   "and upper(atype) = 'MAU'\n"
                   "group by 1,2,3,5,6,7,8,9,10,11");

// One row of either template-line statement, as text.
struct TemplateLine {
    QString templateName;
    QString type;
    QString typeName;
    QString rights;
    QString dayOfWeek;
    QString allDay;
    QString start;
    QString end;
    QString pinRequired;
    QString accessType;
    QString accessName;
};

Result<std::vector<TemplateLine>> readTemplateLines(const Database &database, const QString &statement)
{
    auto query = database.query(SqlQuery(statement));
    if (!query)
        return makeError(query.error());
    std::vector<TemplateLine> lines;
    QSqlQuery &q = query.value();
    while (q.next()) {
        const auto text = [&q](int column) { return compilationText(q.value(column)); };
        lines.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8), text(9), text(10)});
    }
    return lines;
}

// The grids: each starts with one empty row, and a new row takes the place
// of a last row whose first column is empty.
class GridBuilder {
public:
    GridBuilder()
    {
        m_grids.grdGrpClock.emplace_back();
        m_grids.grdGrpRule.emplace_back();
        m_grids.grdGrpAcc.emplace_back();
        m_accRows.insert(m_grids.grdGrpAcc.back());
    }

    void addMember(GroupMemberRow row)
    {
        auto &grid = m_grids.grdGrpClock;
        if (grid.back().groupName.isEmpty())
            grid.back() = std::move(row);
        else
            grid.push_back(std::move(row));
    }

    void addTimedEntry(TimedEntryRow row)
    {
        auto &grid = m_grids.grdGrpRule;
        if (grid.back().templateName.isEmpty())
            grid.back() = std::move(row);
        else
            grid.push_back(std::move(row));
    }

    // Added unless an identical row (every column, letter case counting) is
    // already there.
    void addUnitRight(UnitRightRow row)
    {
        if (m_accRows.contains(row))
            return;
        auto &grid = m_grids.grdGrpAcc;
        m_accRows.insert(row);
        if (grid.back().templateName.isEmpty()) {
            m_accRows.remove(grid.back());
            grid.back() = std::move(row);
        } else {
            grid.push_back(std::move(row));
        }
    }

    // The members of a unit group, the name compared without regard to case.
    const std::vector<GroupMemberRow> &membersOf(const QString &groupName)
    {
        if (!m_membersIndexed) {
            for (const GroupMemberRow &member : m_grids.grdGrpClock)
                m_members[nameKey(member.groupName)].push_back(member);
            m_membersIndexed = true;
        }
        static const std::vector<GroupMemberRow> none;
        const auto found = m_members.constFind(nameKey(groupName));
        return found == m_members.constEnd() ? none : *found;
    }

    AccessGrids take() { return std::move(m_grids); }

private:
    AccessGrids m_grids;
    QSet<UnitRightRow> m_accRows;
    QHash<QString, std::vector<GroupMemberRow>> m_members;
    bool m_membersIndexed = false;
};

bool isSingleUnitType(const QString &type)
{
    const QString upper = type.toUpper();
    return upper == QLatin1String("CLOCK") || upper == QLatin1String("UNIT") || upper == QLatin1String("BIOMETRIC");
}

void addLineForUnit(GridBuilder &grids, const TemplateLine &line, const QString &unit, const QString &rights)
{
    grids.addTimedEntry({line.templateName, unit, rights, line.dayOfWeek, line.allDay, line.start, line.end, line.pinRequired});
    grids.addUnitRight({line.templateName, unit, rights, line.accessType, line.accessName});
}

Status readGroupMembers(const Database &database, GridBuilder &grids)
{
    auto query = database.query(SqlQuery(QStringLiteral("select * from clkGroup")));
    if (!query)
        return makeError(query.error());
    QSqlQuery &q = query.value();
    while (q.next())
        grids.addMember({compilationText(q.value(0)), compilationText(q.value(1)), compilationText(q.value(2))});
    return Status::success();
}

Status readSingleUnitsAndGroups(const Database &database, GridBuilder &grids, ProgressSink &progress)
{
    const auto lines = readTemplateLines(database, kTemplateLinesStatement);
    if (!lines)
        return makeError(lines.error());
    progress.setLabel(QStringLiteral("Updating Access Units"));
    progress.setCaption(QStringLiteral("Updating Access Control"));
    progress.restart(qint64(lines->size()));
    for (const TemplateLine &line : *lines) {
        progress.step();
        if (isSingleUnitType(line.type)) {
            addLineForUnit(grids, line, line.typeName, line.rights);
            continue;
        }
        // Unit groups; a multi-access line gets here too and contributes only
        // if a unit group is named after its unit number.
        for (const GroupMemberRow &member : grids.membersOf(line.typeName))
            addLineForUnit(grids, line, member.unit, member.side);
    }
    return Status::success();
}

Status readMultiAccessUnits(const Database &database, GridBuilder &grids, ProgressSink &progress)
{
    const auto lines = readTemplateLines(database, kMultiAccessLinesStatement);
    if (!lines)
        return makeError(lines.error());
    progress.setLabel(QStringLiteral("Updating Multi-Access Units"));
    progress.setCaption(QStringLiteral("Updating Multi-Access Control"));
    progress.restart(qint64(lines->size()));
    for (const TemplateLine &line : *lines) {
        progress.step();
        addLineForUnit(grids, line, line.typeName, line.rights);
    }
    return Status::success();
}

// ---------------------------------------------------------------------------
// Writing

Result<qint64> integerValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return makeError(QStringLiteral("conversion error from string \"%1\"").arg(text));
    return value;
}

// A grid row turned into the values it writes, or the error writing it
// raises. The error only counts when a card uses the row.
template <typename Values>
struct Prepared {
    std::optional<Values> values;
    QString error;
};

Prepared<UnitRightValues> prepareUnitRight(const UnitRightRow &row)
{
    const auto unit = integerValue(row.unit);
    if (!unit)
        return {std::nullopt, unit.error()};
    const auto level = integerValue(row.accessType);
    if (!level)
        return {std::nullopt, level.error()};
    return {UnitRightValues{*unit, BoundText(row.rights), *level, BoundText(row.accessName)}, {}};
}

Prepared<TimeWindowValues> prepareTimeWindow(const TimedEntryRow &row)
{
    const auto unit = integerValue(row.unit);
    if (!unit)
        return {std::nullopt, unit.error()};
    const auto start = compilationDateTime(row.start);
    if (!start)
        return {std::nullopt, start.error()};
    const auto end = compilationDateTime(row.end);
    if (!end)
        return {std::nullopt, end.error()};
    return {TimeWindowValues{*unit, BoundText(row.rights), BoundText(row.dayOfWeek), BoundText(row.allDay), BoundDateTime(*start),
                             BoundDateTime(*end), BoundText(row.pinRequired)},
            {}};
}

// The grid rows a card's template uses, in grid order, found by the
// upper-cased template name instead of scanning both grids for every card.
class TemplateIndex {
public:
    explicit TemplateIndex(const AccessGrids &grids)
    {
        for (const UnitRightRow &row : grids.grdGrpAcc) {
            if (!writesUnitRight(row) || row.templateName.isEmpty())
                continue; // a card without a template gets no rows
            m_unitRights.push_back(prepareUnitRight(row));
            m_templates[nameKey(row.templateName)].unitRights.push_back(m_unitRights.size() - 1);
        }
        for (const TimedEntryRow &row : grids.grdGrpRule) {
            if (!writesTimeWindow(row) || row.templateName.isEmpty())
                continue;
            m_timeWindows.push_back(prepareTimeWindow(row));
            m_templates[nameKey(row.templateName)].timeWindows.push_back(m_timeWindows.size() - 1);
        }
    }

    struct Rows {
        std::vector<size_t> unitRights;
        std::vector<size_t> timeWindows;
    };

    const Rows *find(const QString &templateName) const
    {
        if (templateName.isEmpty())
            return nullptr;
        const auto found = m_templates.constFind(nameKey(templateName));
        return found == m_templates.constEnd() ? nullptr : &*found;
    }
    const Prepared<UnitRightValues> &unitRight(size_t at) const { return m_unitRights[at]; }
    const Prepared<TimeWindowValues> &timeWindow(size_t at) const { return m_timeWindows[at]; }

    // The values a card naming `templateName` writes, gathered once per
    // template; the first row that cannot be written is the error.
    Result<const TemplateRows *> valuesOf(const QString &templateName) const
    {
        const Rows *rows = find(templateName);
        if (!rows)
            return static_cast<const TemplateRows *>(nullptr);
        const QString key = nameKey(templateName);
        if (const auto cached = m_values.find(key); cached != m_values.end())
            return &cached->second;
        TemplateRows values;
        for (const size_t at : rows->unitRights) {
            if (!m_unitRights[at].values)
                return makeError(m_unitRights[at].error);
            values.unitRights.push_back(*m_unitRights[at].values);
        }
        for (const size_t at : rows->timeWindows) {
            if (!m_timeWindows[at].values)
                return makeError(m_timeWindows[at].error);
            values.timeWindows.push_back(*m_timeWindows[at].values);
        }
        return &m_values.emplace(key, std::move(values)).first->second;
    }

private:
    std::vector<Prepared<UnitRightValues>> m_unitRights;
    std::vector<Prepared<TimeWindowValues>> m_timeWindows;
    QHash<QString, Rows> m_templates;
    // A map, as the writer holds on to the rows it was given.
    mutable std::map<QString, TemplateRows> m_values;
};

// The rows of one card: its unit rights into CLKEMP, then its time windows
// into ACCCTL, each with the next IKEY.
Status writeCard(CompiledTablesWriter &writer, const TemplateIndex &index, const CardRow &card, qint64 &ikey, CompileCounts &counts)
{
    const TemplateIndex::Rows *rows = index.find(card.templateName);
    if (!rows)
        return Status::success();
    const CardValues values{BoundText(card.cardNumber), BoundText(card.staffNo)};
    for (const size_t at : rows->unitRights) {
        const auto &right = index.unitRight(at);
        if (!right.values)
            return makeError(right.error);
        if (Status inserted = writer.insertUnitRight(values, ++ikey, *right.values); !inserted)
            return inserted;
        ++counts.clkEmpRows;
    }
    for (const size_t at : rows->timeWindows) {
        const auto &window = index.timeWindow(at);
        if (!window.values)
            return makeError(window.error);
        if (Status inserted = writer.insertTimeWindow(values, ++ikey, *window.values); !inserted)
            return inserted;
        ++counts.accCtlRows;
    }
    return Status::success();
}

Status writeTables(CompiledTablesWriter &writer, const TemplateIndex &index, ProgressSink &progress, CompileCounts &counts)
{
    if (Status begun = writer.begin(); !begun)
        return begun;
    if (Status deleted = writer.deleteAll(); !deleted)
        return deleted;
    const auto cards = writer.cardCount();
    if (!cards)
        return makeError(cards.error());
    progress.setLabel(QStringLiteral("Updating Time Units"));
    progress.restart(*cards);
    qint64 ikey = 1;
    // Where the database can write the cards' rows itself, nothing per row
    // crosses the connection; else (or where a template a card names has a
    // row that cannot be written, which the loop below reports as always)
    // the cards come here one by one.
    const auto inDatabase = writer.writeCardsInDatabase([&index](const QString &name) { return index.valuesOf(name); }, ikey,
                                                        [&progress](qint64 cardsDone) {
                                                            for (qint64 i = 0; i < cardsDone; ++i)
                                                                progress.step();
                                                        });
    if (!inDatabase)
        return makeError(inDatabase.error());
    if (*inDatabase) {
        counts.cards = (*inDatabase)->cards;
        counts.clkEmpRows = (*inDatabase)->clkEmpRows;
        counts.accCtlRows = (*inDatabase)->accCtlRows;
        return writer.commit();
    }
    const Status written = writer.forEachCard([&](const CardRow &card) {
        progress.step();
        ++counts.cards;
        return writeCard(writer, index, card, ikey, counts);
    });
    if (!written)
        return written;
    return writer.commit();
}

} // namespace

QString compilationText(const QVariant &value)
{
    // A NULL of a typed column would otherwise read as 0 or the like.
    if (value.isNull())
        return QStringLiteral("");
    return value.toString();
}

Result<QDateTime> compilationDateTime(const QString &text)
{
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) {
        // Values written as statement text rather than bound.
        for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy HH:mm"}) {
            value = QDateTime::fromString(text, QLatin1String(format));
            if (value.isValid())
                break;
        }
    }
    if (!value.isValid())
        return makeError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    // Written to the minute, as the format "mm/dd/yyyy hh:nn" holds it.
    const QTime time = value.time();
    return QDateTime(value.date(), QTime(time.hour(), time.minute()));
}

Result<AccessGrids> readAccessGrids(const Database &globalProd, ProgressSink &progress)
{
    GridBuilder grids;
    if (Status read = readGroupMembers(globalProd, grids); !read)
        return makeError(read.error());
    if (Status read = readSingleUnitsAndGroups(globalProd, grids, progress); !read)
        return makeError(read.error());
    if (Status read = readMultiAccessUnits(globalProd, grids, progress); !read)
        return makeError(read.error());
    return grids.take();
}

bool writesUnitRight(const UnitRightRow &row)
{
    return !row.unit.isEmpty() && !row.rights.isEmpty() && !row.accessName.isEmpty() && !row.accessType.isEmpty();
}

bool writesTimeWindow(const TimedEntryRow &row) { return !row.unit.isEmpty() && !row.rights.isEmpty() && !row.dayOfWeek.isEmpty(); }

AccessCompiler::AccessCompiler(const Database &globalProd, CompileOptions options) : m_globalProd(globalProd), m_options(std::move(options)) {}

CompileOutcome AccessCompiler::compile(ProgressSink &progress)
{
    if (m_running)
        return {CompileStatus::Ignored, {}, {}};
    m_running = true;
    CompileOutcome outcome = run(progress);
    m_running = false;
    return outcome;
}

CompileOutcome AccessCompiler::run(ProgressSink &progress)
{
    const auto grids = readAccessGrids(m_globalProd, progress);
    if (!grids)
        return {CompileStatus::ReadFailed, {}, grids.error()};
    const TemplateIndex index(*grids);

    // The tables are written on a connection of their own. The transaction
    // stays open while the progress window lets events through, and a
    // statement another window runs meanwhile on Global-Prod (a door
    // override, say) must neither commit nor roll back with the compilation.
    Database writing(m_globalProd.name());
    if (Status opened = writing.open(m_globalProd.spec()); !opened)
        return {CompileStatus::WriteFailed, {}, opened.error()};
    CompileOutcome outcome;
    const auto writer = createCompiledTablesWriter(writing, m_options.writer, m_options.writerOptions);
    if (Status written = writeTables(*writer, index, progress, outcome.counts); !written) {
        writer->rollback();
        return {CompileStatus::WriteFailed, {}, written.error()};
    }
    return outcome;
}

void AccessCompiler::report(const CompileOutcome &outcome, Notifier &notifier)
{
    switch (outcome.status) {
    case CompileStatus::Done:
    case CompileStatus::Ignored: return;
    case CompileStatus::WriteFailed: notifier.inform(outcome.error); return;
    case CompileStatus::ReadFailed: notifier.reportError(outcome.error); return;
    }
}

} // namespace qorid
