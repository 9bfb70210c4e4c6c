/*
 * Implements the template editor's model: the end-of-drag clamping rules, the undo steps and
 * TemplateDesign, which holds the template row and an editor canvas built by a CardComposer. Every
 * canvas edit snapshots the labels, edit boxes and frame geometry before and after, and pushes the
 * pair as a DesignSnapshotCommand; a row edit pushes a DesignRowCommand whose redo and undo write
 * the row to the database and rebuild the canvas from it. open() must come first: it checks the
 * design right, reads the row and elements and clears the undo history. save() gives every label
 * element a fresh key, writes elements and frames together and clears the history again.
 */
#include "design/templatedesign.h"

#include "design/cardpainter.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "frame/userrights.h"

#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace qorid {

namespace {

// The editor never fills a card-holder's record, so it needs no issue values.
class NoIssueCaptions final : public IssueCaptionValues {
public:
    QString issueCaptionText(SpecialCaption, const QString &) const override { return {}; }
};

// The undo text a frame's move is named with; a value outside the enum gets an empty caption.
QString frameCaption(CardFrameKind frame)
{
    switch (frame) {
    case CardFrameKind::Photo: return QStringLiteral("Employee");
    case CardFrameKind::Logo: return QStringLiteral("Logo");
    case CardFrameKind::Signature: return QStringLiteral("Signature");
    }
    return {};
}

// The edit box that pairs with a data label: "edt" + the label's name from
// its fourth character on.
QString pairedEditBoxName(const QString &labelName) { return QStringLiteral("edt") + labelName.mid(3); }

// Component names are matched without regard to case, so "lbldata3" finds "LblData3".
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// std::nearbyint rounds in the default mode, halves to even: 162.5 gives 162 and 163.5 gives 164.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// The one undo id that lets QUndoStack merge steps; every other step keeps id -1 and never merges.
constexpr int kNudgeCommandId = 1;

} // namespace

QPoint keepLabelInArea(const QRect &label, const DropArea &area)
{
    // Left and right are clamped against the canvas width: a 100-wide label at x 950 on a
    // 1000-wide canvas ends at x 900.
    QPoint corner = label.topLeft();
    if (corner.x() < 0)
        corner.setX(0);
    else if (corner.x() + label.width() > area.canvas.width())
        corner.setX(area.canvas.width() - label.width());
    // The bottom test uses the canvas height but the corner goes to the card's height: a 40-high
    // label at y 590 on a 600-high canvas with a 550 card ends at y 510.
    if (corner.y() < 0)
        corner.setY(0);
    else if (corner.y() + label.height() > area.canvas.height())
        corner.setY(area.cardHeight - label.height());
    return corner;
}

QPoint keepFrameInArea(const QRect &frame, const DropArea &area)
{
    // Re-checked after the label rule so that a frame below the canvas ends at the canvas's
    // bottom, not the card's; a frame above the top keeps the y of 0 it was given.
    QPoint corner = keepLabelInArea(frame, area);
    if (frame.top() >= 0 && frame.top() + frame.height() > area.canvas.height())
        corner.setY(area.canvas.height() - frame.height());
    return corner;
}

