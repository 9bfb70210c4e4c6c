// The template editor driven on the offscreen platform: the mouse drags
// labels and frames, the menus and tool panel open their dialogs, the keys
// nudge and undo, and Exit saves or leaves the tables alone.

#include "app/mainwindow.h"
#include "cardholders/ui/cardview.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "design/ui/alignlabelsdialog.h"
#include "design/ui/barcodesettingsdialog.h"
#include "design/ui/editorcanvas.h"
#include "design/ui/fieldchooserdialog.h"
#include "design/ui/labellistdialog.h"
#include "design/ui/templatedetailsdialog.h"
#include "design/ui/templateeditor.h"

#include "design/designtestsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Id name of the template that the editor opens in each test.
const QString kMain = QStringLiteral("Main");

// Turns a step written for one dialog class into a ModalScript step. The modal widget that shows
// is cast to Dialog, and a wrong class fails with its class name before the work runs. ASSERT_NE
// ends only this lambda, not the test.
template <typename Dialog>
ModalScript::Step on(std::function<void(Dialog &)> work)
{
    return [work](QWidget *modal) {
        auto *dialog = qobject_cast<Dialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        work(*dialog);
    };
}

// The editor gets services that only record: printing and issue preferences keep what they were
// handed, prompts are answered by a ScriptedPrompter, and the font chooser records its preset and
// returns nextFont.
class TemplateEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.problem.toStdString();
        TemplateEditorServices services;
        services.testPrint = [this](const CardModel &canvas) { printed.push_back(canvas); };
        services.issuePreferences = [this](QWidget *, const QString &idName) { preferencesOf << idName; };
        // The services move into the editor, and their lambdas capture this, so they write into
        // the fixture's fields.
        editor = std::make_unique<TemplateEditor>(*site.context, std::move(services));
        auto scripted = std::make_unique<ScriptedPrompter>();
        // The editor owns the prompter; the raw pointer lets tests set answers and read prompts
        // while the editor lives.
        prompter = scripted.get();
        editor->setPrompter(std::move(scripted));
        editor->setFontChooser([this](const CardFont &preset) {
            fontsOffered.push_back(preset);
            return nextFont;
        });
        const Status opened = editor->open(kMain);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        // The tests send mouse and key events, so the editor is shown and must be reported active
        // before any test starts.
        editor->show();
        QApplication::setActiveWindow(editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    EditorCanvas *canvas() { return editor->canvas(); }
    TemplateDesign &design() { return editor->design(); }
    // Dereferences the text it finds, so the label must exist.
    QPoint positionOf(const QString &label) { return design().card().findText(label)->position; }
    // Unlike position, labelRect gives the label's whole rectangle, which is used to check its
    // right edge.
    QRect rectOf(const QString &label) { return design().labelRect(label); }
    int storedRows()
    {
        return site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidlabels where idname = ?"), {kMain})).value().toInt();
    }
    std::vector<TemplateElement> stored() { return TemplateStore(*site.context).elements(kMain).value(); }
    TemplateRow storedRow() { return TemplateStore(*site.context).templateRow(kMain).value(); }

    // A left-button drag on the canvas from `from` to `to`.
    void drag(QPoint from, QPoint to)
    {
        // A press, a move halfway, a move to the end and a release, all in canvas coordinates, so
        // the canvas gets move events before the release.
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }
    // A right-button press and release at one point, which opens the canvas menu or the label
    // menu.
    void rightClick(QPoint at)
    {
        QTest::mousePress(canvas(), Qt::RightButton, {}, at);
        QTest::mouseRelease(canvas(), Qt::RightButton, {}, at);
    }

    SiteContext site;
    std::unique_ptr<TemplateEditor> editor;
    // Set in SetUp; the editor owns the object.
    ScriptedPrompter *prompter = nullptr;
    // Each canvas handed to testPrint, in order.
    std::vector<CardModel> printed;
    // The id names handed to issuePreferences.
    QStringList preferencesOf;
    // Each preset the font chooser was opened with.
    std::vector<CardFont> fontsOffered;
    // What the font chooser returns next; empty unless a test sets it.
    std::optional<CardFont> nextFont;
};

TEST_F(TemplateEditorTest, ShowsTheCardBesideItsToolPanelWithTheMenus)
{
    EXPECT_EQ(editor->objectName(), "frmEdttemp");
    EXPECT_EQ(editor->windowTitle(), "Edit Templates");
    // Each of the eight tool buttons is found by its caption.
    for (const char *caption : {"Size", "Background", "Employee", "Logo", "Signature", "Preferences", "Barcode", "Exit"})
        EXPECT_NE(editor->toolButton(QString::fromLatin1(caption)), nullptr) << caption;
    QStringList canvasEntries;
    for (const QAction *action : editor->canvasMenu()->actions())
        canvasEntries << action->text();
    EXPECT_EQ(canvasEntries, QStringList({"Add Label", "Add Data Label", "Move Labels", "Print"}));
    QStringList labelEntries;
    for (const QAction *action : editor->labelMenu()->actions())
        labelEntries << action->text();
    EXPECT_EQ(labelEntries, QStringList({"Change Font", "Delete", "Edit"}));
    // The canvas holds the card and 8 pixels; nothing to undo yet.
    EXPECT_GE(canvas()->width(), 321 + 8);
    // At least 202 + 8 = 210 high, as at least 321 + 8 = 329 wide.
    EXPECT_GE(canvas()->height(), 202 + 8);
    EXPECT_FALSE(editor->undoAction()->isEnabled());
    // The millimetres agree with 25.4 mm per 96 px: 321 × 25.4 / 96 = 84.93 and 202 × 25.4 / 96 =
    // 53.45, shown to one decimal.
    EXPECT_EQ(editor->statusPanel()->text(), "Card: left 0 px (0.0 mm), top 0 px (0.0 mm), 321 x 202 px (84.9 x 53.4 mm)");
}

