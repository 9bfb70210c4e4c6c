/*
 * Implements Prompter with modal Qt dialogs parented on the given widget; each method returns
 * nullopt when its dialog is cancelled, otherwise the entered text or chosen name.
 */
#include "design/ui/dialogprompter.h"

#include "design/ui/namechoicedialog.h"

#include <QInputDialog>

namespace qorid {

std::optional<QString> DialogPrompter::askText(const QString &caption, const QString &prompt, const QString &defaultText)
{
    QInputDialog box(m_parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> DialogPrompter::chooseName(const QString &prompt, const QStringList &names)
{
    NameChoiceDialog dialog(m_parent);
    dialog.setPrompt(prompt);
    // Names are always shown sorted, whatever order the caller passes.
    dialog.setNames(names, NameOrder::Sorted);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenName();
}

} // namespace qorid
