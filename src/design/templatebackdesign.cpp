/*
 * Links the back-of-card store to the template editor. It supplies the name and row for a new
 * empty back and reads a front's back for display, and its pairing changes check design rights
 * before going through TemplateBacks. A pairing change is made in the store first, and pairingStep
 * then wraps it in a PairingStep; that step's undo and redo call changePairing again and then run
 * the caller's callback.
 */
#include "design/templatebackdesign.h"

#include "design/templatebacks.h"
#include "design/templatecommands.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "frame/notifier.h"
#include "frame/userrights.h"

#include <QUndoCommand>

namespace qorid {

namespace {

bool isTaken(const QString &name, const QStringList &taken)
{
    return std::any_of(taken.begin(), taken.end(), [&name](const QString &each) { return each.compare(name, Qt::CaseInsensitive) == 0; });
}

PairingChange opposite(PairingChange change) { return change == PairingChange::Pair ? PairingChange::Unpair : PairingChange::Pair; }

class PairingStep final : public QUndoCommand {
public:
    // The step keeps a reference to the context, which must outlive it; its text is "Add Back" or
    // "Remove Back", according to the change it records.
    PairingStep(AppContext &context, QString front, QString back, PairingChange done, std::function<void()> applied)
        : QUndoCommand(done == PairingChange::Pair ? QStringLiteral("Add Back") : QStringLiteral("Remove Back")), m_context(context),
          m_front(std::move(front)), m_back(std::move(back)), m_done(done), m_applied(std::move(applied))
    {
    }
    void undo() override { run(opposite(m_done)); }
    void redo() override
    {
        // The change was made before the step was pushed.
        if (m_firstRedo) {
            // QUndoStack::push calls redo once. Returning here keeps that call from making the
            // change a second time, while later redos run it.
            m_firstRedo = false;
            return;
        }
        run(m_done);
    }

private:
    void run(PairingChange change)
    {
        // Each undo or redo goes through changePairing, so design rights and the pairing checks
        // are tested again. A failure is only told to the user, and `applied` runs either way.
        if (const Status changed = changePairing(m_context, m_front, m_back, change); !changed)
            m_context.notifier().inform(changed.error());
        if (m_applied)
            m_applied();
    }

    AppContext &m_context;
    QString m_front;
    QString m_back;
    PairingChange m_done;
    std::function<void()> m_applied;
    bool m_firstRedo = true;
};

} // namespace

QString newBackName(const QString &front, const QStringList &taken)
{
    // The front is cut so that name plus suffix is at most kTemplateNameLength characters, then
    // trimmed. A 20-character front keeps its first 15 characters before " Back" and its first 13
    // before " Back 2".
    const auto fitted = [&front](const QString &suffix) { return front.left(kTemplateNameLength - suffix.size()).trimmed() + suffix; };
    QString name = fitted(QStringLiteral(" Back"));
    // Numbers count up from 2 until the name matches no entry of `taken` in any case. With "Staff
    // Back" and "Staff Back 2" taken, "Staff Back 3" is returned.
    for (int number = 2; isTaken(name, taken); ++number)
        name = fitted(QStringLiteral(" Back ") + QString::number(number));
    return name;
}

TemplateRow emptyBackRow(const TemplateRow &front, const QString &name, int pixelsPerInch)
{
    TemplateRow row;
    setBlankTemplateValues(row, pixelsPerInch);
    row.setText(tid::IDNAME, name);
    // The front's ILENGTH and IHEIGHT are copied because TemplateBacks::pair refuses a back of
    // another size.
    row.setInteger(tid::ILENGTH, front.integer(tid::ILENGTH));
    row.setInteger(tid::IHEIGHT, front.integer(tid::IHEIGHT));
    // setBlankTemplateValues gave these four columns a one-inch box at the top right; here they
    // are all set to 0.
    for (const QString &column : {tid::IEMPTOP, tid::IEMPLEFT, tid::IEMPWIDTH, tid::IEMPHEIGHT})
        row.setInteger(column, 0);
    return row;
}

Result<std::optional<CardTemplate>> readBackTemplate(AppContext &context, const QString &front)
{
    const TemplateStore store(context);
    const auto pairing = TemplateBacks(store.database()).backOf(front);
    if (!pairing)
        return makeError(pairing.error());
    if (!pairing->has_value())
        return std::optional<CardTemplate>();
    const QString back = (*pairing)->back;
    const auto stored = store.locate(back);
    if (!stored)
        return makeError(stored.error());
    if (!stored->has_value())
        return makeError(QStringLiteral("The back \"%1\" of \"%2\" is missing: the front is shown alone.").arg(back, front));
    auto tmpl = readCardTemplate(store, **stored);
    if (!tmpl)
        return makeError(tmpl.error());
    return std::optional<CardTemplate>(std::move(tmpl).value());
}

Status changePairing(AppContext &context, const QString &front, const QString &back, PairingChange change)
{
    if (Status allowed = mayDesignTemplates(context); !allowed)
        return allowed;
    TemplateBacks backs(TemplateStore(context).database());
    if (change == PairingChange::Unpair) {
        if (auto unpaired = backs.unpair(front); !unpaired)
            return makeError(unpaired.error());
        return Status::success();
    }
    if (auto paired = backs.pair(front, back); !paired)
        return makeError(paired.error());
    return Status::success();
}

Status setBackTurnsOnShortEdge(AppContext &context, const QString &front, bool shortEdge)
{
    if (Status allowed = mayDesignTemplates(context); !allowed)
        return allowed;
    return TemplateBacks(TemplateStore(context).database()).setShortEdge(front, shortEdge);
}

std::unique_ptr<QUndoCommand> pairingStep(AppContext &context, const QString &front, const QString &back, PairingChange done,
                                          std::function<void()> applied)
{
    return std::make_unique<PairingStep>(context, front, back, done, std::move(applied));
}

} // namespace qorid
