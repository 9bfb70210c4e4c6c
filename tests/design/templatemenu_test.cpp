// The template commands with their real dialogs, as the main window's
// "&Template" menu runs them, driven on the offscreen platform.

#include "app/mainwindow.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "design/ui/namechoicedialog.h"
#include "design/ui/templatecommandrunner.h"
#include "design/ui/templatedetailsdialog.h"

#include "design/designtestsupport.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Steps for the dialogs of the commands.
ModalScript::Step chooseName(const QString &expectedPrompt, const QString &name, bool confirm = true)
{
    // The step must find a NameChoiceDialog with the expected title and prompt. It sets the combo
    // text, then clicks OK or Cancel. A failed ASSERT returns only from this lambda, so the script
    // stays unfinished.
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->windowTitle(), "Select Name");
        EXPECT_EQ(dialog->lblPlease()->text(), expectedPrompt);
        dialog->cboName()->setCurrentText(name);
        (confirm ? dialog->cmdOK() : dialog->cmdCancel())->click();
    };
}

ModalScript::Step typeName(const QString &expectedPrompt, const QString &name)
{
    // Each input box must open with empty text, even when it is shown again after a rejected name.
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(box, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(box->windowTitle(), kNewNameCaption);
        EXPECT_EQ(box->labelText(), expectedPrompt);
        EXPECT_TRUE(box->textValue().isEmpty());
        box->setTextValue(name);
        box->accept();
    };
}

ModalScript::Step details(std::function<void(TemplateDetailsDialog &)> work)
{
    // The work function must close the dialog itself by clicking OK or Cancel, or the modal loop
    // never ends.
    return [work](QWidget *modal) {
        auto *dialog = qobject_cast<TemplateDetailsDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        work(*dialog);
    };
}

class TemplateMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test stops if the site database could not be built. Showing the parent gives the
        // command dialogs a shown owner window.
        ASSERT_TRUE(site.ok()) << site.problem.toStdString();
        parent.show();
    }

    // A fresh runner and store are built per call, but all share site.context, host and parent, so
    // each command sees what the last one wrote.
    TemplateCommandRunner runner() { return TemplateCommandRunner(*site.context, host, &parent); }
    TemplateStore store() { return TemplateStore(*site.context); }
    int elementCount(const QString &idName)
    {
        // Counting the tidlabels rows for a template name gives how many elements that template
        // owns.
        return site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidlabels where idname = ?"), {idName})).value().toInt();
    }

    SiteContext site;
    RecordingHost host;
    QWidget parent;
};

TEST_F(TemplateMenuTest, NewBlankTemplateThroughTheInputBoxAndTheDetails)
{
    // The notifier's answer drives the copy question, and with false the script has no name-choice
    // step.
    site.notifier.answer = false; // no copy
    // "MAIN" clashes with the existing "Main" even though the case differs, so the box comes back
    // with the in-use prompt before "Visitors" is accepted.
    ModalScript script({typeName(kNewNamePrompt, QStringLiteral("MAIN")), typeName(kNameInUsePrompt, QStringLiteral("Visitors")),
                        details([](TemplateDetailsDialog &dialog) {
                            EXPECT_EQ(dialog.edtName()->text(), "Visitors");
                            // A blank template opens with the signature group hidden, the logo
                            // group shown and Stretch placement.
                            EXPECT_FALSE(dialog.isGroupVisible(DetailsGroup::Signature));
                            EXPECT_TRUE(dialog.isGroupVisible(DetailsGroup::Logo));
                            EXPECT_EQ(dialog.cboPlacement()->currentText(), "Stretch");
                            dialog.edtHeight()->setValue(210);
                            dialog.cmdOK()->click();
                        })});
    const TemplateCommandOutcome outcome = runner().newTemplate();
    EXPECT_TRUE(script.finished());
    ASSERT_TRUE(outcome.done()) << outcome.message.toStdString();
    const TemplateRow row = store().templateRow(QStringLiteral("Visitors")).value();
    EXPECT_EQ(row.integer(tid::IHEIGHT), 210);
    // The width is not typed here and is set from the parent screen's pixels per inch.
    EXPECT_EQ(row.integer(tid::IEMPWIDTH), screenPixelsPerInch(&parent));
    // The host records the new template as current.
    EXPECT_EQ(host.current, "Visitors");
}

