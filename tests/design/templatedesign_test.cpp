// The template editor's model: naming, adding and deleting labels, the
// end-of-drag rules, undo and redo of every kind of change, the row changes
// of the dialogs and the save, on every back end available here.

#include "design/cardpainter.h"
#include "design/templatedesign.h"
#include "design/templatestore.h"
#include "design/templatetables.h"

#include "design/designtestsupport.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace qorid;
using namespace qorid::test;

namespace {

// Id name of the template that every test opens, edits and reads back; as opened it holds 13
// labels.
const QString kMain = QStringLiteral("Main");

// Keeps the card's own text order, so comparing two results checks the stacking order of the
// labels and not only which labels are there.
QStringList labelNames(const CardModel &card)
{
    QStringList names;
    for (const CardText &text : card.texts)
        names << text.name;
    return names;
}

// Owns one site on one back end and the design under test. The design is only made in openMain, so
// a test can change the tables first, as emptyMain does. stored and storedRow read through a new
// TemplateStore each time, so they show what the tables hold and never the unsaved canvas.
class DesignFixture {
public:
    explicit DesignFixture(TestBackend backend = TestBackend::Sqlite) : site(backend) {}

    // Replaces any design made earlier. The status text goes into the failure message, and the
    // returned boolean lets callers stop with ASSERT_TRUE.
    bool openMain()
    {
        design = std::make_unique<TemplateDesign>(*site.context);
        const Status opened = design->open(kMain);
        EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
        return opened.ok();
    }
    // "Main" without any element rows.
    void emptyMain() { ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("delete from tidlabels where idname = ?"), {kMain})).ok()); }
    // Both readers take value() directly, so they expect the read to succeed.
    std::vector<TemplateElement> stored() { return TemplateStore(*site.context).elements(kMain).value(); }
    TemplateRow storedRow() { return TemplateStore(*site.context).templateRow(kMain).value(); }

    SiteContext site;
    std::unique_ptr<TemplateDesign> design;
};

// Each test builds its own fixture on SQLite, and SetUp stops at once with the site's problem text
// when the site could not be made.
class TemplateDesignTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.site.ok()) << fixture.site.problem.toStdString(); }

    // Dereferences the design, so it may only be used after openMain has succeeded.
    TemplateDesign &design() { return *fixture.design; }

    DesignFixture fixture;
};

TEST_F(TemplateDesignTest, OpensTheTemplateOnAnEditorCanvasWithItsOutline)
{
    ASSERT_TRUE(fixture.openMain());
    // The card is 321 by 202 and the outline matches it; a later test shows that a row change
    // moves both together.
    const CardModel &card = design().card();
    EXPECT_EQ(card.kind, CanvasKind::Editor);
    EXPECT_EQ(card.origin, QPoint(0, 0));
    EXPECT_EQ(card.size, QSize(321, 202));
    EXPECT_EQ(card.outlineSize, QSize(321, 202));
    // The fixed stripe label first (Times New Roman on the editor), then the
    // elements in the label query's order.
    ASSERT_EQ(card.texts.size(), 13u);
    EXPECT_EQ(card.texts.front().name, "lblMagInfo");
    EXPECT_EQ(card.texts.front().font.family, "Times New Roman");
    EXPECT_EQ(card.findText(QStringLiteral("LblData3"))->text, "[Post Name]");
    EXPECT_EQ(card.photo.geometry, QRect(222, 0, 96, 125));
    EXPECT_FALSE(design().isModified());
    // A separate design tries an id name the site does not hold, so the fixture's open design is
    // untouched by the failure.
    EXPECT_FALSE(TemplateDesign(*fixture.site.context).open(QStringLiteral("Nobody")).ok());
}