TEST_F(TemplateEditorTest, ALabelIsDraggedWithTheMouseAndTheKeysUndoIt)
{
    const QPoint home = positionOf(QStringLiteral("Label0"));
    const QSize window = editor->size();
    // Grabbed 5 pixels inside and released at (45, 65): the grab offset is kept, so the label's
    // top-left ends at (40, 60).
    drag(home + QPoint(5, 5), QPoint(45, 65));
    EXPECT_EQ(positionOf(QStringLiteral("Label0")), QPoint(40, 60));
    // A longer status text does not widen the window (nor the drop area).
    EXPECT_EQ(editor->size(), window);
    // 40 px and 60 px give 10.58 and 15.88 mm, shown as 10.6 and 15.9.
    EXPECT_TRUE(editor->statusPanel()->text().startsWith("Label0: left 40 px (10.6 mm), top 60 px (15.9 mm)"))
        << editor->statusPanel()->text().toStdString();
    // The undo action's text follows the name of the top step.
    EXPECT_EQ(editor->undoAction()->text(), "&Undo Move Label0");

    // Ctrl+Z undoes and Ctrl+Shift+Z redoes, both sent to the editor window.
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(positionOf(QStringLiteral("Label0")), home);
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(positionOf(QStringLiteral("Label0")), QPoint(40, 60));
}

TEST_F(TemplateEditorTest, DragsSnapAtTheRightEdgeAndTheTopAndDropsOffTheCanvasStay)
{
    const QString label = QStringLiteral("Label3");
    // Each grab is 2 pixels inside the label, so the label lands 2 up and 2 left of each release
    // point.
    QPoint at = positionOf(label) + QPoint(2, 2);
    // Past the right edge: it ends where the tool panel begins.
    drag(at, QPoint(canvas()->width() - 3, 50));
    EXPECT_EQ(rectOf(label).left() + rectOf(label).width(), canvas()->width());
    // Release at y 50, minus the grab offset, gives 48; only x was limited.
    EXPECT_EQ(positionOf(label).y(), 48);

    // Above the card: it comes to the top.
    at = positionOf(label) + QPoint(2, 2);
    // Release at (60, 1) gives (58, -1), and the top rule brings y to 0.
    drag(at, QPoint(60, 1));
    EXPECT_EQ(positionOf(label), QPoint(58, 0));

    // Released over the tool panel: it stays, and there is nothing to undo.
    const int steps = design().undoStack().count();
    at = positionOf(label) + QPoint(2, 2);
    drag(at, QPoint(canvas()->width() + 30, 40));
    EXPECT_EQ(positionOf(label), QPoint(58, 0));
    // Released 30 pixels past the canvas: no move and no step.
    EXPECT_EQ(design().undoStack().count(), steps);
}

TEST_F(TemplateEditorTest, ARightClickOnThePhotoFrameLeavesItDraggable)
{
    const QRect photo = design().frameRect(CardFrameKind::Photo);
    // A right click on the photo frame opens the canvas menu, not the label menu.
    rightClick(photo.center());
    EXPECT_TRUE(editor->canvasMenu()->isVisible());
    editor->canvasMenu()->hide();
    drag(photo.center(), photo.center() + QPoint(-120, 10));
    // The frame follows the mouse exactly, by (-120, 10).
    EXPECT_EQ(design().frameRect(CardFrameKind::Photo), photo.translated(-120, 10));
    // A frame dragged below the canvas ends at its bottom.
    const QRect moved = design().frameRect(CardFrameKind::Photo);
    drag(moved.center(), QPoint(moved.center().x(), canvas()->height() - 2));
    // bottom() is the last row inside the rectangle, so bottom() + 1 equal to the height means the
    // frame ends at the canvas's bottom, as keepFrameInArea puts frames.
    EXPECT_EQ(design().frameRect(CardFrameKind::Photo).bottom() + 1, canvas()->height());
}