QString editorFontStyleText(FontStyles styles)
{
    // Tokens are joined with no separator, so Bold with Underline gives "FSBOLDFSUNDERLINE" and no
    // style gives an empty string.
    QString text(QLatin1String(""));
    const std::pair<FontStyle, const char *> order[] = {
        {FontStyle::Bold, "FSBOLD"}, {FontStyle::Italic, "FSITALIC"}, {FontStyle::StrikeOut, "FSSTRIKEOUT"}, {FontStyle::Underline, "FSUNDERLINE"}};
    for (const auto &[style, token] : order) {
        if (styles.testFlag(style))
            text += QLatin1String(token);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Undo steps

// A change of the canvas: the state before and after it.
class DesignSnapshotCommand final : public QUndoCommand {
public:
    // An empty `mergeKey` is given when `id` is -1; such a step never merges.
    DesignSnapshotCommand(TemplateDesign &design, DesignSnapshot before, DesignSnapshot after, const QString &text, int id, QString mergeKey)
        : QUndoCommand(text), m_design(design), m_before(std::move(before)), m_after(std::move(after)), m_id(id), m_mergeKey(std::move(mergeKey))
    {
    }
    void undo() override { m_design.applySnapshot(m_before); }
    void redo() override { m_design.applySnapshot(m_after); }
    int id() const override { return m_id; }
    // QUndoStack calls this only with a step of the same id, so the cast holds. Equal keys mean
    // the same elements were nudged again: the step keeps its first "before" and takes the newer
    // "after", so a run of arrow presses undoes at once.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const DesignSnapshotCommand *>(other);
        if (next->m_mergeKey != m_mergeKey)
            return false;
        m_after = next->m_after;
        return true;
    }

private:
    TemplateDesign &m_design;
    DesignSnapshot m_before;
    DesignSnapshot m_after;
    int m_id;
    QString m_mergeKey;
};

// A change of the template row, saved at once: undo and redo save the row
// as it was before and after.
class DesignRowCommand final : public QUndoCommand {
public:
    // No id is set, so row steps never merge: each dialog's change is its own undo.
    DesignRowCommand(TemplateDesign &design, TemplateRow before, TemplateRow after, const QString &text)
        : QUndoCommand(text), m_design(design), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_design.applyRow(m_before); }
    void redo() override { m_design.applyRow(m_after); }

private:
    TemplateDesign &m_design;
    TemplateRow m_before;
    TemplateRow m_after;
};

// ---------------------------------------------------------------------------
// TemplateDesign

TemplateDesign::TemplateDesign(AppContext &context)
    : m_context(context), m_noIssues(std::make_unique<NoIssueCaptions>()), m_composer(std::make_unique<CardComposer>(context, *m_noIssues)),
      m_undo(std::make_unique<QUndoStack>()), m_card(newCardCanvas(CanvasKind::Editor))
{
}

TemplateDesign::~TemplateDesign()
{
    // The steps refer to this design; they go first.
    m_undo.reset();
}

// Opening, saving the canvas and every change of the row need the right to
// design templates: the editor writes the row as soon as a dialog closes.
Status TemplateDesign::open(const QString &idName, const QSqlRecord &qrRecord)
{
    // The right is checked before anything is read, so a refused open leaves the previous template
    // and history as they were.
    if (Status allowed = mayDesignTemplates(m_context); !allowed)
        return allowed;
    const auto tmpl = readCardTemplate(TemplateStore(m_context), idName);
    if (!tmpl)
        return makeError(tmpl.error());
    if (!tmpl->present)
        return makeError(QStringLiteral("There is no template to design"));
    m_idName = tmpl->idName();
    m_row = tmpl->row;
    m_storedElements = tmpl->elements;
    m_qrRecord = qrRecord;
    // The history is cleared before the new canvas is built, since its steps hold states of the
    // former template.
    m_undo->clear();
    m_card = newCardCanvas(CanvasKind::Editor);
    m_composer->loadTemplate(m_card, *tmpl, m_qrRecord.isEmpty() ? nullptr : &m_qrRecord);
    m_card.outlineSize = m_card.size;
    return Status::success();
}

bool TemplateDesign::isModified() const { return !m_undo->isClean(); }

QString TemplateDesign::freeName(const QString &prefix) const
{
    // A data label's name must also be free as an edit box: "LblData" + "3" is skipped when
    // "edtData3" exists, since the name from its eighth character on makes the box name.
    const bool dataLabel = elementKindOf(prefix) == ElementKind::Data;
    for (int number = 0;; ++number) {
        const QString name = prefix + QString::number(number);
        if (m_card.hasComponent(name))
            continue;
        if (dataLabel && m_card.hasComponent(QStringLiteral("edtData") + name.mid(7)))
            continue;
        return name;
    }
}

