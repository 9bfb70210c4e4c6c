#pragma once
// The card templates of the system database: the template query, the label
// query of one template, saving a template with its elements through the
// logged save, deleting one, and the default-template routine that rebuilds
// the template table with the default template "Main".

#include "design/templateelement.h"
#include "design/templaterow.h"

#include "frame/appcontext.h"
#include "platform/db/database.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

// The statements of the default-template routine, in order.
struct DefaultTemplateStatements {
    QString dropTable;            // "drop table tid"
    QString createTable;          // the creating statement for the driver
    std::vector<SqlQuery> rows;   // the default row, the element wipe, the 13 elements; none under "MSSQL"
    std::size_t templateRows = 0; // how many of `rows`, at their start, fill tid
};
DefaultTemplateStatements defaultTemplateStatements(BackendKind systemDriver);

// What a run of the routine did: each statement that ran and, for the one
// that failed, its error. The routine stops at the first failure.
struct DefaultTemplateRun {
    QStringList executed;
    QStringList failed;

    bool ok() const { return failed.isEmpty(); }
};

enum class Rebuild {
    Yes,
    No
};

// The names of the template query, in its order, from the system database.
Result<QStringList> readTemplateNames(const Database &system);

class TemplateStore {
public:
    explicit TemplateStore(AppContext &context);

    const Database &database() const;

    // The template query ("select * from tid"), in the table's order.
    Result<std::vector<TemplateRow>> templates() const;
    Result<QStringList> templateNames() const;
    // The stored name of the first template whose name equals `name`
    // without regard to case; nullopt when there is none.
    Result<std::optional<QString>> locate(const QString &name) const;
    // The template stored under exactly `idName`.
    Result<TemplateRow> templateRow(const QString &idName) const;
    // The label query: the elements of `idName`, left to right, then top to
    // bottom.
    Result<std::vector<TemplateElement>> elements(const QString &idName) const;
    // The elements of every template named `name` in any case, as the copy
    // reads them.
    Result<std::vector<TemplateElement>> elementsNamedLike(const QString &name) const;

    // Saves the row (insert or update of its changed columns) and, first and
    // in the same transaction, inserts `newElements`; nothing is written when
    // any of it fails. The row is marked saved on success; a renamed
    // template keeps its back pairings.
    Status save(TemplateRow &row, const std::vector<TemplateElement> &newElements = {});
    // The editor's save: deletes `storedElements` (found by name and key),
    // inserts `newElements`, then saves the row; all in one transaction, so
    // that nothing is written when any of it fails (an element row another
    // workstation removed meanwhile among them). The row is marked saved on
    // success. A renamed template keeps its back pairings.
    Status replaceElements(TemplateRow &row, const std::vector<TemplateElement> &storedElements, const std::vector<TemplateElement> &newElements);
    // Deletes the template stored as `idName`, then every element row of a
    // template of that name in any case, then its back pairing. A template
    // printed as the back of others is refused, naming them.
    Status remove(const QString &idName);

    // The default-template routine. With Rebuild::Yes the table is dropped
    // and created again and, unless the driver is "MSSQL", filled with the
    // default template, whose elements replace every template's elements.
    // It stops at the first statement that fails and leaves the templates
    // as they were: everything runs in one transaction where the back end
    // allows that, otherwise the elements, the drop and the create commit
    // together before the default row is inserted. With Rebuild::No it does
    // nothing.
    DefaultTemplateRun runDefaultTemplateRoutine(Rebuild rebuild);

private:
    AppContext &m_context;
};

} // namespace qorid