TEST_F(TemplateDesignTest, NamesLabelsWithTheSmallestFreeNumber)
{
    // Without the element rows, numbering starts from Label0; with them Label0 is already taken,
    // as the next test shows.
    fixture.emptyMain();
    ASSERT_TRUE(fixture.openMain());
    EXPECT_EQ(design().addLabel(QStringLiteral("A")), "Label0");
    EXPECT_EQ(design().addLabel(QStringLiteral("B")), "Label1");
    EXPECT_EQ(design().addLabel(QStringLiteral("C")), "Label2");
    // The name is found whatever its case, and number 1 is freed while 0 and 2 stay in use.
    EXPECT_TRUE(design().deleteLabel(QStringLiteral("label1"))); // any case
    // The smallest free number, 1, is reused before 3.
    EXPECT_EQ(design().addLabel(QStringLiteral("D")), "Label1");
    // An unknown name is refused with false.
    EXPECT_FALSE(design().deleteLabel(QStringLiteral("Label9")));

    // A data label pairs with its edit box, which goes with it.
    EXPECT_EQ(design().addDataLabel(QStringLiteral("Department"), WithStaticLabel::No), "LblData0");
    ASSERT_EQ(design().card().editBoxes.size(), 1u);
    EXPECT_EQ(design().card().editBoxes.front().name, "edtData0");
    EXPECT_EQ(design().addDataLabel(QStringLiteral("Division"), WithStaticLabel::No), "LblData1");
    // Deleting LblData0 takes edtData0 with it and leaves edtData1. freeName then reports LblData0
    // again, as the smallest free data name.
    EXPECT_TRUE(design().deleteLabel(QStringLiteral("LblData0")));
    ASSERT_EQ(design().card().editBoxes.size(), 1u);
    EXPECT_EQ(design().card().editBoxes.front().name, "edtData1");
    EXPECT_EQ(design().freeName(kDataLabelPrefix), "LblData0");
}

TEST_F(TemplateDesignTest, NewLabelsComeToTheCentreInTheDefaultFont)
{
    ASSERT_TRUE(fixture.openMain());
    // 321 / 2 = 160.5 rounds to the even 160; 202 / 2 = 101.
    EXPECT_EQ(design().centrePoint(), QPoint(160, 101));
    // The new label goes to the centre point found above.
    const QString label = design().addLabel(QStringLiteral("Visitor"));
    const CardText *text = design().card().findText(label);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(label, "Label1"); // Label0 exists in the default template
    EXPECT_EQ(text->position, QPoint(160, 101));
    EXPECT_EQ(text->font.family, "MS Sans Serif");
    EXPECT_EQ(text->font.pointSize, 8);
    EXPECT_EQ(text->font.colour, colours::clBlack);
    EXPECT_TRUE(text->transparent);

    // "Card Number" with "Add Label": the static label 75 pixels left of the data label.
    const QString data = design().addDataLabel(QStringLiteral("Card Number"), WithStaticLabel::Yes);
    EXPECT_EQ(data, "LblData0");
    const CardText *dataText = design().card().findText(data);
    // Label8 is the smallest free name here: the add above took Label1, and the template already
    // holds Label2 to Label7.
    const CardText *staticText = design().card().findText(QStringLiteral("Label8"));
    ASSERT_NE(dataText, nullptr);
    ASSERT_NE(staticText, nullptr);
    EXPECT_EQ(dataText->text, "[Card Number]");
    EXPECT_EQ(staticText->text, "Card Number");
    EXPECT_EQ(dataText->position, QPoint(160, 101));
    // 160 - 75 = 85: the static label sits on the data label's line, 75 pixels to its left.
    EXPECT_EQ(staticText->position, QPoint(85, 101));
    // Both are one step.
    design().undoStack().undo();
    EXPECT_EQ(design().card().findText(QStringLiteral("Label8")), nullptr);
    EXPECT_EQ(design().card().findText(data), nullptr);
}

// Checks the two end-of-drag functions alone, without a design or a site.
TEST(EndOfDrag, KeepsElementsInTheCanvas)
{
    // A canvas of 329 x 210 around a card 202 high.
    const DropArea area{QSize(329, 210), 202};
    // Each case gives the element's rectangle, then the top-left that the label rule and the frame
    // rule each give it.
    const struct {
        QRect element;
        QPoint label;
        QPoint frame;
    } cases[] = {
        {QRect(100, 50, 40, 13), QPoint(100, 50), QPoint(100, 50)},    // inside: unchanged
        {QRect(300, 50, 40, 13), QPoint(289, 50), QPoint(289, 50)},    // past the right edge: ends at it
        {QRect(-7, 50, 40, 13), QPoint(0, 50), QPoint(0, 50)},         // past the left edge
        {QRect(100, -3, 40, 13), QPoint(100, 0), QPoint(100, 0)},      // above the top
        {QRect(100, 205, 40, 13), QPoint(100, 189), QPoint(100, 197)}, // below: card bottom for labels, canvas bottom for frames
        {QRect(289, 197, 40, 13), QPoint(289, 197), QPoint(289, 197)}, // exactly at the corner
    };
    // Right edge: 329 - 40 = 289. Below: a 13-high label goes to 202 - 13 = 189 on the card, and a
    // frame goes to 210 - 13 = 197 on the canvas. The corner case starts at 197, where 197 + 13 =
    // 210 does not pass the canvas, so even the label keeps y 197: the card height only applies
    // once the element passes the canvas bottom.
    for (const auto &c : cases) {
        // The element's top-left is printed on failure to tell the cases apart.
        EXPECT_EQ(keepLabelInArea(c.element, area), c.label) << c.element.x() << "," << c.element.y();
        EXPECT_EQ(keepFrameInArea(c.element, area), c.frame) << c.element.x() << "," << c.element.y();
    }
}

