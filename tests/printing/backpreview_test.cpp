// The batch window's preview of a card with a back: both sides side by
// side, the back's data labels filled from the same card-holder.

#include "design/templatebackdesign.h"
#include "design/templatebacks.h"
#include "design/templatedesign.h"
#include "design/templatestore.h"
#include "printing/ui/batchlistmodel.h"
#include "printing/ui/batchprintwindow.h"
#include "printing/ui/cardpreviewdialog.h"

#include "support/loggedinsite.h"
#include "support/modalwindow.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Opens the batch window in database mode on the demonstration site, selects a card-holder by
// staff number and triggers the list menu's Preview action, capturing what the CardPreviewDialog
// holds before it is closed. Tests that need their own back call pairDesignedBack before preview.
// The three cases are a back designed here, a template with its pairing removed, and a paired back
// whose row was deleted directly from the database.
const QString kMain = QStringLiteral("Main");
const QString kMainBack = QStringLiteral("Main Back");

class BackPreviewTest : public ::testing::Test, protected LoggedInSite {
protected:
    // Each test gets its own logged-in site on SQLite with the demonstration content.
    BackPreviewTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // "Main Back": the staff number's data label, designed as the editor does.
    void pairDesignedBack()
    {
        TemplateStore store(*context);
        // The back's row is derived from the front template's row and saved before the design is
        // opened, since open needs a stored template.
        TemplateRow row = emptyBackRow(store.templateRow(kMain).value(), kMainBack, 96);
        ASSERT_TRUE(store.save(row).ok());
        TemplateDesign back(*context);
        ASSERT_TRUE(back.open(kMainBack).ok());
        // The staff-number field is placed without a static caption; on the previewed back it is
        // looked up as LblData0.
        back.addDataLabel(QStringLiteral("Employee Number"), WithStaticLabel::No, QPoint(40, 40));
        ASSERT_TRUE(back.save().ok());
        // Pairing comes last, after both templates are saved.
        ASSERT_TRUE(TemplateBacks(store.database()).pair(kMain, kMainBack).ok());
    }

    // Previews the card of `staffNumber` and hands back what the preview showed.
    struct Shown {
        bool seen = false;
        std::optional<CardModel> back;
        QRect frontArea;
        QRect backArea;
        QSize size;
    };
    Shown preview(const QString &staffNumber)
    {
        BatchPrintWindow window(*context, BatchWindowMode::Database, kMain);
        window.show();
        const auto &rows = window.model().rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Selects the matching row through column 1. If the number occurred twice the last
            // match would win, and if it is missing nothing is selected.
            if (rows[i].staffNumber == staffNumber)
                window.list()->setCurrentIndex(window.model().index(int(i), 1));
        }
        Shown shown;
        // The handler is registered before the action fires. It copies what the dialog holds and
        // triggers the exit action, and shown.seen afterwards tells whether the dialog appeared at
        // all.
        whenShown<CardPreviewDialog>(
            [&shown](CardPreviewDialog &dialog) {
                shown.back = dialog.back();
                shown.frontArea = dialog.frontArea();
                shown.backArea = dialog.backArea();
                shown.size = dialog.size();
                dialog.exitAction()->trigger();
            },
            &shown.seen);
        // The action is found by its text, mnemonic ampersand included.
        for (QAction *action : window.listMenu()->actions()) {
            if (action->text() == QStringLiteral("&Preview"))
                action->trigger();
        }
        return shown;
    }
};

TEST_F(BackPreviewTest, ACardWithABackShowsBothSidesTheBackFilledFromTheSameCardHolder)
{
    pairDesignedBack();
    const Shown shown = preview(QStringLiteral("1003"));
    ASSERT_TRUE(shown.seen);
    ASSERT_TRUE(shown.back.has_value());
    // LblData0 is the data label added in pairDesignedBack; it must carry the previewed
    // card-holder's staff number.
    const CardText *staffNumber = shown.back->findText(QStringLiteral("LblData0"));
    ASSERT_NE(staffNumber, nullptr);
    EXPECT_EQ(staffNumber->text, "1003");
    // The back lies right of the front, the window holding both.
    EXPECT_GT(shown.backArea.left(), shown.frontArea.right());
    EXPECT_EQ(shown.backArea.top(), shown.frontArea.top());
    // The dialog reaches at least to the back's right edge.
    EXPECT_GE(shown.size.width(), shown.backArea.right() + 1);
    // Nothing was shown to the user as a notice.
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join('\n').toStdString();
}

TEST_F(BackPreviewTest, WithoutABackOnlyTheFrontIsShown)
{
    // The demonstration site's "Main" has a back: take it away.
    ASSERT_TRUE(TemplateBacks(TemplateStore(*context).database()).unpair(kMain).ok());
    const Shown shown = preview(QStringLiteral("1003"));
    ASSERT_TRUE(shown.seen);
    EXPECT_FALSE(shown.back.has_value());
    // With no back, the back area is a null rectangle and the dialog is exactly as wide as the
    // front.
    EXPECT_TRUE(shown.backArea.isNull());
    EXPECT_EQ(shown.size.width(), shown.frontArea.width());
}

TEST_F(BackPreviewTest, AMissingBackIsToldAndTheFrontStillShown)
{
    pairDesignedBack();
    // Deleted by another program, which knows nothing of backs.
    ASSERT_TRUE(connection(ConnectionId::GlobalIDHR).execute(SqlQuery(QStringLiteral("delete from tid where IDNAME = ?"), {kMainBack})).ok());
    const Shown shown = preview(QStringLiteral("1003"));
    ASSERT_TRUE(shown.seen);
    EXPECT_FALSE(shown.back.has_value());
    // Exactly one notice is given, and it names the missing back; the front is still previewed.
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(kMainBack)) << notifier.informed.front().toStdString();
}

} // namespace