QPoint TemplateDesign::centrePoint() const
{
    const QRect &background = m_card.background.geometry;
    return background.topLeft() + QPoint(roundHalfEven(background.width() / 2.0), roundHalfEven(background.height() / 2.0));
}

CardText *TemplateDesign::text(const QString &name) { return m_card.findText(name); }

QRect TemplateDesign::labelRect(const QString &name) const
{
    const CardText *label = m_card.findText(name);
    return label ? textArea(*label) : QRect();
}

// Shares frameOf's switch through a const_cast; the returned reference is const again.
const CardFrame &TemplateDesign::frame(CardFrameKind frame) const { return const_cast<TemplateDesign *>(this)->frameOf(frame); }

CardFrame &TemplateDesign::frameOf(CardFrameKind frame)
{
    switch (frame) {
    case CardFrameKind::Photo: return m_card.photo;
    case CardFrameKind::Logo: return m_card.logo;
    case CardFrameKind::Signature: return m_card.signature;
    }
    // Reached only with a value outside the enum; the photo frame stands in.
    return m_card.photo;
}

QRect TemplateDesign::frameRect(CardFrameKind frame) const { return this->frame(frame).geometry; }

DesignSnapshot TemplateDesign::snapshot() const
{
    return {m_card.texts, m_card.editBoxes, m_card.photo.geometry, m_card.logo.geometry, m_card.signature.geometry};
}

void TemplateDesign::applySnapshot(const DesignSnapshot &snapshot)
{
    m_card.texts = snapshot.texts;
    m_card.editBoxes = snapshot.editBoxes;
    m_card.photo.geometry = snapshot.photo;
    m_card.logo.geometry = snapshot.logo;
    m_card.signature.geometry = snapshot.signature;
}

// Nothing is pushed when the change left the canvas as it was. QUndoStack::push calls redo, which
// applies `after`, the state the canvas already has.
void TemplateDesign::pushSnapshot(const DesignSnapshot &before, const QString &what, int mergeId)
{
    DesignSnapshot after = snapshot();
    if (after == before)
        return;
    QString mergeKey;
    // The text doubles as merge key, so only repeats of the same move text ("Move Label0, Photo")
    // fold into one step.
    if (mergeId >= 0)
        mergeKey = what;
    m_undo->push(new DesignSnapshotCommand(*this, before, std::move(after), what, mergeId, mergeKey));
}

CardText TemplateDesign::newLabel(const QString &name, const QString &caption, QPoint position) const
{
    CardText label;
    label.name = name;
    label.text = caption;
    label.hint = caption;
    label.position = position;
    // A new label starts in black, shown and see-through; the other font fields keep CardFont's
    // defaults.
    label.font.colour = colours::clBlack;
    label.visible = true;
    label.transparent = true;
    return label;
}

QString TemplateDesign::addLabel(const QString &caption, std::optional<QPoint> at)
{
    const DesignSnapshot before = snapshot();
    const QString name = freeName(kStaticLabelPrefix);
    // The canvas menu's point is used when given, else the card's centre.
    m_card.texts.push_back(newLabel(name, caption, at.value_or(centrePoint())));
    pushSnapshot(before, QStringLiteral("Add %1").arg(name));
    return name;
}

QString TemplateDesign::addDataLabel(const QString &fieldCaption, WithStaticLabel withLabel, std::optional<QPoint> at)
{
    const DesignSnapshot before = snapshot();
    const QPoint centre = at.value_or(centrePoint());
    if (withLabel == WithStaticLabel::Yes)
        m_card.texts.push_back(newLabel(freeName(kStaticLabelPrefix), fieldCaption, centre - QPoint(kStaticLabelOffset, 0)));
    const QString name = freeName(kDataLabelPrefix);
    const CardText label = newLabel(name, QLatin1Char('[') + fieldCaption + QLatin1Char(']'), centre);
    m_card.texts.push_back(label);
    CardEditBox box;
    // Same pairing as freeName: "LblData3" gives the box "edtData3", placed, styled and hinted
    // like its label.
    box.name = QStringLiteral("edtData") + name.mid(7);
    box.position = label.position;
    box.font = label.font;
    box.hint = label.text;
    m_card.editBoxes.push_back(box);
    pushSnapshot(before, QStringLiteral("Add %1").arg(name));
    return name;
}

