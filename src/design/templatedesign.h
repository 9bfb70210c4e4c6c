#pragma once
// The template editor's model: the current template's row and the editor
// canvas on which its elements are designed by hand. Every change of the
// canvas (labels added, deleted, moved, re-captioned, re-fonted, frames
// moved) and every change of the template row made through the editor's
// dialogs is one step of an undo stack, so that a misplaced drag can be
// taken back. The row's changes reach the database at once, as the dialogs
// always wrote them; the canvas reaches the database only when it is saved.
//
// The editor's window gathers the operator's input and calls this class;
// the tests call it the same way.

#include "design/cardmodel.h"
#include "design/composer.h"
#include "design/templateelement.h"
#include "design/templaterow.h"

#include "frame/appcontext.h"

#include <QSqlRecord>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QUndoStack;

namespace qorid {

// Texts the editor shows.
inline const QString kLabelInputCaption = QStringLiteral("Label");
inline const QString kLabelInputPrompt = QStringLiteral("Please enter a caption for your label");
inline const QString kSaveChangesQuestion = QStringLiteral("Do you wish to save the changes?");
inline const QString kUpdateIdTableFailed = QStringLiteral("A Problem has occured while trying to update the ID table");
inline const QString kStaticLabelPrefix = QStringLiteral("Label");
inline const QString kDataLabelPrefix = QStringLiteral("LblData");
// How far left of a data label "Add Label" puts its static label.
inline constexpr int kStaticLabelOffset = 75;

enum class CardFrameKind {
    Photo,
    Logo,
    Signature
};

// Where a dragged element may come to rest: the editor's canvas (its window
// without the tool panel) and the card's height.
struct DropArea {
    QSize canvas;
    int cardHeight = 0;
};

// The end-of-drag rules. A label past the right edge ends at it, one above
// the top comes to the top; one below the canvas's bottom ends at the
// card's bottom. A frame follows the same rules, except that below the
// bottom it ends at the canvas's bottom.
QPoint keepLabelInArea(const QRect &label, const DropArea &area);
QPoint keepFrameInArea(const QRect &frame, const DropArea &area);

// What the operator changes by hand on the canvas: the labels with their
// edit boxes (in component order; a dragged label comes last, in front)
// and the frames' geometry.
struct DesignSnapshot {
    std::vector<CardText> texts;
    std::vector<CardEditBox> editBoxes;
    QRect photo;
    QRect logo;
    QRect signature;

    bool operator==(const DesignSnapshot &other) const = default;
};

enum class WithStaticLabel {
    No,
    Yes
};

// One label as the label list writes it back.
struct LabelPlacement {
    QString name;
    QString caption;
    QPoint position;
};

// The font style tokens as the editor writes them: "FSBOLD", "FSITALIC",
// "FSSTRIKEOUT", "FSUNDERLINE", in that order.
QString editorFontStyleText(FontStyles styles);

class TemplateDesign {
public:
    explicit TemplateDesign(AppContext &context);
    ~TemplateDesign();
    TemplateDesign(const TemplateDesign &) = delete;
    TemplateDesign &operator=(const TemplateDesign &) = delete;

    // Reads the template `idName` with its elements and loads it onto a new
    // editor canvas. `qrRecord` is the card-holder a QR code is drawn from
    // (the main window's current one); the linear barcode shows "12345".
    Status open(const QString &idName, const QSqlRecord &qrRecord = QSqlRecord());

    const QString &idName() const { return m_idName; }
    const CardModel &card() const { return m_card; }
    const TemplateRow &row() const { return m_row; }
    QUndoStack &undoStack() { return *m_undo; }
    // Whether anything was changed since the template was opened or saved.
    bool isModified() const;

    // The smallest free name `prefix` + 0, 1, 2 ... that no component of the
    // canvas uses.
    QString freeName(const QString &prefix) const;
    // The card's centre, rounded (halves to the even neighbour).
    QPoint centrePoint() const;

    QRect labelRect(const QString &name) const;
    QRect frameRect(CardFrameKind frame) const;
    const CardFrame &frame(CardFrameKind frame) const;
    DesignSnapshot snapshot() const;

