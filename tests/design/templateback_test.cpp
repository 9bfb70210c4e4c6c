// The back of a card in the template editor: "Add Back" pairs a new or an
// existing template and shows the "Front" and "Back" tabs, the back is
// designed with the same tools, "Exit" saves both sides, and undo takes the
// pairing back. On every back end available here.

#include "design/templatebackdesign.h"
#include "design/templatebacks.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "design/ui/editorcanvas.h"
#include "design/ui/templateeditor.h"

#include "design/designtestsupport.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// kMain is the template the editor opens, and kMainBack is the name newBackName gives a new back
// for it when that name is free.
const QString kMain = QStringLiteral("Main");
const QString kMainBack = QStringLiteral("Main Back");

// The labels a card shows beside the stripe line every canvas carries.
QStringList designedLabels(const CardModel &card)
{
    // The labels are kept in the order of card.texts.
    QStringList names;
    for (const CardText &text : card.texts) {
        if (text.name != QStringLiteral("lblMagInfo"))
            names << text.name;
    }
    return names;
}

TEST(NewBackName, FollowsTheFrontAndStaysFreeAndShort)
{
    // The name is the front's name plus " Back"; when that name is taken (matched without regard
    // to case), 2, 3 and so on are appended.
    const struct {
        const char *front;
        QStringList taken;
        const char *expected;
    } cases[] = {
        {"Main", {"Main"}, "Main Back"},
        {"Main", {"Main", "main back"}, "Main Back 2"},
        {"Main", {"Main", "Main Back", "MAIN BACK 2"}, "Main Back 3"},
        // The table holds 20 characters: the front's name is cut.
        {"Visitors and Guests", {}, "Visitors and Gu Back"},
        {"Visitors and Guests", {"Visitors and Gu Back"}, "Visitors and Back 2"},
    };
    for (const auto &each : cases) {
        const QString name = newBackName(QString::fromLatin1(each.front), each.taken);
        EXPECT_EQ(name, QString::fromLatin1(each.expected)) << each.front;
        EXPECT_LE(name.size(), kTemplateNameLength);
    }
}