TEST_F(TemplateMenuTest, CopyThroughTheNameDialogAndCancelInTheDetailsWritesNothing)
{
    site.notifier.answer = true;
    ModalScript cancelled({chooseName(kSelectCopyPrompt, QStringLiteral("Main")), typeName(kNewNamePrompt, QStringLiteral("Visitors")),
                           details([](TemplateDetailsDialog &dialog) { dialog.cmdCancel()->click(); })});
    EXPECT_EQ(runner().newTemplate().kind, TemplateCommandOutcome::Kind::Ended);
    EXPECT_TRUE(cancelled.finished());
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(elementCount(QStringLiteral("Visitors")), 0);

    ModalScript copied({chooseName(kSelectCopyPrompt, QStringLiteral("Main")), typeName(kNewNamePrompt, QStringLiteral("Visitors")),
                        details([](TemplateDetailsDialog &dialog) {
                            // The copy starts from Main's values, seen here as width 321, and gets
                            // 13 element rows.
                            EXPECT_EQ(dialog.edtWidth()->value(), 321);
                            dialog.cmdOK()->click();
                        })});
    ASSERT_TRUE(runner().newTemplate().done());
    EXPECT_TRUE(copied.finished());
    EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Visitors"}));
    EXPECT_EQ(elementCount(QStringLiteral("Visitors")), 13);
}

TEST_F(TemplateMenuTest, DeleteThroughTheNameDialog)
{
    site.notifier.answer = true;
    ModalScript copied({chooseName(kSelectCopyPrompt, QStringLiteral("Main")), typeName(kNewNamePrompt, QStringLiteral("Guests")),
                        details([](TemplateDetailsDialog &dialog) { dialog.cmdOK()->click(); })});
    ASSERT_TRUE(runner().newTemplate().done());

    // The list is sorted, the first entry chosen; Cancel ends the command.
    ModalScript cancelled({[](QWidget *modal) {
        auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The list holds both names sorted, so "Guests" is first and already selected.
        EXPECT_EQ(dialog->cboName()->count(), 2);
        EXPECT_EQ(dialog->cboName()->currentText(), "Guests");
        dialog->cmdCancel()->click();
    }});
    EXPECT_EQ(runner().deleteTemplate().kind, TemplateCommandOutcome::Kind::Ended);
    EXPECT_EQ(store().templateNames().value().size(), 2);

    ModalScript deleted({chooseName(kSelectDeletePrompt, QStringLiteral("Guests"))});
    ASSERT_TRUE(runner().deleteTemplate().done());
    // Deleting asks the delete question first, then removes the template's element rows along with
    // it.
    EXPECT_EQ(site.notifier.asked.back(), kDeleteQuestion);
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(elementCount(QStringLiteral("Guests")), 0);
}

TEST_F(TemplateMenuTest, TheMainWindowMenuEntriesRunTheCommands)
{
    MainWindow window(*site.context);
    window.show();
    for (const char *caption : {"&New", "&Delete", "Restore Defaults"}) {
        // ASSERT stops before a missing action would be dereferenced on the next line.
        ASSERT_NE(window.menuAction(QString::fromLatin1(caption)), nullptr) << caption;
        EXPECT_TRUE(window.menuAction(QString::fromLatin1(caption))->isEnabled()) << caption;
    }

    site.notifier.answer = false;
    ModalScript created(
        {typeName(kNewNamePrompt, QStringLiteral("Visitors")), details([](TemplateDetailsDialog &dialog) { dialog.cmdOK()->click(); })});
    // The trigger runs the command to its end, so the script is finished and the window's current
    // template has changed when it returns.
    window.menuAction(QStringLiteral("&New"))->trigger();
    EXPECT_TRUE(created.finished());
    EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Visitors"}));
    EXPECT_EQ(window.currentTemplate(), "Visitors");

    site.notifier.answer = true;
    // With the answer yes, Restore Defaults leaves only Main and makes it current again.
    window.menuAction(QStringLiteral("Restore Defaults"))->trigger();
    EXPECT_EQ(site.notifier.asked.back(), kRestoreQuestion);
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(window.currentTemplate(), "Main");
}

} // namespace
