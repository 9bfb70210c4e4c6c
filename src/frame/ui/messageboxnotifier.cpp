/*
 * Each call shows a modal message box captioned "QorID" over the active window and blocks until it
 * closes. ask and askDefaultNo return true only for Yes.
 */
#include "frame/ui/messageboxnotifier.h"

#include <QApplication>
#include <QMessageBox>

namespace qorid {

void MessageBoxNotifier::inform(const QString &text) { QMessageBox::information(QApplication::activeWindow(), QStringLiteral("QorID"), text); }

bool MessageBoxNotifier::ask(const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("QorID"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxNotifier::askDefaultNo(const QString &text)
{
    // No is the default button here, so pressing Return answers No.
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("QorID"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void MessageBoxNotifier::reportError(const QString &text) { QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("QorID"), text); }

} // namespace qorid
