// The card view in the main window: the current card-holder's card, the
// zoom, the template selection, and the current template at start and exit.

#include "cardholders/ui/cardview.h"
#include "cardholders/ui/mainwindow.h"
#include "design/templatestore.h"
#include "design/ui/namechoicedialog.h"

#include "design/designtestsupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class CardViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        context = std::make_unique<AppContext>(site.settings(), notifier, checkLogin(site.settings(), kTestAdmin, kTestPassword).value());
        ASSERT_TRUE(context->createDataModules().ok());
    }
    std::unique_ptr<MainWindow> openWindow()
    {
        auto window = std::make_unique<MainWindow>(*context);
        window->show();
        return window;
    }
    const Database &system() { return context->global().connection(ConnectionId::GlobalIDHR); }
    QStringList templateNames() { return TemplateStore(*context).templateNames().value(); }
    static const CardText *text(const MainWindow &window, const char *name) { return window.cardView()->card().findText(QString::fromLatin1(name)); }

    TestSite site{TestBackend::Sqlite, true};
    RecordingNotifier notifier;
    std::unique_ptr<AppContext> context;
};

TEST_F(CardViewTest, ShowsTheCurrentCardHoldersCardAndFollowsTheList)
{
    auto window = openWindow();
    EXPECT_EQ(window->currentTemplate(), "Main");
    const CardModel &card = window->cardView()->card();
    EXPECT_EQ(card.background.geometry.size(), QSize(321, 202));
    EXPECT_EQ(window->cardView()->size(), QSize(329, 229));
    ASSERT_NE(text(*window, "LblData2"), nullptr);
    EXPECT_EQ(text(*window, "LblData2")->text, window->browser().currentStaffNumber());
    EXPECT_FALSE(card.photo.picture.isNull());
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join('\n').toStdString();

    window->navigate(2);
    EXPECT_EQ(text(*window, "LblData2")->text, window->browser().currentStaffNumber());
    // One set of labels, however often the view is rebuilt.
    EXPECT_EQ(window->cardView()->card().texts.size(), 13u);
}

TEST_F(CardViewTest, ZoomScalesTheCardAndTheViewFromTheCurrentZoom)
{
    auto window = openWindow();
    window->applyZoom(150);
    EXPECT_EQ(window->zoom(), 150);
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(482, 303));
    EXPECT_EQ(window->cardView()->size(), QSize(490, 330));

    // From 150 % to 200 % the card grows by 200 / 150, not by 2.
    window->applyZoom(200);
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(643, 404));
    EXPECT_EQ(window->cardView()->size(), QSize(651, 431));
    // A rebuild loads the card afresh and applies 200 % once.
    window->navigate(1);
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(642, 404));
    EXPECT_EQ(text(*window, "LblData2")->font.pointSize, 16);
}

TEST_F(CardViewTest, TheZoomDialogueOffersTheZoomsWithTheCurrentOneChosen)
{
    auto window = openWindow();
    QAction *zoom = window->menuAction(QStringLiteral("&Zoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->isEnabled());
    ModalScript script({[](QWidget *modal) {
        auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->lblPlease()->text(), "Please select a zoom");
        QStringList entries;
        for (int i = 0; i < dialog->cboName()->count(); ++i)
            entries << dialog->cboName()->itemText(i);
        EXPECT_EQ(entries, (QStringList{"100%", "110%", "120%", "130%", "140%", "150%", "200%", "250%"}));
        EXPECT_EQ(dialog->cboName()->currentText(), "100%");
        dialog->cboName()->setCurrentText(QStringLiteral("150%"));
        dialog->cmdOK()->click();
    }});
    zoom->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(window->zoom(), 150);
    EXPECT_EQ(window->cardView()->size(), QSize(490, 330));
}

TEST_F(CardViewTest, SelectingATemplateRebuildsTheViewAndCancelKeepsTheCurrentOne)
{
    ASSERT_TRUE(system()
                    .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT, APLACEMENT) values (?, ?, ?, ?)"),
                                      {QStringLiteral("Visitors"), 300, 180, QStringLiteral("Stretch")}))
                    .ok());
    auto window = openWindow();
    EXPECT_TRUE(window->sideButton(QStringLiteral("Template"))->isEnabled());

    ModalScript script({[](QWidget *modal) {
                            auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
                            ASSERT_NE(dialog, nullptr);
                            EXPECT_EQ(dialog->cboName()->count(), 2);
                            EXPECT_EQ(dialog->cboName()->currentText(), "Main");
                            dialog->cboName()->setCurrentText(QStringLiteral("Visitors"));
                            dialog->cmdOK()->click();
                        },
                        [](QWidget *modal) {
                            auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
                            ASSERT_NE(dialog, nullptr);
                            EXPECT_EQ(dialog->cboName()->currentText(), "Visitors");
                            dialog->cmdCancel()->click();
                        }});
    window->sideButton(QStringLiteral("Template"))->click();
    EXPECT_EQ(window->currentTemplate(), "Visitors");
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(300, 180));
    window->menuAction(QStringLiteral("&Template"))->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(window->currentTemplate(), "Visitors");

    window->chooseTemplate(QStringLiteral("MAIN"));
    EXPECT_EQ(window->currentTemplate(), "Main");
    window->chooseTemplate(QStringLiteral("Nobody"));
    EXPECT_EQ(window->currentTemplate(), "Main");
}