TEST_F(TemplateDesignTest, UndoAndRedoRestoreEveryKindOfChangeExactly)
{
    ASSERT_TRUE(fixture.openMain());
    CardFont bold;
    bold.family = QStringLiteral("Courier New");
    bold.pointSize = 14;
    bold.colour = colours::clRed;
    bold.styles = FontStyle::Bold | FontStyle::Underline;
    // The same area as the end-of-drag test, so the nudge stays within the canvas.
    const DropArea area{QSize(329, 210), 202};
    const struct {
        const char *what;
        std::function<void(TemplateDesign &)> change;
    } changes[] = {
        {"add", [](TemplateDesign &d) { (void)d.addLabel(QStringLiteral("New")); }},
        {"add data", [](TemplateDesign &d) { (void)d.addDataLabel(QStringLiteral("Division"), WithStaticLabel::Yes); }},
        {"delete", [](TemplateDesign &d) { EXPECT_TRUE(d.deleteLabel(QStringLiteral("LblData3"))); }},
        {"move", [](TemplateDesign &d) { d.dropLabel(QStringLiteral("Label4"), QPoint(30, 40)); }},
        {"caption", [](TemplateDesign &d) { d.setCaption(QStringLiteral("Label0"), QStringLiteral("Other Ltd")); }},
        {"font",
         [&](TemplateDesign &d) {
             // One call sets the font on two labels, and this must still make one step.
             d.setFont({QStringLiteral("Label3"), QStringLiteral("LblData2")}, bold);
         }},
        {"frame", [](TemplateDesign &d) { d.dropFrame(CardFrameKind::Photo, QPoint(10, 20)); }},
        {"nudge", [&](TemplateDesign &d) { d.nudge({QStringLiteral("Label6")}, {CardFrameKind::Photo}, QPoint(0, 10), area); }},
        {"list",
         [](TemplateDesign &d) {
             d.placeLabels(
                 {{QStringLiteral("Label7"), QStringLiteral("Unit"), QPoint(5, 6)}, {QStringLiteral("Label2"), QStringLiteral("Ends"), QPoint(7, 8)}},
                 QStringLiteral("Align Labels"));
         }},
    };
    // The changes build on one another, since every round ends with a redo that leaves its change
    // applied.
    for (const auto &c : changes) {
        // Snapshots are compared whole, so undo must restore every part, label order included, and
        // redo must give back the very same state.
        const DesignSnapshot before = design().snapshot();
        const int steps = design().undoStack().count();
        c.change(design());
        const DesignSnapshot after = design().snapshot();
        EXPECT_NE(after, before) << c.what;
        // Exactly one new step for each change, even where a data label brings its static label or
        // a nudge moves a label and a frame together.
        EXPECT_EQ(design().undoStack().count(), steps + 1) << c.what;
        design().undoStack().undo();
        EXPECT_EQ(design().snapshot(), before) << c.what;
        design().undoStack().redo();
        EXPECT_EQ(design().snapshot(), after) << c.what;
    }
    // Every change is still applied after the last redo, so the design counts as modified.
    EXPECT_TRUE(design().isModified());
    // The last step names what it undoes.
    EXPECT_EQ(design().undoStack().undoText(), "Align Labels");
}

TEST_F(TemplateDesignTest, ADroppedLabelComesToTheFrontAndAStillDropIsNoStep)
{
    ASSERT_TRUE(fixture.openMain());
    const QStringList order = labelNames(design().card());
    // Dropped where it already is: no step is pushed.
    design().dropLabel(QStringLiteral("Label4"), design().card().findText(QStringLiteral("Label4"))->position);
    EXPECT_EQ(design().undoStack().count(), 0);
    design().dropLabel(QStringLiteral("Label4"), QPoint(12, 13));
    // The moved label goes to the end of the text list.
    EXPECT_EQ(design().card().texts.back().name, "Label4");
    // The step is named "Move" followed by the label's name.
    EXPECT_EQ(design().undoStack().undoText(), "Move Label4");
    // Undo puts it back in its place among the others, not only at its position.
    design().undoStack().undo();
    EXPECT_EQ(labelNames(design().card()), order);
}

