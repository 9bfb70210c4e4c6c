#pragma once
// The logged save: the row changes an editor has collected are applied in one
// transaction, the audit lines of the audited ones are collected meanwhile,
// and only once the transaction has committed are the lines appended to the
// audit file.

#include "frame/auditlog.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

// One changed row of a table. `fields` lists the row's columns in the
// table's column order (the audit line takes them in that order); pictures
// and other raw-byte columns are written like any column but never audited.
// `keyFields` name the columns that find the row for a modification or a
// deletion; their old values are used.
//   Insert: every field's new value is inserted.
//   Modify: only the fields whose new value differs from the old one are set,
//           so a column another workstation (or the controller service)
//           changed since the row was read keeps that change; the audit line
//           still shows every field's old and new value. A modification that
//           changes no field runs no statement.
//   Delete: only the key fields' old values are needed for the statement, but
//           the audit line shows every field's old value.
struct RowChange {
    ChangeKind kind = ChangeKind::Insert;
    QString table;
    QStringList keyFields;
    std::vector<FieldChange> fields;
};

// The changes of one data set waiting to be saved, e.g. the photographs of
// the card-holder data module: {"dmEmpdts", "qryEmpImg", audited, changes}.
struct CachedDataSet {
    QString owner;
    QString name;
    bool audited = false; // whether its changes produce audit lines
    std::vector<RowChange> changes;

    DataSetName auditName() const { return {owner, name}; }
};

// Who saves, as the audit lines name them: the current user code and the
// name of the current card-holder database.
struct AuditIdentity {
    QString user;
    QString database;
};

// Whether a field's new value differs from its old one as stored values do:
// null and a value differ, bytes compare as bytes, other values as text (the
// number 5 read back equals the text "5" written).
bool isChanged(const FieldChange &field);

// The statement that applies one change, with every value bound; an empty
// text for a modification that changes no field.
Result<SqlQuery> statementFor(const RowChange &change);

// Applies every change of every data set, in order, in one transaction on
// `db`. The audit line of each change of an audited data set joins the log's
// pending lines just before its statement runs.
//   - Success: the transaction commits, every data set's changes are cleared
//     (they are saved), then the pending lines are appended to the audit file.
//   - A failed change or commit: everything is rolled back, the pending lines
//     are discarded, the changes of the data set that failed are cancelled
//     (the other data sets keep theirs), nothing is written to the audit file
//     and the database error is returned.
//   - Committed but the audit file cannot be written: the change stays saved,
//     the unwritten lines stay pending, and the error says so.
// A modification or deletion that finds no row is a failure: the row was
// removed (or its key changed) by another workstation since it was read.
Status applyUpdates(AuditLog &log, const Database &db, const std::vector<CachedDataSet *> &sets, const AuditIdentity &who);

} // namespace qorid