// Each test runs once per back end, and SetUp opens the editor on Main.
class TemplateBackEditorTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.problem.toStdString();
        openEditor();
    }

    void openEditor()
    {
        // A new editor replaces any earlier one, which the unique_ptr destroys.
        editor = std::make_unique<TemplateEditor>(*site.context, TemplateEditorServices{});
        // The scripted prompter answers prompts from its queued choices and texts; the editor owns
        // it, and the fixture keeps only a raw pointer for queuing answers and reading what was
        // asked.
        auto scripted = std::make_unique<ScriptedPrompter>();
        prompter = scripted.get();
        editor->setPrompter(std::move(scripted));
        const Status opened = editor->open(kMain);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        editor->show();
        // The window is made active, and the wait confirms it, because the tests send clicks and
        // key presses to it.
        QApplication::setActiveWindow(editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    // "Add Back" from the "&Card" menu, answering the choice with `choice`.
    void addBack(const QString &choice)
    {
        // The answer is queued first, because the choice is asked for while the action is
        // triggered.
        prompter->choices.push_back(choice);
        editor->addBackAction()->trigger();
    }
    void clickTab(int index)
    {
        QTabBar *bar = editor->sideTabs()->tabBar();
        // The click lands on the centre of the tab, as an operator's would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < editor->sideTabs()->count(); ++i)
            texts << editor->sideTabs()->tabText(i);
        return texts;
    }
    // The pairing is read from the system database rather than from the editor, so it shows what
    // has been stored; value() expects the read to succeed.
    std::optional<BackPairing> storedPairing() const { return TemplateBacks(site.system()).backOf(kMain).value(); }
    std::vector<TemplateElement> storedElements(const QString &name) { return TemplateStore(*site.context).elements(name).value(); }
    // A template of `size`, saved without elements.
    void saveTemplate(const QString &name, QSize size)
    {
        // The row starts from blank values at 96 and gets only a name and a size, so the saved
        // template has no elements.
        TemplateRow row;
        setBlankTemplateValues(row, 96);
        row.setText(tid::IDNAME, name);
        row.setInteger(tid::ILENGTH, size.width());
        row.setInteger(tid::IHEIGHT, size.height());
        ASSERT_TRUE(TemplateStore(*site.context).save(row).ok());
    }

    SiteContext site{GetParam()};
    std::unique_ptr<TemplateEditor> editor;
    ScriptedPrompter *prompter = nullptr;
};

TEST_P(TemplateBackEditorTest, AddBackPairsANewEmptyBackOfTheFrontsSizeAndShowsBothTabs)
{
    // Before a back exists the tab bar is hidden and Remove Back is disabled.
    EXPECT_FALSE(editor->sideTabs()->tabBar()->isVisible());
    EXPECT_FALSE(editor->removeBackAction()->isEnabled());
    const QSize front = editor->design().card().size;

    // Choosing a new back prompts once, offers the new-back choice first, and does not offer the
    // front itself.
    addBack(kNewBackChoice);
    EXPECT_EQ(prompter->prompts, QStringList{kChooseBackPrompt});
    EXPECT_EQ(prompter->offered.front(), kNewBackChoice);
    EXPECT_FALSE(prompter->offered.contains(kMain));

    EXPECT_EQ(tabTexts(), QStringList({"Front", "Back"}));
    EXPECT_TRUE(editor->sideTabs()->tabBar()->isVisible());
    EXPECT_TRUE(editor->showsBack());
    // The editor moves to the new back, which has the front's size and no labels, while Add Back
    // is disabled and Remove Back enabled.
    EXPECT_EQ(editor->design().idName(), kMainBack);
    EXPECT_EQ(editor->design().card().size, front);
    EXPECT_TRUE(designedLabels(editor->design().card()).isEmpty());
    EXPECT_FALSE(editor->addBackAction()->isEnabled());
    EXPECT_TRUE(editor->removeBackAction()->isEnabled());
    // The pairing is stored at once, without Exit.
    const std::optional<BackPairing> pairing = storedPairing();
    ASSERT_TRUE(pairing.has_value());
    EXPECT_EQ(pairing->back, kMainBack);
    EXPECT_TRUE(site.notifier.informed.isEmpty()) << site.notifier.informed.join('\n').toStdString();

    // Clicking the first tab returns the editor to the front.
    clickTab(0);
    EXPECT_FALSE(editor->showsBack());
    EXPECT_EQ(editor->design().idName(), kMain);
}

TEST_P(TemplateBackEditorTest, TheShortEdgeTickIsStoredWithThePairingAndShownNextTime)
{
    // Short edge is enabled only once a back is paired.
    EXPECT_FALSE(editor->shortEdgeAction()->isEnabled());
    addBack(kNewBackChoice);
    QAction *shortEdge = editor->shortEdgeAction();
    ASSERT_TRUE(shortEdge->isEnabled());
    EXPECT_FALSE(shortEdge->isChecked());

    // Each trigger stores the tick straight away, and reopening the editor shows the stored value.
    shortEdge->trigger();
    EXPECT_TRUE(storedPairing()->shortEdge);
    editor->close();
    openEditor();
    EXPECT_TRUE(editor->shortEdgeAction()->isChecked());

    editor->shortEdgeAction()->trigger();
    EXPECT_FALSE(storedPairing()->shortEdge);
    // Removing the back disables the tick and clears it.
    editor->removeBackAction()->trigger();
    EXPECT_FALSE(editor->shortEdgeAction()->isEnabled());
    EXPECT_FALSE(editor->shortEdgeAction()->isChecked());
    EXPECT_TRUE(site.notifier.informed.isEmpty()) << site.notifier.informed.join('\n').toStdString();
}

TEST_P(TemplateBackEditorTest, ALabelOnTheBackIsSavedWithTheFrontOnExitYes)
{
    addBack(kNewBackChoice);
    ASSERT_TRUE(editor->showsBack());
    // "Add Label" from the back's canvas menu.
    EditorCanvas *back = editor->canvas();
    EXPECT_EQ(back->objectName(), "pnlBackCanvas");
    prompter->texts.push_back(QStringLiteral("If found, return to Reception"));
    // A right click on the back's canvas opens its menu, and Add Label takes its text from the
    // queued answer and is named Label0.
    QTest::mouseClick(back, Qt::RightButton, {}, QPoint(40, 40));
    ASSERT_TRUE(editor->canvasMenu()->isVisible());
    editor->menuAction(QStringLiteral("Add Label"))->trigger();
    editor->canvasMenu()->hide();
    ASSERT_NE(editor->backDesign().card().findText(QStringLiteral("Label0")), nullptr);
    // The front keeps its 13 texts, so the label went to the back only.
    EXPECT_EQ(editor->frontDesign().card().texts.size(), 13u);

    // The notifier's answer Yes is given to the save question that Exit asks.
    site.notifier.answer = true;
    editor->toolButton(QStringLiteral("Exit"))->click();
    EXPECT_FALSE(editor->isVisible());
    // One question for both sides.
    EXPECT_EQ(site.notifier.asked, QStringList{kSaveChangesQuestion});
    QStringList saved;
    // The back's stored elements are listed apart from the stripe line, as name and caption.
    for (const TemplateElement &element : storedElements(kMainBack)) {
        if (element.componentName != QStringLiteral("lblMagInfo"))
            saved << element.componentName + QStringLiteral(": ") + element.caption;
    }
    EXPECT_EQ(saved, QStringList{"Label0: If found, return to Reception"});
    EXPECT_EQ(storedElements(kMain).size(), 13u);
    ASSERT_TRUE(storedPairing().has_value());

    // Opened again, the front shows both tabs and the back its label.
    openEditor();
    EXPECT_EQ(tabTexts(), QStringList({"Front", "Back"}));
    clickTab(1);
    EXPECT_TRUE(editor->showsBack());
    EXPECT_NE(editor->design().card().findText(QStringLiteral("Label0")), nullptr);
}

TEST_P(TemplateBackEditorTest, ExitNoSavesNeitherSide)
{
    addBack(kNewBackChoice);
    // design() is whichever side is shown, so one label goes on the back and, after the tab click,
    // one on the front.
    editor->design().addLabel(QStringLiteral("Rules of use"));
    clickTab(0);
    editor->design().addLabel(QStringLiteral("Front text"));
    site.notifier.answer = false;
    editor->toolButton(QStringLiteral("Exit"))->click();
    EXPECT_FALSE(editor->isVisible());
    // After No the back has no stored elements and the front keeps its 13.
    EXPECT_TRUE(storedElements(kMainBack).empty()); // nothing saved, not even the stripe line
    EXPECT_EQ(storedElements(kMain).size(), 13u);
    // The pairing was made at once, as the editor's row changes are.
    ASSERT_TRUE(storedPairing().has_value());

    // Opened again, the back is read afresh: the label answered No is gone
    // and a Yes now saves none.
    ASSERT_TRUE(editor->open(kMain).ok());
    editor->show();
    EXPECT_EQ(tabTexts(), QStringList({"Front", "Back"}));
    EXPECT_TRUE(designedLabels(editor->backDesign().card()).isEmpty());
    site.notifier.answer = true;
    editor->toolButton(QStringLiteral("Exit"))->click();
    // A Yes with nothing designed stores only the stripe line.
    for (const TemplateElement &element : storedElements(kMainBack))
        EXPECT_EQ(element.componentName, "lblMagInfo");
}

TEST_P(TemplateBackEditorTest, UndoTakesAddBackAndRemoveBackBack)
{
    addBack(kNewBackChoice);
    clickTab(0);
    // Add Back is undone from the front's stack, so the front's tab is shown first.
    EXPECT_EQ(editor->undoAction()->text(), "&Undo Add Back");
    // Undo removes the pairing, hides the tabs and enables Add Back again.
    editor->undoAction()->trigger();
    EXPECT_FALSE(storedPairing().has_value());
    EXPECT_EQ(tabTexts(), QStringList({"Front"}));
    EXPECT_FALSE(editor->sideTabs()->tabBar()->isVisible());
    EXPECT_TRUE(editor->addBackAction()->isEnabled());
    // The back template stays, to be paired again.
    EXPECT_TRUE(TemplateStore(*site.context).locate(kMainBack).value().has_value());

    // Redo stores the pairing again and shows both tabs.
    editor->redoAction()->trigger();
    ASSERT_TRUE(storedPairing().has_value());
    EXPECT_EQ(tabTexts(), QStringList({"Front", "Back"}));

    // "Remove Back" unpairs and keeps the template; undo pairs again.
    editor->removeBackAction()->trigger();
    EXPECT_FALSE(storedPairing().has_value());
    EXPECT_EQ(tabTexts(), QStringList({"Front"}));
    EXPECT_TRUE(TemplateStore(*site.context).locate(kMainBack).value().has_value());
    EXPECT_EQ(editor->undoAction()->text(), "&Undo Remove Back");
    // Ctrl+Z on the editor does the same as the Undo action.
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(storedPairing().has_value());
    EXPECT_EQ(storedPairing()->back, kMainBack);
    EXPECT_EQ(tabTexts(), QStringList({"Front", "Back"}));
}

TEST_P(TemplateBackEditorTest, EachSideHasItsOwnUndo)
{
    addBack(kNewBackChoice);
    // The label goes to the back, so the back's undo stack names it, while the front's still
    // offers Add Back.
    editor->design().addLabel(QStringLiteral("Back text"));
    EXPECT_EQ(editor->undoAction()->text(), "&Undo Add Label0");
    clickTab(0);
    EXPECT_EQ(editor->undoAction()->text(), "&Undo Add Back");
    clickTab(1);
    // Undoing on the back removes only its label; the pairing, which belongs to the front's stack,
    // remains.
    editor->undoAction()->trigger();
    EXPECT_TRUE(designedLabels(editor->backDesign().card()).isEmpty());
    ASSERT_TRUE(storedPairing().has_value());
}

TEST_P(TemplateBackEditorTest, AnExistingTemplateOfTheSameSizePairsAndAnotherSizeIsRefused)
{
    const QSize front = editor->design().card().size;
    // Wide is 40 pixels wider than the front and Rules the same size; both are saved with no
    // elements.
    saveTemplate(QStringLiteral("Wide"), front + QSize(40, 0));
    saveTemplate(QStringLiteral("Rules"), front);

    addBack(QStringLiteral("Wide"));
    EXPECT_TRUE(prompter->offered.contains(QStringLiteral("Wide")));
    // Choosing Wide is refused with one message, nothing is paired, the tabs stay as they were,
    // and nothing goes on the front's undo stack.
    ASSERT_EQ(site.notifier.informed.size(), 1);
    // The store's message names both sizes.
    EXPECT_EQ(site.notifier.informed.front(),
              differentSizeMessage(kMain, QStringLiteral("Wide"), front.width(), front.height(), front.width() + 40, front.height()));
    EXPECT_FALSE(storedPairing().has_value());
    EXPECT_EQ(tabTexts(), QStringList({"Front"}));
    EXPECT_FALSE(editor->frontDesign().undoStack().canUndo());

    addBack(QStringLiteral("Rules"));
    // Rules has the front's size, so it is paired and the editor moves to it.
    ASSERT_TRUE(storedPairing().has_value());
    EXPECT_EQ(storedPairing()->back, "Rules");
    EXPECT_EQ(editor->design().idName(), "Rules");

    // Cancel in the choice pairs nothing.
    editor->removeBackAction()->trigger();
    // A missing choice is the Cancel answer, and nothing is paired.
    prompter->choices.push_back(std::nullopt);
    editor->addBackAction()->trigger();
    EXPECT_FALSE(storedPairing().has_value());
}

TEST_P(TemplateBackEditorTest, APairedBackThatIsGoneLeavesTheFrontAlone)
{
    saveTemplate(QStringLiteral("Gone"), editor->design().card().size);
    // The pairing is stored first, then the back's row is deleted directly from the tid table.
    ASSERT_TRUE(TemplateBacks(site.system()).pair(kMain, QStringLiteral("Gone")).ok());
    // Deleted by another program, which knows nothing of backs.
    ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("delete from tid where IDNAME = ?"), {QStringLiteral("Gone")})).ok());
    site.notifier.informed.clear();
    // Reopening shows only the front and reports once, naming the missing template.
    openEditor();
    EXPECT_EQ(tabTexts(), QStringList({"Front"}));
    ASSERT_EQ(site.notifier.informed.size(), 1);
    EXPECT_TRUE(site.notifier.informed.front().contains("Gone"));
}

// One instance is made for each available back end, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateBackEditorTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
