// One card number per card-holder: the card face's "CARD NUMBER" caption,
// the stripe data of the print path and the card writer's number agree,
// also for a card-holder who holds two cards.

#include "printing/cardprintcommand.h"
#include "recordingprintdevice.h"

#include "biometrics/cardwriter/cardlookup.h"
#include "design/composersupport.h"
#include "frame/cardnumbers.h"

#include <gtest/gtest.h>

#include <string>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test runs once for each backend that availableBackends() returns, and the fixture's site is
// built from that parameter, so the same card-holder rows are checked against each backend.
class CardNumberTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
        // The card face needs a label whose caption is the card number field; onTheCardFace later
        // finds that label by the name LblData91 and reads the number it shows.
        ASSERT_TRUE(site.addElement(9101, QStringLiteral("LblData91"), QStringLiteral("[Card Number]"), 10, 60).ok());
    }
    void addCard(const QString &staffNo, const QString &cardNumber)
    {
        // EMP_NUM takes the card number and STAFFNO the staff number, so one staff number can own
        // several rows. Because ASSERT_TRUE sits in a void helper, a failed insert ends only this
        // call, not the test.
        ASSERT_TRUE(
            site.controller()
                .execute(SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"),
                                  {cardNumber, QStringLiteral("Two Cards"), QStringLiteral("5827"), 0, staffNo}))
                .ok());
    }
    QString onTheCardFace(const QString &staffNo)
    {
        const CardModel card = site.printCanvas(staffNo);
        const CardText *label = card.findText(QStringLiteral("LblData91"));
        // A missing label yields a caption that no expected number can equal, so the comparison
        // fails instead of dereferencing null.
        return label ? label->text : QStringLiteral("(no label)");
    }
    // The stripe line the main window's print command prints, after Yes to
    // encoding.
    QString onTheStripe(const QString &staffNo)
    {
        RecordingPrintDevice page;
        // Setting the answer first makes the encoding question come back Yes; without it no stripe
        // line is printed and the helper falls through to "(no stripe)".
        site.notifier().answer = true;
        CardComposer composer(site.context(), site.issues);
        const MainPrintOutcome outcome = printCurrentCard(site.context(), composer, page, site.mainTemplate(), site.recordOf(staffNo));
        // On failure the error text is returned in place of a number, so the failed comparison
        // shows why printing stopped.
        if (!outcome.printed)
            return outcome.printed.error();
        for (const RecordedText &text : page.texts()) {
            if (text.text.startsWith(QStringLiteral("~2,")))
                return text.text.mid(19).chopped(1); // "~2,BPI75,MPC5,COEH," + data + "?"
        }
        return QStringLiteral("(no stripe)");
    }

    ComposerSite site{GetParam()};
};

TEST_P(CardNumberTest, TheCardFaceTheStripeAndTheWriterGiveTheSameNumber)
{
    const struct {
        const char *staffNo;
        const char *storedAs; // the staff number as the controller table has it
        std::vector<const char *> cards;
        const char *expected;
    } cases[] = {
        {"1234", "1234", {"00000300", "00000100", "00000200"}, "00000100"},
        {"ab12", "AB12", {"00000700", "00000500"}, "00000500"},
        {"5678", "9999", {"00000900"}, "5678"}, // no card of its own
    };
    // All cases share one site, so each uses its own staff number. The expected number is the
    // smallest of a holder's cards, not the first inserted; ab12 must find rows stored as AB12;
    // 5678, whose only row sits under 9999, falls back to its own staff number.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.staffNo);
        const QString staffNo = QString::fromLatin1(c.staffNo);
        ASSERT_TRUE(site.addCardHolder(staffNo, QStringLiteral("Two"), QStringLiteral("Cards")).ok());
        for (const char *card : c.cards)
            addCard(QString::fromLatin1(c.storedAs), QString::fromLatin1(card));
        const std::string expected = c.expected;

        EXPECT_EQ(onTheCardFace(staffNo).toStdString(), expected);
        EXPECT_EQ(onTheStripe(staffNo).toStdString(), expected);
        // Six readers must agree: the face, the stripe, controllerCardData, the writer's employee
        // number, its proximity number and cardNumberOf.
        EXPECT_EQ(controllerCardData(site.context(), staffNo).toStdString(), expected);
        const auto written = cardwriter::employeeNumberOf(site.controller(), staffNo);
        // ASSERT here stops the whole test, so the dereference on the next line never runs on an
        // error result.
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        EXPECT_EQ(written->toStdString(), expected);
        EXPECT_EQ(cardwriter::proximityCardNumber(site.controller(), staffNo).toStdString(), expected);
        EXPECT_EQ(cardNumberOf(site.controller(), staffNo).toStdString(), expected);
    }
}

// Generated test names come from backendName, so a failure names the backend it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, CardNumberTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