TEST_F(TemplateDesignTest, ArrowKeyMovesOfTheSameElementsAreOneStep)
{
    ASSERT_TRUE(fixture.openMain());
    const DropArea area{QSize(329, 210), 202};
    const QPoint start = design().card().findText(QStringLiteral("Label4"))->position;
    // Three moves of 1 to the right and one of 10 down, all of Label4 alone, merge into one step:
    // start plus (3, 10).
    for (int i = 0; i < 3; ++i)
        design().nudge({QStringLiteral("Label4")}, {}, QPoint(1, 0), area);
    design().nudge({QStringLiteral("Label4")}, {}, QPoint(0, 10), area);
    EXPECT_EQ(design().card().findText(QStringLiteral("Label4"))->position, start + QPoint(3, 10));
    EXPECT_EQ(design().undoStack().count(), 1);
    // Other elements make a step of their own.
    design().nudge({QStringLiteral("Label6")}, {}, QPoint(-1, 0), area);
    EXPECT_EQ(design().undoStack().count(), 2);
    // Two undos take back both steps; the merged step restores the start in one go.
    design().undoStack().undo();
    design().undoStack().undo();
    EXPECT_EQ(design().card().findText(QStringLiteral("Label4"))->position, start);
    // Nudged off the card, the end-of-drag rules bring it back.
    design().nudge({QStringLiteral("Label4")}, {}, QPoint(-200, 0), area);
    EXPECT_EQ(design().card().findText(QStringLiteral("Label4"))->position.x(), 0);
}

TEST_F(TemplateDesignTest, RowChangesAreSavedAtOnceAndUndoneByAnotherSave)
{
    ASSERT_TRUE(fixture.openMain());
    // These canvas edits come before the row change and must survive the reload that follows its
    // save.
    ASSERT_TRUE(design().deleteLabel(QStringLiteral("Label0")));
    design().dropFrame(CardFrameKind::Photo, QPoint(200, 10));
    design().copyFramesIntoRow();
    TemplateRow bigger = design().row();
    // ILENGTH holds the card width: 400 comes back as a card size of (400, 202) and as the
    // outline.
    bigger.setInteger(tid::ILENGTH, 400);
    ASSERT_TRUE(design().changeRow(bigger, QStringLiteral("Size")).ok());
    // Written to the tables at once, not at the design's save.
    EXPECT_EQ(fixture.storedRow().integer(tid::ILENGTH), 400);
    EXPECT_EQ(design().card().size, QSize(400, 202));
    EXPECT_EQ(design().card().outlineSize, QSize(400, 202));
    // The reload keeps the canvas's labels: the deleted one stays deleted,
    // and the frame stays where it was dragged.
    EXPECT_EQ(design().card().findText(QStringLiteral("Label0")), nullptr);
    EXPECT_EQ(design().card().photo.geometry.topLeft(), QPoint(200, 10));
    EXPECT_EQ(design().undoStack().undoText(), "Size");

    // Undo saves too: the stored width goes back to 321, and redo writes 400 again.
    design().undoStack().undo();
    EXPECT_EQ(fixture.storedRow().integer(tid::ILENGTH), 321);
    EXPECT_EQ(design().card().size, QSize(321, 202));
    design().undoStack().redo();
    EXPECT_EQ(fixture.storedRow().integer(tid::ILENGTH), 400);
    // The elements are not written by a row change.
    EXPECT_EQ(fixture.stored().size(), 13u);
    // A row save that succeeds tells the notifier nothing; the 13 stored rows still include the
    // deleted Label0.
    EXPECT_TRUE(fixture.site.notifier.informed.isEmpty());
}