    // ---- Changes of the canvas, one undo step each. A change that changes
    // nothing is no step.

    // A static label with `caption` at `at` (the point the canvas menu was
    // opened on), else at the centre, in the default font, see-through. Its
    // name is returned.
    QString addLabel(const QString &caption, std::optional<QPoint> at = std::nullopt);
    // The data label "[" + `fieldCaption` + "]" at `at`, else at the centre,
    // with its edit box, and first, with WithStaticLabel::Yes, the static
    // label `fieldCaption` 75 pixels left of it. The data label's name is
    // returned.
    QString addDataLabel(const QString &fieldCaption, WithStaticLabel withLabel, std::optional<QPoint> at = std::nullopt);
    // Deletes the label and the edit box named "edt" + its name from the
    // fourth character on (LblData3 pairs with edtData3). False when there
    // is no such label.
    bool deleteLabel(const QString &name);
    void setCaption(const QString &name, const QString &caption);
    void setFont(const QStringList &names, const CardFont &font);
    // A drag's end: the label at `position`, brought to the front.
    void dropLabel(const QString &name, QPoint position);
    void dropFrame(CardFrameKind frame, QPoint position);
    // The barcode or QR code on the card, where the editor takes hold of it;
    // none when the template shows no code.
    std::optional<QRect> codeRect() const;
    // A code's drag: its box's corner comes to `position`. The code's Left
    // and Top are columns of the template row, which the Barcode dialog
    // saves at once; a drag saves them the same way (see changeRow), one
    // undo step.
    Status dropCode(QPoint position);
    // The arrow keys: every named label and frame moved by `step`, kept in
    // `area` by the end-of-drag rules. Repeated moves of the same elements
    // are one undo step.
    void nudge(const QStringList &labels, const std::vector<CardFrameKind> &frames, QPoint step, const DropArea &area);
    // The label list's write-back: each named label takes the caption and
    // position given, as one undo step named `what`.
    void placeLabels(const std::vector<LabelPlacement> &placements, const QString &what);

    // ---- The template row, changed by the editor's dialogs.

    // The frames' positions and sizes on the canvas go into the row (the
    // details and barcode dialogs start from them).
    void copyFramesIntoRow();
    // Makes `changed` the row (every column but the name), saves it at once
    // and reloads the canvas from it: frames, size, background and codes;
    // the labels keep their unsaved state. One undo step named `what`,
    // whose undo and redo save the row again. A failed save is told as
    // "A Problem has occured while trying to update the ID table" with the
    // error; the row keeps the changes, and the next save writes them.
    Status changeRow(const TemplateRow &changed, const QString &what);

    // ---- Saving

    // Whether another workstation has saved this template's elements since
    // they were read here; an error when the template is gone.
    Result<bool> changedElsewhere() const;
    // Replaces the template's stored elements with one row per text label
    // of the canvas (the magnetic-stripe label included), then writes the
    // frames into the template row: all in one transaction, so that a
    // failure writes nothing. The undo history ends here.
    Status save();

    // The element rows the canvas would be saved as, keys not yet given.
    std::vector<TemplateElement> elementsToSave() const;

private:
    friend class DesignSnapshotCommand;
    friend class DesignRowCommand;

    void applySnapshot(const DesignSnapshot &snapshot);
    void applyRow(const TemplateRow &values);
    Status saveRow();
    void reloadFromRow();
    void pushSnapshot(const DesignSnapshot &before, const QString &what, int mergeId = -1);
    CardText *text(const QString &name);
    CardFrame &frameOf(CardFrameKind frame);
    CardText newLabel(const QString &name, const QString &caption, QPoint position) const;

    AppContext &m_context;
    std::unique_ptr<IssueCaptionValues> m_noIssues;
    std::unique_ptr<CardComposer> m_composer;
    std::unique_ptr<QUndoStack> m_undo;
    QString m_idName;
    TemplateRow m_row;
    std::vector<TemplateElement> m_storedElements; // as read or last saved
    QSqlRecord m_qrRecord;
    CardModel m_card;
    Status m_lastRowSave; // of the row step last done or undone
};

} // namespace qorid