TEST_F(TemplateEditorTest, TheArrowKeysNudgeTheSelectionAsOneStep)
{
    const QString label = QStringLiteral("Label3");
    const QPoint home = positionOf(label);
    // A click 2 pixels inside selects this label alone.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, home + QPoint(2, 2));
    ASSERT_EQ(canvas()->selection().size(), 1u);
    QTest::keyClick(canvas(), Qt::Key_Right);
    QTest::keyClick(canvas(), Qt::Key_Right);
    // Right twice moves 1 each time and Shift+Down moves 10: (2, 10) in all, merged into one step.
    QTest::keyClick(canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(positionOf(label), home + QPoint(2, 10));
    EXPECT_EQ(design().undoStack().count(), 1);

    // Ctrl adds the photo frame; both move.
    const QRect photo = design().frameRect(CardFrameKind::Photo);
    // Ctrl+click adds the photo frame to the selection.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, photo.center());
    EXPECT_EQ(canvas()->selection().size(), 2u);
    EXPECT_TRUE(editor->statusPanel()->text().startsWith("2 selected"));
    // Shift+Left moves both by 10: the label to 2 - 10 = -8 from home, the frame by -10. The new
    // selection makes a second step.
    QTest::keyClick(canvas(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(positionOf(label), home + QPoint(-8, 10));
    EXPECT_EQ(design().frameRect(CardFrameKind::Photo), photo.translated(-10, 0));
    // Two undos bring both back.
    design().undoStack().undo();
    design().undoStack().undo();
    EXPECT_EQ(positionOf(label), home);
    EXPECT_EQ(design().frameRect(CardFrameKind::Photo), photo);
}

TEST_F(TemplateEditorTest, TheLabelMenuDeletesALabelWithItsEditBox)
{
    // The right click selects the label under it and opens the label menu.
    rightClick(positionOf(QStringLiteral("LblData3")) + QPoint(2, 2));
    EXPECT_TRUE(editor->labelMenu()->isVisible());
    EXPECT_EQ(editor->selectedLabel(), "LblData3");
    editor->labelMenu()->hide();
    // Triggered after the menu is hidden, it still acts on the selected label.
    editor->menuAction(QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(design().card().findText(QStringLiteral("LblData3")), nullptr);
    EXPECT_EQ(design().card().findEditBox(QStringLiteral("edtData3")), nullptr);
    // Only the paired edit box goes; edtData4 stays.
    EXPECT_NE(design().card().findEditBox(QStringLiteral("edtData4")), nullptr);
    // The deleted label is no longer selected.
    EXPECT_TRUE(canvas()->selection().empty());
    design().undoStack().undo();
    EXPECT_NE(design().card().findText(QStringLiteral("LblData3")), nullptr);
    EXPECT_NE(design().card().findEditBox(QStringLiteral("edtData3")), nullptr);
}

TEST_F(TemplateEditorTest, AddLabelAsksForItsCaptionAndCancelAddsNothing)
{
    // Answers in order: a caption for the first Add Label, then nullopt, taken as Cancel, for the
    // second.
    prompter->texts = {QStringLiteral("Visitor"), std::nullopt};
    editor->menuAction(QStringLiteral("Add Label"))->trigger();
    // One prompt so far; the label is Label1 because Label0 exists.
    EXPECT_EQ(prompter->prompts, QStringList{"Label: Please enter a caption for your label"});
    const CardText *added = design().card().findText(QStringLiteral("Label1"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text, "Visitor");
    // At the card's centre, (160, 101).
    EXPECT_EQ(added->position, QPoint(160, 101));
    const std::size_t labels = design().card().texts.size();
    editor->menuAction(QStringLiteral("Add Label"))->trigger();
    // The cancelled prompt adds nothing.
    EXPECT_EQ(design().card().texts.size(), labels);
}

// The canvas menu opened on a free point adds there, not over the card's
// centre; the same command from the menu bar still adds at the centre. The
// window keeps the width the operator gave it.
TEST_F(TemplateEditorTest, ALabelAddedFromTheCanvasMenuAppearsWhereTheMenuWasOpened)
{
    // Widened first, so that a width reset by adding a label would show.
    editor->resize(editor->width() + 120, editor->height());
    const int width = editor->width();
    const QPoint at(40, 170);
    // The point must be free, or the right click would open the label menu instead.
    ASSERT_FALSE(canvas()->elementAt(at).has_value());
    // The first answer is used from the canvas menu, the second from the menu bar.
    prompter->texts = {QStringLiteral("Here"), QStringLiteral("Centre")};
    rightClick(at);
    QMenu *menu = editor->canvasMenu();
    ASSERT_TRUE(menu->isVisible());
    // Clicked as an operator clicks: the menu closes, then "Add Label" runs.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
    EXPECT_FALSE(menu->isVisible());
    // The event loop gets a turn after the click, before the label is looked up.
    QCoreApplication::processEvents();
    const CardText *here = design().card().findText(QStringLiteral("Label1"));
    ASSERT_NE(here, nullptr);
    // At the point where the menu was opened, not at the centre.
    EXPECT_EQ(here->position, at);
    EXPECT_EQ(editor->width(), width);

    const std::size_t labels = design().card().texts.size();
    editor->menuAction(QStringLiteral("Add Label"))->trigger();
    ASSERT_EQ(design().card().texts.size(), labels + 1);
    // The new label is last in the text list.
    const CardText &centre = design().card().texts.back();
    EXPECT_EQ(centre.text, QStringLiteral("Centre"));
    EXPECT_EQ(centre.position, QPoint(160, 101));
    EXPECT_EQ(editor->width(), width);

    // Undo takes the label away again.
    editor->undoAction()->trigger();
    // Only the last add is undone; the count goes back to what it was before it.
    EXPECT_EQ(design().card().texts.size(), labels);
}

TEST_F(TemplateEditorTest, AddDataLabelThroughTheFieldChooser)
{
    // The step runs when the chooser opens modally from the trigger below.
    ModalScript script({on<FieldChooserDialog>([this](FieldChooserDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Data Labels");
        // Nothing is chosen at first, and Add Label is ticked.
        EXPECT_EQ(dialog.cboCaption()->currentIndex(), -1);
        EXPECT_TRUE(dialog.cbxAddLabel()->isChecked());
        EXPECT_GE(dialog.cboCaption()->findText(QStringLiteral("Card Number")), 0);
        // OK with nothing chosen tells the notifier and leaves the chooser open.
        dialog.cmdOK()->click(); // nothing chosen yet
        EXPECT_EQ(site.notifier.informed.back(), "You must select a caption");
        EXPECT_TRUE(dialog.isVisible());
        dialog.cboCaption()->setCurrentText(QStringLiteral("Card Number"));
        dialog.cmdOK()->click();
    })});
    editor->menuAction(QStringLiteral("Add Data Label"))->trigger();
    EXPECT_TRUE(script.finished());
    const CardText *data = design().card().findText(QStringLiteral("LblData0"));
    // The ticked box also adds a static label, named Label1 because Label0 exists.
    const CardText *label = design().card().findText(QStringLiteral("Label1"));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(data->text, "[Card Number]");
    EXPECT_EQ(label->text, "Card Number");
    // 75 pixels apart on one line, as the design places them.
    EXPECT_EQ(data->position.x() - label->position.x(), 75);
    EXPECT_EQ(data->position.y(), label->position.y());
}

TEST_F(TemplateEditorTest, EditOpensTheChooserForBracketedCaptionsAndTheInputBoxOtherwise)
{
    ModalScript script({on<FieldChooserDialog>([](FieldChooserDialog &dialog) {
        // The chooser is preset with the caption inside the brackets, and the add-label box is
        // hidden when editing.
        EXPECT_EQ(dialog.cboCaption()->currentText(), "Department");
        EXPECT_FALSE(dialog.cbxAddLabel()->isVisible());
        dialog.cboCaption()->setCurrentText(QStringLiteral("Division"));
        dialog.cmdOK()->click();
    })});
    editor->setSelectedLabel(QStringLiteral("LblData4")); // "[Department]"
    editor->menuAction(QStringLiteral("Edit"))->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(design().card().findText(QStringLiteral("LblData4"))->text, "[Division]");

    // The second answer, nullopt, cancels the next Edit.
    prompter->texts = {QStringLiteral("Dept."), std::nullopt};
    editor->setSelectedLabel(QStringLiteral("Label6")); // "Department"
    editor->menuAction(QStringLiteral("Edit"))->trigger();
    EXPECT_EQ(design().card().findText(QStringLiteral("Label6"))->text, "Dept.");
    // Cancel keeps the caption.
    editor->menuAction(QStringLiteral("Edit"))->trigger();
    EXPECT_EQ(design().card().findText(QStringLiteral("Label6"))->text, "Dept.");
    // Both Edits of Label6 prompted, the cancelled one included; the Edit through the chooser did
    // not.
    EXPECT_EQ(prompter->prompts.size(), 2);
}

TEST_F(TemplateEditorTest, ChangeFontIsPresetWithTheLabelsFontAndUndone)
{
    const CardFont before = design().card().findText(QStringLiteral("Label3"))->font;
    CardFont chosen;
    chosen.family = QStringLiteral("Courier New");
    chosen.pointSize = 12;
    // The chooser answers Courier New, 12 point.
    nextFont = chosen;
    editor->setSelectedLabel(QStringLiteral("Label3"));
    editor->menuAction(QStringLiteral("Change Font"))->trigger();
    // Opened once, preset with Label3's family and its bold style.
    ASSERT_EQ(fontsOffered.size(), 1u);
    EXPECT_EQ(fontsOffered.front().family, before.family);
    EXPECT_TRUE(fontsOffered.front().styles.testFlag(FontStyle::Bold));
    EXPECT_EQ(design().card().findText(QStringLiteral("Label3"))->font.family, "Courier New");
    // Undo through the editor's action restores the family.
    editor->undoAction()->trigger();
    EXPECT_EQ(design().card().findText(QStringLiteral("Label3"))->font.family, before.family);
}

TEST_F(TemplateEditorTest, ExitNoLeavesTheTablesAloneAndYesWritesEveryLabel)
{
    const std::vector<TemplateElement> before = stored();
    // Grabbed 2 pixels inside and released at (30, 30), so Label0 goes to (28, 28).
    drag(positionOf(QStringLiteral("Label0")) + QPoint(2, 2), QPoint(30, 30));
    // No to the save question.
    site.notifier.answer = false;
    editor->toolButton(QStringLiteral("Exit"))->click();
    // Exactly one question is asked: the save question.
    EXPECT_EQ(site.notifier.asked, QStringList{kSaveChangesQuestion});
    EXPECT_FALSE(editor->isVisible());
    // Even after No, the editor closes as accepted.
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    const std::vector<TemplateElement> after = stored();
    ASSERT_EQ(after.size(), before.size());
    // Every element row is unchanged, its key included.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]);

    // Again, answered Yes.
    ASSERT_TRUE(editor->open(kMain).ok());
    // The same editor, opened again on Main, is shown for the second drag.
    editor->show();
    drag(positionOf(QStringLiteral("Label0")) + QPoint(2, 2), QPoint(30, 30));
    site.notifier.answer = true;
    editor->toolButton(QStringLiteral("Exit"))->click();
    EXPECT_FALSE(editor->isVisible());
    // Yes writes one row per label, 13 in all, the stripe label among them.
    EXPECT_EQ(storedRows(), 13);
    bool stripe = false;
    for (const TemplateElement &element : stored()) {
        stripe = stripe || element.componentName == "lblMagInfo";
        if (element.componentName == "Label0") {
            EXPECT_EQ(QPoint(element.left, element.top), QPoint(28, 28));
        }
    }
    EXPECT_TRUE(stripe);
}

TEST_F(TemplateEditorTest, AFailedSaveKeepsTheEditorOpenWithTheError)
{
    // 300 characters are wider than the caption column, so the save fails.
    design().setCaption(QStringLiteral("Label0"), QString(300, QLatin1Char('x')));
    const std::vector<TemplateElement> before = stored();
    // Yes to the save question, so closing tries to save.
    site.notifier.answer = true;
    editor->reject(); // the window's close button
    // The failed save keeps the editor open.
    EXPECT_TRUE(editor->isVisible());
    ASSERT_FALSE(site.notifier.informed.isEmpty());
    // The notifier's message names the 300.
    EXPECT_TRUE(site.notifier.informed.back().contains("300")) << site.notifier.informed.back().toStdString();
    EXPECT_EQ(stored().size(), before.size());
    // The first row keeps its key: nothing was rewritten.
    EXPECT_EQ(stored().front().key, before.front().key);
    // Escape does not close the editor.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(TemplateEditorTest, EmployeeShowsOnlyThePhotoGroupAndSavesTheRowAtOnce)
{
    // The frame is dragged 20 pixels to the left first; the dialog's Left of 202, that is 222 -
    // 20, shows it reads the canvas.
    drag(design().frameRect(CardFrameKind::Photo).center(), design().frameRect(CardFrameKind::Photo).center() - QPoint(20, 0));
    // Employee opens the details dialog showing only the Photo group.
    ModalScript script({on<TemplateDetailsDialog>([](TemplateDetailsDialog &dialog) {
        EXPECT_TRUE(dialog.isGroupVisible(DetailsGroup::Photo));
        for (const DetailsGroup hidden : {DetailsGroup::Size, DetailsGroup::Background, DetailsGroup::Logo, DetailsGroup::Signature})
            EXPECT_FALSE(dialog.isGroupVisible(hidden));
        EXPECT_FALSE(dialog.edtName()->isVisible());
        EXPECT_FALSE(dialog.cmdEdit()->isVisible());
        // The frame as it is on the canvas.
        EXPECT_EQ(dialog.measureBox(DetailsGroup::Photo, QStringLiteral("Left"))->value(), 202);
        // Unticking the visible box hides the photo.
        dialog.cbxEmpVisible()->setChecked(false);
        dialog.cmdOK()->click();
    })});
    editor->toolButton(QStringLiteral("Employee"))->click();
    EXPECT_TRUE(script.finished());
    // OK writes the row at once: LEMPIMGOFF becomes False and the frame's left 202.
    EXPECT_EQ(storedRow().text(tid::LEMPIMGOFF), "False");
    EXPECT_EQ(storedRow().integer(tid::IEMPLEFT), 202);
    EXPECT_FALSE(design().card().photo.visible);
    // The step is named after the button.
    EXPECT_EQ(editor->undoAction()->text(), "&Undo Employee");
    // Undo writes the row back and shows the photo again.
    editor->undoAction()->trigger();
    EXPECT_EQ(storedRow().text(tid::LEMPIMGOFF), "true");
    EXPECT_TRUE(design().card().photo.visible);
    // Cancel writes nothing.
    ModalScript cancelled({on<TemplateDetailsDialog>([](TemplateDetailsDialog &dialog) {
        EXPECT_TRUE(dialog.isGroupVisible(DetailsGroup::Size));
        dialog.edtWidth()->setValue(500);
        dialog.cmdCancel()->click();
    })});
    // The step count before the cancelled Size dialog.
    const int steps = design().undoStack().count();
    editor->toolButton(QStringLiteral("Size"))->click();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_EQ(storedRow().integer(tid::ILENGTH), 321);
    // Cancel writes nothing and adds no step, though the width was set to 500.
    EXPECT_EQ(design().undoStack().count(), steps);
}

TEST_F(TemplateEditorTest, SizeWidensTheEditor)
{
    ModalScript script({on<TemplateDetailsDialog>([](TemplateDetailsDialog &dialog) {
        dialog.edtWidth()->setValue(480);
        dialog.edtHeight()->setValue(300);
        dialog.cmdOK()->click();
    })});
    editor->toolButton(QStringLiteral("Size"))->click();
    EXPECT_TRUE(script.finished());
    // The width is stored at once.
    EXPECT_EQ(storedRow().integer(tid::ILENGTH), 480);
    // The canvas grows to hold the new card plus 8 pixels: 488 by 308.
    EXPECT_GE(canvas()->width(), 488);
    EXPECT_GE(canvas()->height(), 308);
}

TEST_F(TemplateEditorTest, BarcodeSettingsAreSavedAndTheSampleIsShown)
{
    CardFont chosen;
    chosen.family = QStringLiteral("Courier New");
    chosen.pointSize = 7;
    nextFont = chosen;
    // Set Font uses the font chooser, which returns Courier New, 7 point, with no styles.
    ModalScript script({on<BarcodeSettingsDialog>([](BarcodeSettingsDialog &dialog) {
        dialog.cbxVisible()->setChecked(true);
        dialog.cboField()->setCurrentText(QStringLiteral("Employee Number"));
        dialog.cboType()->setCurrentIndex(3);
        dialog.measureBox(QStringLiteral("Height"))->setValue(30);
        dialog.measureBox(QStringLiteral("Left"))->setValue(10);
        dialog.measureBox(QStringLiteral("Top"))->setValue(160);
        dialog.cmdSetFont()->click();
        dialog.cmdOK()->click();
    })});
    editor->toolButton(QStringLiteral("Barcode"))->click();
    EXPECT_TRUE(script.finished());
    const TemplateRow row = storedRow();
    // The ticked box is stored as T.
    EXPECT_EQ(row.text(tid::LBARVIS), "T");
    EXPECT_EQ(row.text(tid::ABARFIELD), "Employee Number");
    EXPECT_EQ(row.text(tid::ABARFONTTYPE), "Courier New");
    // No styles give an empty style text, as editorFontStyleText({}) does.
    EXPECT_EQ(row.text(tid::ABARFONTSTYLE), "");
    ASSERT_TRUE(design().card().codes.barcode.has_value());
    // The card shows a sample barcode at the dialog's Left and Top.
    EXPECT_EQ(design().card().codes.barcode->value, "12345");
    EXPECT_EQ(design().card().codes.barcode->settings.position, QPoint(10, 160));
}

// The barcode is dragged like a label: its Left and Top follow the mouse,
// are saved as the Barcode dialog saves them, and Undo takes the move back.
TEST_F(TemplateEditorTest, TheBarcodeIsDraggedWithTheMouseAndUndone)
{
    // The barcode settings are written through a row change, not through the dialog.
    TemplateRow row = design().row();
    row.setText(tid::LBARVIS, QStringLiteral("T"));
    row.setText(tid::ABARFIELD, QStringLiteral("Employee Number"));
    row.setText(tid::ABARTYPE, QStringLiteral("3"));
    row.setInteger(tid::IBARHEIGHT, 30);
    row.setInteger(tid::IBARLEFT, 10);
    row.setInteger(tid::IBARTOP, 160);
    ASSERT_TRUE(design().changeRow(row, QStringLiteral("Barcode Settings")).ok());
    const std::optional<QRect> code = design().codeRect();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->topLeft(), QPoint(10, 160));
    // 5 pixels inside the code, where the canvas must find the code element.
    const QPoint grab = code->topLeft() + QPoint(5, 5);
    ASSERT_TRUE(canvas()->elementAt(grab).has_value());
    ASSERT_TRUE(canvas()->elementAt(grab)->isCode());

    // Moved by (30, -20): 10 + 30 = 40 and 160 - 20 = 140, both stored in the row at once.
    drag(grab, grab + QPoint(30, -20));
    EXPECT_EQ(design().codeRect()->topLeft(), QPoint(40, 140));
    EXPECT_EQ(storedRow().integer(tid::IBARLEFT), 40);
    EXPECT_EQ(storedRow().integer(tid::IBARTOP), 140);
    EXPECT_TRUE(editor->statusPanel()->text().startsWith(QStringLiteral("Barcode: left 40 px"))) << editor->statusPanel()->text().toStdString();

    // Undo writes the old Left and Top back to the row.
    editor->undoAction()->trigger();
    EXPECT_EQ(design().codeRect()->topLeft(), QPoint(10, 160));
    EXPECT_EQ(storedRow().integer(tid::IBARLEFT), 10);
    EXPECT_EQ(storedRow().integer(tid::IBARTOP), 160);
}

TEST_F(TemplateEditorTest, PreferencesAndPrintHandTheTemplateOn)
{
    editor->toolButton(QStringLiteral("Preferences"))->click();
    // The tool button hands the template's id name to issuePreferences.
    EXPECT_EQ(preferencesOf, QStringList{"Main"});
    // This move is not saved, yet it reaches the print, which gets the current canvas.
    design().dropLabel(QStringLiteral("Label0"), QPoint(3, 3));
    editor->menuAction(QStringLiteral("Print"))->trigger();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.front().findText(QStringLiteral("Label0"))->position, QPoint(3, 3));
}

// ---------------------------------------------------------------------------
// The label list and the alignment dialog

QStringList listedCaptions(QTreeWidget *list)
{
    // Column 0 captions, in the list's display order.
    QStringList captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        captions << list->topLevelItem(i)->text(0);
    return captions;
}

// Selects by caption, so every row whose caption is listed is selected.
void selectRows(QTreeWidget *list, const QStringList &captions)
{
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (captions.contains(list->topLevelItem(i)->text(0)))
            list->topLevelItem(i)->setSelected(true);
    }
}

TEST_F(TemplateEditorTest, TheLabelListSortsAndItsResetShowsEveryLabelInCanvasOrder)
{
    // Moved before the dialog opens; the reset below must keep this position.
    design().dropLabel(QStringLiteral("Label4"), QPoint(7, 90));
    ModalScript script({on<LabelListDialog>([this](LabelListDialog &dialog) {
        QTreeWidget *list = dialog.lvLabels();
        EXPECT_EQ(dialog.windowTitle(), "Edit Labels");
        // The name and width columns are hidden; the right column is shown.
        EXPECT_TRUE(list->isColumnHidden(int(LabelColumn::ComName)));
        EXPECT_TRUE(list->isColumnHidden(int(LabelColumn::Width)));
        EXPECT_FALSE(list->isColumnHidden(int(LabelColumn::Right)));
        // Sorted by caption on show, the stripe label left out.
        QStringList captions = listedCaptions(list);
        // 12 rows: the 13 labels without the stripe label.
        EXPECT_EQ(captions.size(), 12);
        EXPECT_FALSE(captions.contains("lblMagInfo"));
        QStringList sorted = captions;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(captions, sorted);
        // A click on "Top" sorts ascending, the next descending.
        list->header()->sectionClicked(int(LabelColumn::Top));
        // The smallest Top is 4, and the next click puts the largest, 185, first.
        EXPECT_EQ(list->topLevelItem(0)->text(int(LabelColumn::Top)), "4");
        list->header()->sectionClicked(int(LabelColumn::Top));
        EXPECT_EQ(list->topLevelItem(0)->text(int(LabelColumn::Top)), "185");

        // Reset Form puts Label4 back and lists every label in canvas order.
        dialog.cmdReset()->click();
        // Reset lists all 13 labels by component name in the canvas's text order, stripe label
        // first.
        EXPECT_EQ(design().card().findText(QStringLiteral("Label4"))->position, QPoint(7, 90));
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(int(LabelColumn::ComName));
        QStringList canvasOrder;
        for (const CardText &text : design().card().texts)
            canvasOrder << text.name;
        EXPECT_EQ(names, canvasOrder);
        EXPECT_EQ(names.front(), "lblMagInfo");
        // OK closes the list.
        dialog.cmdOK()->click();
    })});
    editor->menuAction(QStringLiteral("Move Labels"))->trigger();
    EXPECT_TRUE(script.finished());
}

TEST_F(TemplateEditorTest, MoveLabelSpacesTheSelectedLabelsAndCloseRestoresThem)
{
    // Three labels at left 10, 47 and 100.
    design().placeLabels({{QStringLiteral("Label4"), QStringLiteral("Post Name"), QPoint(10, 20)},
                          {QStringLiteral("Label6"), QStringLiteral("Department"), QPoint(47, 40)},
                          {QStringLiteral("Label7"), QStringLiteral("Division"), QPoint(100, 60)}},
                         QStringLiteral("Place"));
    // ModalScript steps follow the order the dialogs open: the list, then the alignment dialog,
    // which opens from Move.
    ModalScript script({on<LabelListDialog>([this](LabelListDialog &dialog) {
                            selectRows(dialog.lvLabels(), {"Post Name", "Department", "Division"});
                            // The list near the screen's right edge: the alignment dialog, opened
                            // at its corner, must still fit on the screen.
                            dialog.move(dialog.screen()->availableGeometry().right() - 100, 0);
                            dialog.cmdMove()->click(); // the alignment dialog is the next step
                            // Spaced equally between 10 and 100, the middle label goes to 55; the
                            // outer two stay.
                            EXPECT_EQ(design().card().findText(QStringLiteral("Label6"))->position, QPoint(55, 40));
                            EXPECT_EQ(design().card().findText(QStringLiteral("Label4"))->position, QPoint(10, 20));
                            EXPECT_EQ(design().card().findText(QStringLiteral("Label7"))->position, QPoint(100, 60));
                            // Any close but OK puts the positions back.
                            dialog.close();
                        }),
                        on<AlignLabelsDialog>([](AlignLabelsDialog &dialog) {
                            EXPECT_EQ(dialog.windowTitle(), "Align Labels");
                            // At the list's corner, yet on the screen with all its buttons (the
                            // window frame is not known before the dialog is shown).
                            EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.geometry()))
                                << dialog.geometry().x() << "," << dialog.geometry().width();
                            EXPECT_EQ(dialog.lstWorkingOn()->count(), 3);
                            // The spacing box starts at 10.
                            EXPECT_EQ(dialog.spnSetEqual()->value(), 10);
                            EXPECT_TRUE(dialog.operationButton(AlignOperation::SpaceEqually)->isEnabled());
                            dialog.operationButton(AlignOperation::SpaceEqually)->click();
                            dialog.cmdOK()->click();
                        })});
    editor->menuAction(QStringLiteral("Move Labels"))->trigger();
    EXPECT_TRUE(script.finished());
    // Closing the list put Label6 back at 47 as a step of its own, Restore Labels; undoing that
    // step brings back 55.
    EXPECT_EQ(design().card().findText(QStringLiteral("Label6"))->position, QPoint(47, 40));
    EXPECT_EQ(design().undoStack().undoText(), "Restore Labels");
    design().undoStack().undo();
    EXPECT_EQ(design().card().findText(QStringLiteral("Label6"))->position, QPoint(55, 40));
}

TEST_F(TemplateEditorTest, ApplyThenOkOnOneRemainingRowShowsTheErrorAndKeepsTheApply)
{
    design().placeLabels({{QStringLiteral("Label4"), QStringLiteral("Post Name"), QPoint(10, 20)},
                          {QStringLiteral("Label6"), QStringLiteral("Department"), QPoint(47, 40)},
                          {QStringLiteral("Label7"), QStringLiteral("Division"), QPoint(100, 60)}},
                         QStringLiteral("Place"));
    // Here the list closes with OK once the alignment dialog has returned.
    ModalScript script({on<LabelListDialog>([](LabelListDialog &dialog) {
                            selectRows(dialog.lvLabels(), {"Post Name", "Department", "Division"});
                            dialog.cmdMove()->click();
                            dialog.cmdOK()->click();
                        }),
                        on<AlignLabelsDialog>([](AlignLabelsDialog &dialog) {
                            dialog.operationButton(AlignOperation::SpaceEqually)->click();
                            // Apply spaces the three, and Label6 goes to 55.
                            dialog.cmdApply()->click();
                            // OK after Apply tells the notifier of an error that starts with Space
                            // Equally.
                            dialog.cmdOK()->click();
                        })});
    editor->menuAction(QStringLiteral("Move Labels"))->trigger();
    EXPECT_TRUE(script.finished());
    ASSERT_FALSE(site.notifier.informed.isEmpty());
    EXPECT_TRUE(site.notifier.informed.back().startsWith("Space Equally"));
    // The Apply stays: Label6 remains at 55.
    EXPECT_EQ(design().card().findText(QStringLiteral("Label6"))->position, QPoint(55, 40));
}

TEST_F(TemplateEditorTest, ChangeCaptionAndFontFromTheListReachTheCanvas)
{
    // The prompt answers are used in the list's order.
    prompter->texts = {QStringLiteral("Job"), QStringLiteral("Unit")};
    CardFont chosen;
    chosen.family = QStringLiteral("Courier New");
    chosen.pointSize = 10;
    nextFont = chosen;
    // Yes to the font question.
    site.notifier.answer = true;
    ModalScript script({on<LabelListDialog>([this](LabelListDialog &dialog) {
        // Selected by component name, not by caption.
        dialog.selectLabels({QStringLiteral("Label4"), QStringLiteral("Label7")});
        dialog.cmdChangeCaption()->click();
        EXPECT_TRUE(listedCaptions(dialog.lvLabels()).contains("Job"));
        EXPECT_TRUE(listedCaptions(dialog.lvLabels()).contains("Unit"));
        // Change Font asks kFontChangeQuestion first.
        dialog.cmdChangeFont()->click();
        EXPECT_EQ(site.notifier.asked.back(), kFontChangeQuestion);
        dialog.cmdOK()->click();
    })});
    editor->menuAction(QStringLiteral("Move Labels"))->trigger();
    EXPECT_TRUE(script.finished());
    // In the list's order: "Division" (Label7) before "Post Name" (Label4).
    EXPECT_EQ(design().card().findText(QStringLiteral("Label7"))->text, "Job");
    EXPECT_EQ(design().card().findText(QStringLiteral("Label4"))->text, "Unit");
    // The chosen font reached Label7.
    EXPECT_EQ(design().card().findText(QStringLiteral("Label7"))->font.family, "Courier New");
    // The font dialog is not preset with a label's font.
    ASSERT_EQ(fontsOffered.size(), 1u);
    // The chooser is preset with a default CardFont, not bold.
    EXPECT_EQ(fontsOffered.front().family, CardFont{}.family);
    EXPECT_FALSE(fontsOffered.front().styles.testFlag(FontStyle::Bold));
}

// ---------------------------------------------------------------------------
// The main window's "Card Design"

class CardDesignMainWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    // A logged-in demo site on SQLite; SetUp builds a new main window for each test.
    CardDesignMainWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<MainWindow>(*context);
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(CardDesignMainWindowTest, TheButtonOpensTheEditorAndTheCardViewShowsWhatWasSaved)
{
    // The menu entry's text carries its mnemonic ampersand.
    QAction *entry = window->menuAction(QStringLiteral("&Card Design"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    QPushButton *button = window->sideButton(QStringLiteral("Card Design"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    notifier.answer = true;
    // The editor opens modally, so the script moves Label0 and clicks Exit, answered Yes.
    ModalScript script({on<TemplateEditor>([](TemplateEditor &editor) {
        EXPECT_EQ(editor.design().idName(), "Main");
        editor.design().dropLabel(QStringLiteral("Label0"), QPoint(11, 12));
        editor.toolButton(QStringLiteral("Exit"))->click();
    })});
    // The click returns once the editor has closed.
    button->click();
    EXPECT_TRUE(script.finished());
    const CardText *label = window->cardView()->card().findText(QStringLiteral("Label0"));
    ASSERT_NE(label, nullptr);
    // The main window's card view shows the saved position.
    EXPECT_EQ(label->position, QPoint(11, 12));
}

} // namespace