TEST_F(TemplateDesignTest, ARowChangeThatCannotBeSavedIsToldAndKeptForTheSave)
{
    ASSERT_TRUE(fixture.openMain());
    // Another workstation removes the template meanwhile.
    ASSERT_TRUE(fixture.site.system().execute(SqlQuery(QStringLiteral("delete from tid where idname = ?"), {kMain})).ok());
    // The in-memory row is taken after the template row has been deleted underneath it.
    TemplateRow changed = design().row();
    changed.setInteger(tid::IHEIGHT, 250);
    const Status saved = design().changeRow(changed, QStringLiteral("Size"));
    // The save fails and tells the notifier once, yet the design keeps the new height of 250 in
    // its row and on its card.
    EXPECT_FALSE(saved.ok());
    ASSERT_EQ(fixture.site.notifier.informed.size(), 1);
    EXPECT_TRUE(fixture.site.notifier.informed.front().startsWith(kUpdateIdTableFailed)) << fixture.site.notifier.informed.front().toStdString();
    EXPECT_EQ(design().row().integer(tid::IHEIGHT), 250);
    EXPECT_EQ(design().card().size.height(), 250);
    // Saving the design now says the template is gone and writes nothing.
    const auto elsewhere = design().changedElsewhere();
    // changedElsewhere gives a failed status, rather than true or false, once the template row is
    // gone.
    EXPECT_FALSE(elsewhere.ok());
}

TEST(EditorFontStyles, AreWrittenInTheEditorsOrder)
{
    // No styles give an empty string that is not null, a difference QString keeps.
    EXPECT_EQ(editorFontStyleText({}), "");
    EXPECT_FALSE(editorFontStyleText({}).isNull());
    // Flags given in any order come out as bold, italic, strikeout, underline.
    EXPECT_EQ(editorFontStyleText(FontStyle::Underline | FontStyle::StrikeOut | FontStyle::Italic | FontStyle::Bold),
              "FSBOLDFSITALICFSSTRIKEOUTFSUNDERLINE");
    EXPECT_EQ(editorFontStyleText(FontStyle::Underline | FontStyle::Italic), "FSITALICFSUNDERLINE");
}

// ---------------------------------------------------------------------------
// Saving, on every back end

class TemplateDesignSaveTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // Opens Main before each test, on the back end named by the parameter.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.site.ok()) << fixture.site.problem.toStdString();
        ASSERT_TRUE(fixture.openMain());
    }

    TemplateDesign &design() { return *fixture.design; }
    // Counts the stored element rows with SQL straight on the site's system database, without
    // going through TemplateStore.
    int elementRows()
    {
        return fixture.site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidlabels where idname = ?"), {kMain})).value().toInt();
    }

    // The parameter picks the back end as the fixture is built.
    DesignFixture fixture{GetParam()};
};

TEST_P(TemplateDesignSaveTest, WritesOneRowPerLabelWithTheStripeLabelAndTheFrames)
{
    CardFont font;
    font.family = QStringLiteral("Courier New");
    font.pointSize = 11;
    font.colour = colours::clRed;
    font.styles = FontStyle::Italic | FontStyle::Bold;
    // The ampersand must be stored as typed.
    const QString added = design().addLabel(QStringLiteral("Visitor & Guest"));
    design().setFont({added}, font);
    // Dropped at (20, 30), which the stored row must show.
    design().dropLabel(added, QPoint(20, 30));
    ASSERT_TRUE(design().deleteLabel(QStringLiteral("Label5")));
    design().dropFrame(CardFrameKind::Photo, QPoint(210, 5));
    // The element keys as stored before the save, to check the new keys against.
    const std::vector<TemplateElement> before = fixture.stored();

    const Status saved = design().save();
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    const std::vector<TemplateElement> after = fixture.stored();
    ASSERT_EQ(after.size(), design().card().texts.size());
    ASSERT_EQ(after.size(), 13u); // one added, one deleted
    QSet<qint64> keys;
    for (const TemplateElement &element : after) {
        keys.insert(element.key);
        EXPECT_EQ(element.type, "LABEL");
        EXPECT_EQ(element.idName, "Main");
        // Every stored key is new, so the save writes fresh rows rather than updating the old
        // ones.
        for (const TemplateElement &old : before)
            EXPECT_NE(element.key, old.key) << "keys come afresh from the counter";
    }
    // 13 distinct keys: no two rows share a key.
    EXPECT_EQ(keys.size(), 13);
    // Dereferences the row it finds, so the name must be among the saved rows.
    const auto find = [&](const QString &name) {
        return *std::find_if(after.begin(), after.end(), [&](const TemplateElement &e) { return e.componentName == name; });
    };
    const TemplateElement visitor = find(added);
    EXPECT_EQ(visitor.caption, "Visitor & Guest");
    EXPECT_EQ(visitor.left, 20);
    EXPECT_EQ(visitor.top, 30);
    EXPECT_EQ(visitor.fontType, "Courier New");
    EXPECT_EQ(visitor.fontSize, 11);
    EXPECT_EQ(visitor.fontColour, "clRed");
    EXPECT_EQ(visitor.fontStyle, "FSBOLDFSITALIC");
    EXPECT_EQ(visitor.transparent, "True");
    // The fixed stripe label is written as a row like the others, at (56, 136) in Times New Roman.
    const TemplateElement stripe = find(QStringLiteral("lblMagInfo"));
    EXPECT_EQ(stripe.left, 56);
    EXPECT_EQ(stripe.top, 136);
    EXPECT_EQ(stripe.fontType, "Times New Roman");
    // The photo frame dropped at (210, 5) is saved in the template row, not as an element.
    EXPECT_EQ(fixture.storedRow().integer(tid::IEMPLEFT), 210);
    EXPECT_EQ(fixture.storedRow().integer(tid::IEMPTOP), 5);
    // The history ends with the save.
    EXPECT_EQ(design().undoStack().count(), 0);
    EXPECT_FALSE(design().isModified());
    // Right after its own save, the design sees no change made elsewhere.
    EXPECT_FALSE(design().changedElsewhere().value());
}