bool TemplateDesign::deleteLabel(const QString &name)
{
    const DesignSnapshot before = snapshot();
    const auto label = std::find_if(m_card.texts.begin(), m_card.texts.end(), [&](const CardText &text) { return sameName(text.name, name); });
    if (label == m_card.texts.end())
        return false;
    // The name is copied before erase invalidates the iterator; the stored spelling names the
    // paired box and the undo text.
    const QString stored = label->name;
    m_card.texts.erase(label);
    const QString boxName = pairedEditBoxName(stored);
    // Nothing is removed when no box has the paired name.
    std::erase_if(m_card.editBoxes, [&](const CardEditBox &box) { return sameName(box.name, boxName); });
    pushSnapshot(before, QStringLiteral("Delete %1").arg(stored));
    return true;
}

void TemplateDesign::setCaption(const QString &name, const QString &caption)
{
    const DesignSnapshot before = snapshot();
    // The snapshot is taken before the lookup; an unknown name returns with no step.
    CardText *label = text(name);
    if (!label)
        return;
    label->text = caption;
    label->hint = caption;
    pushSnapshot(before, QStringLiteral("Caption of %1").arg(label->name));
}

void TemplateDesign::setFont(const QStringList &names, const CardFont &font)
{
    const DesignSnapshot before = snapshot();
    // Unknown names are skipped; if none matched, the snapshots are equal and no step is pushed.
    for (const QString &name : names) {
        if (CardText *label = text(name))
            label->font = font;
    }
    pushSnapshot(before, names.size() == 1 ? QStringLiteral("Font of %1").arg(names.front()) : QStringLiteral("Font of %1 labels").arg(names.size()));
}

void TemplateDesign::dropLabel(const QString &name, QPoint position)
{
    const auto label = std::find_if(m_card.texts.begin(), m_card.texts.end(), [&](const CardText &text) { return sameName(text.name, name); });
    // A drop at the same point is ignored, so a click without a move neither reorders the labels
    // nor adds a step.
    if (label == m_card.texts.end() || label->position == position)
        return;
    const DesignSnapshot before = snapshot();
    // Copied before the erase, since the iterator is invalid afterwards.
    CardText moved = *label;
    moved.position = position;
    // Brought to the front: painted last.
    m_card.texts.erase(label);
    m_card.texts.push_back(moved);
    pushSnapshot(before, QStringLiteral("Move %1").arg(moved.name));
}

void TemplateDesign::dropFrame(CardFrameKind frame, QPoint position)
{
    const DesignSnapshot before = snapshot();
    frameOf(frame).geometry.moveTopLeft(position);
    pushSnapshot(before, QStringLiteral("Move %1").arg(frameCaption(frame)));
}

std::optional<QRect> TemplateDesign::codeRect() const
{
    // A QR code is tested first, so when the model holds both, the QR code's box is the one
    // dragged.
    if (m_card.codes.qr)
        return m_card.codes.qr->box;
    if (m_card.codes.barcode) {
        const LinearBarcodeMark &barcode = *m_card.codes.barcode;
        // The drawn width is modules times module width, rounded up: 95 modules at 1.5 give 142.5,
        // so 143.
        const int width = static_cast<int>(std::ceil(barcode.symbol.size.width() * barcode.settings.moduleWidth));
        return QRect(barcode.settings.position, QSize(width, barcode.settings.height));
    }
    return std::nullopt;
}

