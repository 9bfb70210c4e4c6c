// The main window's proximity-card commands up to the card writer: the
// site code, the card-number assignment and the new card's row.

#include "biometrics/cardwriter/cardassignment.h"
#include "biometrics/cardwriter/proxcommands.h"
#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "support/loggedinsite.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

namespace qorid::cardwriter {
namespace {

using test::LoggedInSite;

// Answers the questions as a script says and remembers what was asked.
class ScriptedQuestions final : public ProxCardQuestions {
public:
    // Counts every call so tests can check whether the site code was asked.
    std::optional<QString> askSiteCode() override
    {
        ++siteCodeQuestions;
        return siteCodeAnswer;
    }
    // Records the list offered; the scripted choice, empty by default, stands for the operator
    // cancelling.
    std::optional<QString> chooseCardNumber(const QStringList &cardNumbers) override
    {
        offered = cardNumbers;
        return choice;
    }

    std::optional<QString> siteCodeAnswer;
    std::optional<QString> choice;
    int siteCodeQuestions = 0;
    QStringList offered;
};

struct CardRow {
    QString name;
    QString pin;
    // -1 is only the default; card() always fills it from IN_OUT.
    int inOut = -1;
    QString staffNumber;
};

class ProxCardTest : public ::testing::Test, protected LoggedInSite {
protected:
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // The controller database, reached through the GlobalProd connection, holds the
    // CONTROLLER_EMP_INFO card table.
    const Database &controller() { return connection(ConnectionId::GlobalProd); }
    // Inserts a card held by another person with PIN 1111, used to occupy numbers or give a staff
    // number existing cards.
    void addCard(const QString &cardNumber, const QString &staffNumber)
    {
        ASSERT_TRUE(
            controller()
                .execute(SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"),
                                  {cardNumber, QStringLiteral("Someone Else"), QStringLiteral("1111"), 0, staffNumber}))
                .ok());
    }
    // Returns nullopt both when the query fails and when no row has that card number.
    std::optional<CardRow> card(const QString &cardNumber)
    {
        auto rows = controller().query(
            SqlQuery(QStringLiteral("select NAME, PIN_NUM, IN_OUT, STAFFNO from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {cardNumber}));
        if (!rows || !rows->next())
            return std::nullopt;
        return CardRow{rows->value(0).toString(), rows->value(1).toString(), rows->value(2).toInt(), rows->value(3).toString()};
    }
    // -1 marks a failed count query, so it can never pass for an expected count.
    int cardCount()
    {
        const auto count = controller().scalar(SqlQuery(QStringLiteral("select count(*) from CONTROLLER_EMP_INFO")));
        return count ? count->toInt() : -1;
    }
    // A failing assignment fails the test here and also yields nullopt, the same value as a
    // cancelled choice.
    std::optional<QString> assign(const QString &staffNumber, const QString &name = QStringLiteral("Ann Lee"))
    {
        const auto result = assignCardNumber(*context, questions, staffNumber, name);
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        return result.ok() ? *result : std::nullopt;
    }

    ScriptedQuestions questions;
};

// 00012345 is taken by staff 999, so counting from the staff number 12345 gives the next free
// number, 00012346; "5827" is the PIN a new card gets when the settings name none.
TEST_F(ProxCardTest, ANewCardTakesTheNextFreeNumberFromTheStaffNumber)
{
    addCard(QStringLiteral("00012345"), QStringLiteral("999"));
    EXPECT_EQ(assign(QStringLiteral("12345")), QStringLiteral("00012346"));
    const auto row = card(QStringLiteral("00012346"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->staffNumber, QStringLiteral("12345"));
    EXPECT_EQ(row->name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(row->pin, QStringLiteral("5827"));
    EXPECT_EQ(row->inOut, 0);
    // The card is now the card-holder's only one and is used as it is.
    EXPECT_EQ(assign(QStringLiteral("12345")), QStringLiteral("00012346"));
    EXPECT_EQ(cardCount(), 2);
    EXPECT_TRUE(questions.offered.isEmpty());
}

// "A12" is not a number, so counting starts at 00000000; the first two numbers are taken, giving
// 00000002.
TEST_F(ProxCardTest, AStaffNumberThatIsNotANumberCountsUpFromEightZeros)
{
    addCard(QStringLiteral("00000000"), QStringLiteral("1"));
    addCard(QStringLiteral("00000001"), QStringLiteral("2"));
    EXPECT_EQ(assign(QStringLiteral("A12")), QStringLiteral("00000002"));
    ASSERT_TRUE(card(QStringLiteral("00000002")).has_value());
    EXPECT_EQ(card(QStringLiteral("00000002"))->staffNumber, QStringLiteral("A12"));
}

TEST_F(ProxCardTest, NumberingStartsAtZeroForAnythingButAnEightDigitWholeNumber)
{
    // Only eight-digit whole numbers are used as the start.
    EXPECT_EQ(numberingStartFor(QStringLiteral("00012345")), 12345);
    EXPECT_EQ(numberingStartFor(QStringLiteral("99999999")), 99999999);
    EXPECT_EQ(numberingStartFor(QStringLiteral("123456789")), 0); // would give a card number of nine digits
    EXPECT_EQ(numberingStartFor(QStringLiteral("-5")), 0);
    EXPECT_EQ(numberingStartFor(QStringLiteral("12 3")), 0);
    EXPECT_EQ(numberingStartFor(QString()), 0);
    // The start 99999999 is taken and no higher number fits in eight digits, so finding a free one
    // fails.
    EXPECT_FALSE(firstFreeCardNumber(99999999, {QStringLiteral("99999999")}).ok());
}

// Staff 888 already holds two cards, so the operator is offered both; choosing one returns it,
// cancelling returns nullopt, and neither creates a card.
TEST_F(ProxCardTest, SeveralCardsAreOfferedAndTheChoiceOrCancelDecides)
{
    addCard(QStringLiteral("00000888"), QStringLiteral("888"));
    addCard(QStringLiteral("00100888"), QStringLiteral("888"));
    questions.choice = QStringLiteral("00100888");
    EXPECT_EQ(assign(QStringLiteral("888")), QStringLiteral("00100888"));
    EXPECT_EQ(questions.offered.size(), 2);
    EXPECT_TRUE(questions.offered.contains(QStringLiteral("00000888")));
    questions.choice.reset();
    EXPECT_EQ(assign(QStringLiteral("888")), std::nullopt);
    EXPECT_EQ(cardCount(), 2);
}

TEST_F(ProxCardTest, TheNewCardPinComesFromTheSettings)
{
    // The PIN is read from the site settings file.
    ASSERT_TRUE(site.settings().globalFile(kSiteSettingsFile).writeString(kSiteSettingsSection, kNewCardPinKey, QStringLiteral("0420")).ok());
    EXPECT_EQ(assign(QStringLiteral("55")), QStringLiteral("00000055"));
    EXPECT_EQ(card(QStringLiteral("00000055"))->pin, QStringLiteral("0420"));

    // A two-character PIN makes the assignment fail, and no row is written for 00000056.
    ASSERT_TRUE(site.settings().globalFile(kSiteSettingsFile).writeString(kSiteSettingsSection, kNewCardPinKey, QStringLiteral("12")).ok());
    EXPECT_FALSE(assignCardNumber(*context, questions, QStringLiteral("56"), QStringLiteral("Bo")).ok());
    EXPECT_FALSE(card(QStringLiteral("00000056")).has_value());
}

// "12" is not four characters long: it is neither returned nor saved, and the result is still ok;
// no answer at all behaves the same way.
TEST_F(ProxCardTest, TheSiteCodeIsAskedWhenMissingAndKeptOnlyWhenFourCharactersLong)
{
    questions.siteCodeAnswer = QStringLiteral("12");
    auto code = settleSiteCode(site.settings(), questions);
    ASSERT_TRUE(code.ok());
    EXPECT_FALSE(code->has_value());
    EXPECT_TRUE(siteCode(site.settings()).isEmpty());

    questions.siteCodeAnswer.reset();
    EXPECT_FALSE(settleSiteCode(site.settings(), questions)->has_value());

    questions.siteCodeAnswer = QStringLiteral("0001");
    code = settleSiteCode(site.settings(), questions);
    EXPECT_EQ(**code, QStringLiteral("0001"));
    EXPECT_EQ(siteCode(site.settings()), QStringLiteral("0001"));
    // Each of the three calls asked, because nothing had been saved yet.
    EXPECT_EQ(questions.siteCodeQuestions, 3);

    // Once set, it is not asked again.
    EXPECT_EQ(**settleSiteCode(site.settings(), questions), QStringLiteral("0001"));
    EXPECT_EQ(questions.siteCodeQuestions, 3);
}

// The site code is asked and saved, card 00012346 is created as in the first test, and the
// operator is told to place the card before the writer opens.
TEST_F(ProxCardTest, ProxCardHandsTheWriterTheSiteCodeAndTheAssignedCard)
{
    questions.siteCodeAnswer = QStringLiteral("0001");
    addCard(QStringLiteral("00012345"), QStringLiteral("999"));
    const auto request = prepareProxCard(*context, questions, QStringLiteral("12345"), QStringLiteral("Ann Lee"));
    ASSERT_TRUE(request.ok()) << request.error().toStdString();
    ASSERT_TRUE(request->has_value());
    EXPECT_EQ((*request)->cardValue, QStringLiteral("00012346"));
    EXPECT_EQ((*request)->siteCode, QStringLiteral("0001"));
    EXPECT_EQ(notifier.informed, QStringList{kPlaceCardOnWriter});
    // What the writer then sends for it.
    EXPECT_EQ(*standardWriteCommand(*(*request)->siteCode, (*request)->cardValue), QByteArray("BD0005F6113ABSY"));
}

// A three-character site code stops the command before a card is assigned, so no card is created
// and no message is shown.
TEST_F(ProxCardTest, ProxCardEndsWithoutTheWriterWhenTheSiteCodeOrTheChoiceIsMissing)
{
    questions.siteCodeAnswer = QStringLiteral("123");
    auto request = prepareProxCard(*context, questions, QStringLiteral("12345"), QStringLiteral("Ann Lee"));
    ASSERT_TRUE(request.ok());
    EXPECT_FALSE(request->has_value());
    EXPECT_TRUE(notifier.informed.isEmpty());
    EXPECT_EQ(cardCount(), 0);

    // Two cards for 12345 and a cancelled choice also end without a request.
    questions.siteCodeAnswer = QStringLiteral("0001");
    addCard(QStringLiteral("00000001"), QStringLiteral("12345"));
    addCard(QStringLiteral("00000002"), QStringLiteral("12345"));
    request = prepareProxCard(*context, questions, QStringLiteral("12345"), QStringLiteral("Ann Lee"));
    ASSERT_TRUE(request.ok());
    EXPECT_FALSE(request->has_value());
}

// The card of "ab7" is found for "AB7"; a staff number without a card is written as it stands,
// with no site code, and nothing is created.
TEST_F(ProxCardTest, WriteProximityCardFindsTheCardWhateverTheCaseOfTheStaffNumber)
{
    addCard(QStringLiteral("00000077"), QStringLiteral("ab7"));
    EXPECT_EQ(writeProximityCard(*context, QStringLiteral("AB7")).cardValue, QStringLiteral("00000077"));
    EXPECT_EQ(writeProximityCard(*context, QStringLiteral("X9")).cardValue, QStringLiteral("X9"));
    EXPECT_FALSE(writeProximityCard(*context, QStringLiteral("X9")).siteCode.has_value());
    // Each of the three calls tells the operator to place the card, including the one with no
    // card.
    EXPECT_EQ(notifier.informed, (QStringList{kPlaceCardOnWriter, kPlaceCardOnWriter, kPlaceCardOnWriter}));
    EXPECT_EQ(cardCount(), 1);
}

} // namespace
} // namespace qorid::cardwriter