TEST_P(TemplateDesignSaveTest, ASaveAfterUndoWritesTheUndoneState)
{
    const QPoint home = design().card().findText(QStringLiteral("Label4"))->position;
    design().dropLabel(QStringLiteral("Label4"), QPoint(5, 5));
    design().setCaption(QStringLiteral("Label4"), QStringLiteral("Renamed"));
    (void)design().addLabel(QStringLiteral("Gone again"));
    // The three undos take back, in reverse order, the added label, the caption and the move.
    design().undoStack().undo();
    design().undoStack().undo();
    design().undoStack().undo();
    // The save writes the state left by the undos, not the steps that were undone.
    ASSERT_TRUE(design().save().ok());
    const std::vector<TemplateElement> after = fixture.stored();
    EXPECT_EQ(after.size(), 13u);
    for (const TemplateElement &element : after) {
        EXPECT_NE(element.caption, "Gone again");
        if (element.componentName == "Label4") {
            EXPECT_EQ(element.caption, "Post Name");
            EXPECT_EQ(QPoint(element.left, element.top), home);
        }
    }
}

TEST_P(TemplateDesignSaveTest, AFailedSaveWritesNothing)
{
    // The frame move would change IEMPLEFT from 222 if the save reached the template row.
    design().dropFrame(CardFrameKind::Photo, QPoint(100, 1));
    const QString added = design().addLabel(QStringLiteral("ok"));
    // Wider than the caption column holds.
    design().setCaption(added, QString(300, QLatin1Char('x')));
    const std::vector<TemplateElement> before = fixture.stored();
    const Status saved = design().save();
    EXPECT_FALSE(saved.ok());
    const std::vector<TemplateElement> after = fixture.stored();
    // The same rows with the same keys: no element was deleted or rewritten.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].key, before[i].key);
    // The photo left is still 222, the value loaded with the template.
    EXPECT_EQ(fixture.storedRow().integer(tid::IEMPLEFT), 222);
    // The canvas and its history are kept for another try.
    EXPECT_GT(design().undoStack().count(), 0);
    // A shorter caption lets the same design save: 13 rows plus the one added.
    design().setCaption(added, QStringLiteral("short"));
    EXPECT_TRUE(design().save().ok());
    EXPECT_EQ(elementRows(), 14);
}

TEST_P(TemplateDesignSaveTest, ASaveFromAnotherWorkstationIsNoticedAndReplaced)
{
    // Another editor on the same site stands for the other workstation.
    TemplateDesign elsewhere(*fixture.site.context);
    // A second design on the same site opens Main as well.
    ASSERT_TRUE(elsewhere.open(kMain).ok());
    (void)elsewhere.addLabel(QStringLiteral("Theirs"));
    // Their save stores 13 + 1 = 14 rows.
    ASSERT_TRUE(elsewhere.save().ok());

    // The open design reports the other save.
    EXPECT_TRUE(design().changedElsewhere().value());
    (void)design().addLabel(QStringLiteral("Mine"));
    // Our save replaces their rows: Theirs is gone, Mine is there, and 13 + 1 = 14 rows are
    // stored.
    ASSERT_TRUE(design().save().ok());
    bool mine = false;
    for (const TemplateElement &element : fixture.stored()) {
        EXPECT_NE(element.caption, "Theirs");
        mine = mine || element.caption == "Mine";
    }
    EXPECT_TRUE(mine);
    EXPECT_EQ(elementRows(), 14);
}

// One run of the suite for each back end that availableBackends lists, each named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateDesignSaveTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
