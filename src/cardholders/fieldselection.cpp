/*
 * Keeps the administrators' choice of card-holder fields offered as data labels. The captions come
 * from the caption table on the GlobalIDHR connection, and each is paired with a tick stored in
 * wIDFie.ini under [Fields], keyed by the field's number. Both writing methods check the right to
 * manage users first. Template data labels in tidLabels hold the caption in square brackets and
 * are matched ignoring case.
 */
#include "cardholders/fieldselection.h"

#include "frame/cachedupdates.h"
#include "frame/userrights.h"

namespace qorid {

namespace {

IniFile fieldsFile(const AppContext &context) { return context.settings().globalFile(QStringLiteral("wIDFie.ini")); }

QString bracketed(const QString &caption) { return QLatin1Char('[') + caption + QLatin1Char(']'); }

} // namespace

FieldSelection::FieldSelection(AppContext &context) : m_context(context) {}

Result<std::vector<SelectableField>> FieldSelection::fields() const
{
    const auto captions = CaptionTable::load(m_context.global().connection(ConnectionId::GlobalIDHR));
    if (!captions)
        return makeError(captions.error());
    const IniFile ini = fieldsFile(m_context);
    std::vector<SelectableField> fields;
    for (const FieldCaption &caption : captions->rows())
        fields.push_back({caption, ini.readBool(QStringLiteral("Fields"), QString::number(caption.field), true)});
    return fields;
}

Status FieldSelection::changeCaption(int field, const QString &oldCaption, const QString &newCaption)
{
    // The administrators' option: the right to manage users, whatever calls it.
    if (Status allowed = mayManageUsers(m_context); !allowed)
        return allowed;
    if (newCaption.trimmed().isEmpty())
        return makeError(QStringLiteral("A caption cannot be empty"));
    const Database &system = m_context.global().connection(ConnectionId::GlobalIDHR);
    // The templates' data labels are a bulk statement, run directly.
    if (Status labels = system.execute(SqlQuery(QStringLiteral("update tidLabels set acaption = ? where upper(acaption) = upper(?)"),
                                                {bracketed(newCaption), bracketed(oldCaption)}));
        !labels)
        return labels;
    // The labels have already been renamed, outside this audited save. AFIELD is both the key and
    // an unchanged value, so the row is found by field number and only CAPTION moves from old to
    // new.
    CachedDataSet captions{QStringLiteral("frmFieldSel"), QStringLiteral("qryCaptions"), false, {}};
    captions.changes.push_back(
        {ChangeKind::Modify,
         QStringLiteral("label"),
         {QStringLiteral("AFIELD")},
         {{QStringLiteral("AFIELD"), FieldKind::Plain, field, field}, {QStringLiteral("CAPTION"), FieldKind::Plain, oldCaption, newCaption}}});
    return applyUpdates(m_context.auditLog(), system, {&captions}, m_context.auditIdentity());
}

Status FieldSelection::save(const std::vector<SelectableField> &fields)
{
    // The administrators' option: the right to manage users, whatever calls it.
    if (Status allowed = mayManageUsers(m_context); !allowed)
        return allowed;
    const IniFile ini = fieldsFile(m_context);
    const Database &system = m_context.global().connection(ConnectionId::GlobalIDHR);
    for (const SelectableField &field : fields) {
        // Ticks are written one field at a time; a failure stops the loop and leaves the ticks
        // written before it in place.
        if (Status written = ini.writeBool(QStringLiteral("Fields"), QString::number(field.caption.field), field.offered); !written)
            return written;
        // Only unticked fields lose their labels; ticking a field again does not bring back labels
        // already removed.
        if (field.offered)
            continue;
        if (Status removed = system.execute(
                SqlQuery(QStringLiteral("delete from tidLabels  where upper(acaption) = upper(?)"), {bracketed(field.caption.caption)}));
            !removed)
            return removed;
    }
    return Status::success();
}

} // namespace qorid