TEST_F(CardViewTest, TheWorkstationsTemplateIsCurrentAtStartAndWrittenBackOnExit)
{
    ASSERT_TRUE(
        system()
            .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT) values (?, ?, ?)"), {QStringLiteral("Visitors"), 300, 180}))
            .ok());
    const IniFile ini = site.settings().qoridIni();
    ASSERT_TRUE(ini.writeString(QStringLiteral("template"), QStringLiteral("Current"), QStringLiteral("VISITORS")).ok());
    EXPECT_EQ(openWindow()->currentTemplate(), "Visitors");

    // A template that no longer exists leaves the first one current, and
    // that is what the exit writes back (after Yes).
    ASSERT_TRUE(ini.writeString(QStringLiteral("template"), QStringLiteral("Current"), QStringLiteral("Gone")).ok());
    auto window = openWindow();
    EXPECT_EQ(window->currentTemplate(), "Main");
    notifier.answer = false;
    window->close();
    EXPECT_EQ(ini.readString(QStringLiteral("template"), QStringLiteral("Current")), "Gone");
    notifier.answer = true;
    window->close();
    EXPECT_EQ(ini.readString(QStringLiteral("template"), QStringLiteral("Current")), "Main");
}

TEST_F(CardViewTest, TheFirstRunBuildsTheDefaultTemplatesOnce)
{
    const IniFile global = site.settings().globalFile(QStringLiteral("qoridglb.ini"));
    ASSERT_TRUE(global.deleteKey(QStringLiteral("default"), QStringLiteral("firsttimerun")).ok());
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("delete from tid"))).ok());
    openWindow();
    EXPECT_EQ(templateNames(), QStringList{"Main"});
    EXPECT_FALSE(global.readBool(QStringLiteral("default"), QStringLiteral("firsttimerun"), true));
    EXPECT_TRUE(notifier.asked.isEmpty()); // built without the Restore Defaults question

    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("insert into tid (IDNAME) values (?)"), {QStringLiteral("Extra")})).ok());
    openWindow();
    EXPECT_EQ(templateNames(), (QStringList{"Main", "Extra"}));
}

TEST_F(CardViewTest, AnEmptyTemplateListAsksToRestoreAndDecliningLeavesNoTemplate)
{
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("delete from tid"))).ok());
    notifier.answer = false;
    auto declined = openWindow();
    EXPECT_EQ(notifier.asked, QStringList{"This will delete all old templates. Are you sure you wish to continue?"});
    EXPECT_TRUE(declined->currentTemplate().isEmpty());
    EXPECT_EQ(declined->cardView()->card().texts.size(), 1u); // the fixed stripe label only
    declined->navigate(1);
    EXPECT_TRUE(declined->isVisible());

    notifier.answer = true;
    auto restored = openWindow();
    EXPECT_EQ(restored->currentTemplate(), "Main");
    EXPECT_EQ(restored->cardView()->card().background.geometry.size(), QSize(321, 202));
}

} // namespace