Status TemplateDesign::dropCode(QPoint position)
{
    const std::optional<QRect> box = codeRect();
    if (!box || box->topLeft() == position)
        return Status::success();
    // Moved by the distance dragged: the box and the stored corner need not
    // be the same point (a QR code's box reaches past it).
    const QPoint moved = position - box->topLeft();
    // The frames go into the row first: the row step reloads frames from the row, which would
    // otherwise undo unsaved frame drags.
    copyFramesIntoRow();
    TemplateRow changed = m_row;
    // With the box at (100, 40) dropped at (130, 30), the offset is (30, -10): IBARLEFT rises by
    // 30 and IBARTOP falls by 10.
    changed.setInteger(tid::IBARLEFT, m_row.integer(tid::IBARLEFT) + moved.x());
    changed.setInteger(tid::IBARTOP, m_row.integer(tid::IBARTOP) + moved.y());
    return changeRow(changed, m_card.codes.qr ? QStringLiteral("Move QR Code") : QStringLiteral("Move Barcode"));
}

void TemplateDesign::nudge(const QStringList &labels, const std::vector<CardFrameKind> &frames, QPoint step, const DropArea &area)
{
    const DesignSnapshot before = snapshot();
    QStringList moved;
    for (const QString &name : labels) {
        CardText *label = text(name);
        if (!label)
            continue;
        // Each label is clamped by the area its text takes, moved by `step`; the rule's corner
        // becomes its new position.
        label->position = keepLabelInArea(textArea(*label).translated(step), area);
        moved << label->name;
    }
    for (const CardFrameKind frame : frames) {
        QRect &geometry = frameOf(frame).geometry;
        // A frame keeps its size; only its corner moves.
        geometry.moveTopLeft(keepFrameInArea(geometry.translated(step), area));
        moved << frameCaption(frame);
    }
    // Arrow-key moves of the same elements are one step.
    pushSnapshot(before, QStringLiteral("Move %1").arg(moved.join(QStringLiteral(", "))), kNudgeCommandId);
}

// Labels not on the canvas are skipped; the rest change in one step, or none when nothing changed.
void TemplateDesign::placeLabels(const std::vector<LabelPlacement> &placements, const QString &what)
{
    const DesignSnapshot before = snapshot();
    for (const LabelPlacement &placement : placements) {
        CardText *label = text(placement.name);
        if (!label)
            continue;
        label->text = placement.caption;
        label->hint = placement.caption;
        label->position = placement.position;
    }
    pushSnapshot(before, what);
}

// ---------------------------------------------------------------------------
// The template row

void TemplateDesign::copyFramesIntoRow()
{
    // The lambda takes the column names in top, left, width, height order, the order of the calls
    // below.
    const auto copy = [this](const QRect &geometry, const QString &top, const QString &left, const QString &width, const QString &height) {
        const std::pair<const QString &, int> values[] = {
            {top, geometry.top()}, {left, geometry.left()}, {width, geometry.width()}, {height, geometry.height()}};
        for (const auto &[column, value] : values) {
            // A column left NULL stays NULL while the canvas shows it as 0.
            if (m_row.integer(column, 0) != value)
                m_row.setInteger(column, value);
        }
    };
    // Only the three frames' geometry is written; labels reach the database only through save().
    copy(m_card.photo.geometry, tid::IEMPTOP, tid::IEMPLEFT, tid::IEMPWIDTH, tid::IEMPHEIGHT);
    copy(m_card.logo.geometry, tid::ILOGOTOP, tid::ILOGOLEFT, tid::ILOGOWIDTH, tid::ILOGOHEIGHT);
    copy(m_card.signature.geometry, tid::ASIGTOP, tid::ASIGLEFT, tid::ASIGWIDTH, tid::ASIGHEIGHT);
}

Status TemplateDesign::changeRow(const TemplateRow &changed, const QString &what)
{
    // QUndoStack::push runs the step's redo at once, which saves the row; m_lastRowSave then holds
    // that save's status.
    auto *command = new DesignRowCommand(*this, m_row, changed, what);
    m_undo->push(command);
    return m_lastRowSave;
}

