/*
 * Hides named commands of a window when the logged-in role lacks a right.
 */
#include "frame/ui/rolecommands.h"

#include <QWidget>

namespace qorid {

void hideCommandsWithout(const AppContext &context, Right right, QWidget &window, const QStringList &objectNames)
{
    if (roleAllows(context, right))
        return;
    for (const QString &name : objectNames) {
        // findChildren searches all descendants, so every widget with that name is hidden.
        for (QWidget *command : window.findChildren<QWidget *>(name))
            command->setVisible(false);
    }
}

} // namespace qorid
