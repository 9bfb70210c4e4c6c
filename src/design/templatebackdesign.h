#pragma once
// The back of a card as the editor and the card view handle it: the name
// and row of a new, empty back, the back template of a front read for
// showing, and pairing and unpairing as steps of the front's undo history.
//
// A pairing step is done in the store at once, as the editor's row changes
// are: the back is a template of its own, and another workstation printing
// the front sees the pairing as soon as it is made.

#include "design/composer.h"
#include "design/templaterow.h"

#include "frame/appcontext.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QUndoCommand;

namespace qorid {

class Notifier;

// Texts of "Add Back".
inline const QString kChooseBackPrompt = QStringLiteral("Please select the template to print on the back");
inline const QString kNewBackChoice = QStringLiteral("(New empty back)");

// The longest template name the template table holds (IDNAME VARCHAR(20)).
inline constexpr int kTemplateNameLength = 20;

// "<front> Back", or "<front> Back 2", 3 ... when a template already has
// that name (compared without regard to case). A long front's name is cut
// so that the whole fits the table's name column.
QString newBackName(const QString &front, const QStringList &taken);

// A blank template named `name` of the front's size: no photo, no logo,
// no signature, no labels.
TemplateRow emptyBackRow(const TemplateRow &front, const QString &name, int pixelsPerInch);

// The template printed on the back of `front`: nothing when none is
// paired; an error naming both when the paired back is missing.
Result<std::optional<CardTemplate>> readBackTemplate(AppContext &context, const QString &front);

enum class PairingChange {
    Pair,
    Unpair
};

// One step of the front's undo history for a pairing already made (or
// removed) in the store: undo does the opposite through the store, redo
// does it again. `applied` runs after each, so the editor can show or
// hide the back; a store failure is told through the notifier.
std::unique_ptr<QUndoCommand> pairingStep(AppContext &context, const QString &front, const QString &back, PairingChange done,
                                          std::function<void()> applied);

// Does `change` in the store for `front` and `back`.
Status changePairing(AppContext &context, const QString &front, const QString &back, PairingChange change);

// Whether the back of `front` is turned over the card's short edge when
// printed on both sides (the long edge otherwise): written at once.
Status setBackTurnsOnShortEdge(AppContext &context, const QString &front, bool shortEdge);

} // namespace qorid