void TemplateDesign::applyRow(const TemplateRow &values)
{
    // Columns are copied into the held row rather than replacing it, so the row's own columns stay
    // with it.
    m_row.copyColumnsFrom(values);
    // Kept for changeRow to return, since redo and undo have no return value; every undo and redo
    // writes again.
    m_lastRowSave = saveRow();
    reloadFromRow();
}

Status TemplateDesign::saveRow()
{
    // The right is checked on every write, undo and redo included; a refusal is shown the same way
    // as a failed save.
    Status saved = mayDesignTemplates(m_context);
    if (saved)
        saved = TemplateStore(m_context).save(m_row);
    if (!saved)
        m_context.notifier().inform(kUpdateIdTableFailed + QLatin1Char('\n') + saved.error());
    return saved;
}

void TemplateDesign::reloadFromRow()
{
    // Only the row is loaded again: labels the operator deleted stay deleted
    // and the others keep their unsaved state.
    CardTemplate tmpl;
    // A template with only the row and no elements: frames, size, background and codes are rebuilt
    // around the labels already on the canvas.
    tmpl.present = true;
    tmpl.row = m_row;
    m_composer->loadTemplate(m_card, tmpl, m_qrRecord.isEmpty() ? nullptr : &m_qrRecord);
    // The outline is set to the card size after each load, as open() does.
    m_card.outlineSize = m_card.size;
}

// ---------------------------------------------------------------------------
// Saving

std::vector<TemplateElement> TemplateDesign::elementsToSave() const
{
    std::vector<TemplateElement> elements;
    for (const CardText &label : m_card.texts) {
        TemplateElement element;
        element.idName = m_idName;
        element.componentName = label.name;
        // A null caption is written as an empty string, not a null one.
        element.caption = label.text.isNull() ? QLatin1String("") : label.text;
        element.top = label.position.y();
        element.left = label.position.x();
        element.transparent = templateFlagText(label.transparent);
        element.fontColour = label.font.colour.text();
        element.fontStyle = editorFontStyleText(label.font.styles);
        // Every canvas text is saved as a label element; keys stay unset here and are given in
        // save().
        element.type = kLabelElementType;
        element.fontType = label.font.family;
        element.fontSize = label.font.pointSize;
        elements.push_back(element);
    }
    return elements;
}

Result<bool> TemplateDesign::changedElsewhere() const
{
    const TemplateStore store(m_context);
    // The row is read only to learn that the template still exists; a missing row is returned as
    // the error.
    if (const auto row = store.templateRow(m_idName); !row)
        return makeError(row.error());
    const auto stored = store.elements(m_idName);
    if (!stored)
        return makeError(stored.error());
    // Elements are compared by their keys alone. save() gives every element a new key, so any save
    // elsewhere shows as a different set.
    QSet<qint64> now;
    for (const TemplateElement &element : *stored)
        now.insert(element.key);
    QSet<qint64> read;
    for (const TemplateElement &element : m_storedElements)
        read.insert(element.key);
    return now != read;
}

Status TemplateDesign::save()
{
    if (Status allowed = mayDesignTemplates(m_context); !allowed)
        return allowed;
    TemplateStore store(m_context);
    // What is stored now is replaced, whoever wrote it.
    const auto stored = store.elements(m_idName);
    if (!stored)
        return makeError(stored.error());
    std::vector<TemplateElement> elements = elementsToSave();
    for (TemplateElement &element : elements) {
        // One key per element from the "iUnique" counter; a failure returns before the database's
        // elements are touched, though keys already drawn are spent.
        const auto key = m_context.records().nextNumber(QStringLiteral("iUnique"));
        if (!key)
            return makeError(key.error());
        element.key = *key;
    }
    // The frames join the row so that replaceElements writes the elements and the row together.
    copyFramesIntoRow();
    if (Status saved = store.replaceElements(m_row, *stored, elements); !saved)
        return saved;
    // The saved list becomes the base for changedElsewhere, so a later check compares against
    // these new keys.
    m_storedElements = std::move(elements);
    // Clearing marks the stack clean, so isModified() is false until the next change.
    m_undo->clear();
    return Status::success();
}

} // namespace qorid
