/*
 * Provides the fixture helpers for the access configuration tests. ConfigSite wraps a logged-in
 * site and seeds or reads its four database connections through execute and rows; both end the
 * process with qFatal when a statement fails, so a broken fixture can never let a test pass. reset
 * has to run before each test: it empties the access tables, removes the two shared ini files and
 * puts the recording notifier back to its defaults. ModalScript checks every 5 ms for an active
 * modal widget and hands each new one to its next queued step, marking it so no dialog is handled
 * twice; typeName and cancelDialog build such steps.
 */
#include "accessconfigsupport.h"

#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qorid::test::accesscfg {

// Building the LoggedInSite can fail without throwing; the failure only shows through ok() and
// error(), so callers check ok() before using any connection.
ConfigSite::ConfigSite(TestBackend backend) : m_site(backend) {}

void ConfigSite::execute(const Database &db, const QString &statement, const QVariantList &values) const
{
    // A failed statement ends the whole run with the statement text and the error, so none of the
    // builders below needs its own error path.
    const Status done = db.execute(SqlQuery(statement, values));
    if (!done)
        qFatal("%s: %s", qPrintable(statement), qPrintable(done.error()));
}

void ConfigSite::reset()
{
    // The names are fixed Latin-1 literals spliced into the statement with arg(); only this list
    // ever reaches the delete.
    for (const char *table : {"AccRule", "AccGroup", "ClkGroup", "CONTROLLER_EMP_INFO", "CLKEMP", "ACCCTL", "CONTROLLER_INFO", "Installed_Clocks",
                              "AnvizUnits", "BIOUNITS"})
        execute(prod(), QStringLiteral("delete from %1").arg(QLatin1String(table)));
    execute(cardHolders(), QStringLiteral("delete from master"));
    execute(system(), QStringLiteral("delete from t_HRLnk"));
    // Every central user except ADMIN is deleted, comparing upper-cased so any spelling of it
    // survives. The survivors are then made administrators, so the logged-in test user keeps its
    // rights even if a test changed them.
    execute(central(), QStringLiteral("delete from users where upper(cUserCode) <> 'ADMIN'"));
    execute(central(), QStringLiteral("update users set lAdministrator = 'True'"));
    for (const char *file : {"Acctime.ini", "wsres.ini"})
        QFile::remove(settings().globalFile(QString::fromLatin1(file)).resolvedPath());
    notifier().informed.clear();
    notifier().asked.clear();
    notifier().errors.clear();
    // With answer back at true, any question the code under test asks is confirmed unless a test
    // sets it to false first.
    notifier().answer = true;
}

void ConfigSite::addController(int number, const QString &name, const QString &type) const
{
    // Only number, name and type vary between controllers; address, port, active flag and status
    // are the same fixed values for all of them.
    execute(prod(),
            QStringLiteral("insert into CONTROLLER_INFO (NUMBER, NAME, IPADDRESS, PORTNUM, CONACTIVE, STATUS, ATYPE) values (?, ?, ?, ?, ?, ?, ?)"),
            {number, name, QStringLiteral("10.0.0.1"), 4001, 1, QStringLiteral("OK"), type});
}

void ConfigSite::addSide(qint64 key, int controller, int readerSide, bool installed, const QString &name) const
{
    // Installed is written as the text True or False, which is the form the tests later read back
    // from this column.
    execute(prod(),
            QStringLiteral("insert into Installed_Clocks (iClockid, Clock_Number, Reader_side, Installed, Access_Side_Name) values (?, ?, ?, ?, ?)"),
            {key, controller, readerSide, installed ? QStringLiteral("True") : QStringLiteral("False"), name});
}

void ConfigSite::addCardHolder(const QString &staffNo, const QString &forenames, const QString &surname, const QString &department,
                               const QDate &left) const
{
    // A valid date is stored as that day at midnight. The default invalid QDate becomes a null
    // QDateTime variant, so DateofLeaving is NULL.
    execute(cardHolders(), QStringLiteral("insert into master (StaffNo, Forenames, Surname, Department, DateofLeaving) values (?, ?, ?, ?, ?)"),
            {staffNo, forenames, surname, department,
             left.isValid() ? QVariant(QDateTime(left, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime))});
    // The same card-holder also goes into t_HRLnk on the system connection, so both tables stay in
    // step for every holder.
    execute(system(), QStringLiteral("insert into t_HRLnk (STAFFNO, AFORENAMES, ASURNAME) values (?, ?, ?)"), {staffNo, forenames, surname});
}

void ConfigSite::addCard(const QString &cardNumber, const QString &staffNo, const QVariant &templateName, const QString &pin) const
{
    // NAME is "Card " followed by the number, and IN_OUT is always 0. Because the template is a
    // QVariant, the default null value stores NULL in aAccGroup rather than an empty text.
    execute(prod(), QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO, aAccGroup) values (?, ?, ?, ?, ?, ?)"),
            {cardNumber, QStringLiteral("Card ") + cardNumber, pin, 0, staffNo, templateName});
}

QStringList ConfigSite::rows(const Database &db, const QString &statement, const QVariantList &values) const
{
    // A failed query ends the run just like execute does. On success, q is dereferenced to step
    // through the result set.
    auto q = db.query(SqlQuery(statement, values));
    if (!q)
        qFatal("%s: %s", qPrintable(statement), qPrintable(q.error()));
    QStringList rows;
    while (q->next()) {
        QStringList cells;
        // The column count is read from each row's record. Each cell is the value's text, or
        // "<null>" for a NULL. For example, a row 9001, NULL, Gate In gives "9001|<null>|Gate In".
        for (int i = 0; i < q->record().count(); ++i) {
            const QVariant value = q->value(i);
            cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString ConfigSite::scalarText(const Database &db, const QString &statement, const QVariantList &values) const
{
    const QStringList found = rows(db, statement, values);
    // Only the first row's joined text is returned. A statement that yields no rows gives a null
    // QString.
    return found.isEmpty() ? QString() : found.front();
}

ModalScript::ModalScript(std::deque<Step> steps) : m_steps(std::move(steps))
{
    // The timer starts in the constructor, so the script is already polling when the test clicks
    // the button that opens a dialog. Its timeouts are also delivered inside the dialog's own exec
    // loop, which is what lets a step run while that call blocks.
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

void ModalScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Nothing happens when there is no modal widget, no step is left, the modal is not yet
    // visible, or it is already marked. The mark keeps a dialog that a step left open (for example
    // after a refused OK) from getting the next step.
    if (!modal || m_steps.empty() || !modal->isVisible() || modal->property("qoridScriptHandled").toBool())
        return;
    // The dialog is marked and the step taken off the queue before the step runs. That way a
    // dialog opened by the step itself, and polled from a nested loop, gets the following step and
    // not this one again.
    modal->setProperty("qoridScriptHandled", true);
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    step(modal);
}

ModalScript::Step typeName(const QString &text)
{
    return [text](QWidget *modal) {
        // Any modal that is not a QInputDialog ends the run, naming the widget's objectName.
        auto *input = qobject_cast<QInputDialog *>(modal);
        if (!input)
            qFatal("expected an input box, got %s", qPrintable(modal->objectName()));
        input->setTextValue(text);
        input->accept();
    };
}

ModalScript::Step cancelDialog()
{
    // Any QDialog is rejected. A modal that is not a QDialog is left alone, but the step is still
    // used up.
    return [](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    };
}

} // namespace qorid::test::accesscfg
