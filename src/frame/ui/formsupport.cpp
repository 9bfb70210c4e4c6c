/*
 * Gives a form its help context when created, translates it on its first Show event through an
 * event filter on the form, and opens its help page.
 */
#include "frame/ui/formsupport.h"

#include "frame/appcontext.h"
#include "frame/helpcontexts.h"
#include "frame/ui/formtranslator.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace qorid {

FormSupport::FormSupport(QWidget &form, AppContext &context) : QObject(&form), m_form(form), m_context(context)
{
    // A form without a help context still opens; its help says so.
    const auto found = helpContextOf(m_context.global().connection(ConnectionId::GlobalIDHR), m_form.objectName());
    m_helpContext = found.valueOr(0);
    m_form.installEventFilter(this);
}

bool FormSupport::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first Show event translates; the flag is set before translating, so later shows
    // never reload the texts. The event is always passed on so the form still receives it.
    if (watched == &m_form && event->type() == QEvent::Show && !m_translated) {
        m_translated = true;
        translate();
    }
    return QObject::eventFilter(watched, event);
}

void FormSupport::translate() { translateForm(m_form, m_context, UntranslatedForm::Tell); }

QString FormSupport::helpPage() const
{
    return m_context.settings().globalSystemDirectory() + QStringLiteral("help/") + QString::number(m_helpContext) + QStringLiteral(".html");
}

void FormSupport::showHelp()
{
    const QString page = helpPage();
    // The page opens only when the context is above 0, the file exists and the desktop accepts the
    // URL; in every other case the operator is told.
    if (m_helpContext > 0 && QFileInfo::exists(page) && QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return;
    m_context.notifier().inform(
        QStringLiteral("There is no help for this window (help context %1): the help pages are not installed.").arg(m_helpContext));
}

} // namespace qorid
