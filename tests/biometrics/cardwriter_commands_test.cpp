// The writer's commands, their number conversions, the decoding of a card
// read back, and where the writer's port and settings come from.

#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qorid::cardwriter {
namespace {

// Checks the pure conversions behind the card writer: building standard and Wiegand write commands
// from typed text, vetting a typed site code, decoding the hex number a card returns, and the
// settings for the timeout, last port and new-card PIN. Each write command here is "BD", ten
// uppercase hex digits and "BSY", and a refused input returns an error instead of a command. The
// tables pair inputs with the exact bytes expected, so the hex in them can be checked by hand from
// the decimal values. CardWriterSettings points Settings at a temporary folder, so no real site's
// files are touched.
struct StandardCase {
    const char *site;
    const char *employeeNumber;
    const char *command; // nullptr: refused
};

TEST(CardWriterCommands, StandardWriteConvertsSiteAndCardNumberToTenHexDigits)
{
    // The site text and the last eight characters of the number are joined as decimal: "1" and
    // "00001234" make 100001234, which is 0x5F5E5D2, padded to 0005F5E5D2; "9999" and "99999999"
    // make 999999999999, 0xE8D4A50FFF; "10996" with eight zeros makes 1099600000000, past the
    // 1099511627775 that ten hex digits hold.
    const StandardCase cases[] = {
        {"1", "1234", "BD0005F5E5D2BSY"},
        {"1", "00001234", "BD0005F5E5D2BSY"},
        {"0001", "1234", "BD0005F5E5D2BSY"},    // leading zeros of a four-character code change nothing
        {"1", "9900001234", "BD0005F5E5D2BSY"}, // only the last eight characters count
        {"", "1234", "BD00000004D2BSY"},
        {"9999", "99999999", "BDE8D4A50FFFBSY"}, // the largest four-character site code still fits
        {"10996", "00000000", nullptr},          // needs eleven digits: the writer has room for ten
        {"A1", "1234", nullptr},
        {"-1", "1234", nullptr},
        {"1", "A12", nullptr}, // a staff number that is not a card number
    };
    for (const StandardCase &c : cases) {
        const auto command = standardWriteCommand(QString::fromUtf8(c.site), QString::fromUtf8(c.employeeNumber));
        // Names the failing pair, since the loop gives no other way to tell cases apart.
        SCOPED_TRACE(std::string(c.site) + " / " + c.employeeNumber);
        if (c.command) {
            ASSERT_TRUE(command.ok()) << command.error().toStdString();
            EXPECT_EQ(*command, QByteArray(c.command));
        } else {
            // Refused cases check only that an error came back, not its text.
            EXPECT_FALSE(command.ok());
        }
    }
}

TEST(CardWriterCommands, NonNumericSiteCodeGivesTheConversionError)
{
    // The error quotes the joined text "0AB00001234": a zero before the site and the number padded
    // to eight characters.
    const auto command = standardWriteCommand(QStringLiteral("AB"), QStringLiteral("1234"));
    ASSERT_FALSE(command.ok());
    EXPECT_EQ(command.error(), notAWholeNumberText(QStringLiteral("0AB00001234")));
}

struct WiegandCase {
    const char *site;
    const char *identifier;
    const char *command;    // nullptr: refused
    const QString *message; // the refusal's text, when it is a range message
};

TEST(CardWriterCommands, WiegandWriteChecksRangesBeforeAnythingIsSent)
{
    // The site code takes the top byte and the identifier the low 16 bits: site 1 and 1234 give
    // 0x010000 + 0x4D2 = 0x0104D2, and 255 with 65535 fills all 24 bits.
    const WiegandCase cases[] = {
        {"1", "1234", "BD00000104D2BSY", nullptr},
        {"0", "0", "BD0000000000BSY", nullptr},
        {"255", "65535", "BD0000FFFFFFBSY", nullptr},
        {"256", "1234", nullptr, &kSiteCodeOutOfRange},
        {"-1", "1234", nullptr, &kSiteCodeOutOfRange},
        {"256", "65536", nullptr, &kSiteCodeOutOfRange}, // the site code is checked first
        {"1", "65536", nullptr, &kIdNumberOutOfRange},
        {"1", "-5", nullptr, &kIdNumberOutOfRange},
        {"x", "1234", nullptr, nullptr},
        {"1", "12a", nullptr, nullptr},
    };
    for (const WiegandCase &c : cases) {
        SCOPED_TRACE(std::string(c.site) + " / " + c.identifier);
        const auto command = wiegandWriteCommand(QString::fromUtf8(c.site), QString::fromUtf8(c.identifier));
        if (c.command) {
            ASSERT_TRUE(command.ok()) << command.error().toStdString();
            EXPECT_EQ(*command, QByteArray(c.command));
        } else {
            ASSERT_FALSE(command.ok());
            // Range refusals carry their exact message; a text that is not a number carries the
            // integer conversion error instead.
            if (c.message)
                EXPECT_EQ(command.error(), *c.message);
            else
                EXPECT_TRUE(command.error().contains(QStringLiteral("is not a valid integer value")));
        }
    }
}

// The site-code prompt says why it asks again.
TEST(CardWriterCommands, ATypedSiteCodeNeedsFourDigitsBelow256)
{
    // A code is taken only as exactly four digits with a value up to 255: "0255" passes, "0256"
    // and "1230" get the range text, and shorter, longer, signed, lettered or empty text gets the
    // four-digit message.
    const struct {
        const char *typed;
        const QString *problem; // nullptr: taken
    } cases[] = {
        {"0012", nullptr},
        {"0255", nullptr},
        {"12", &kSiteCodeFourDigitsMessage},
        {"012", &kSiteCodeFourDigitsMessage},
        {"00012", &kSiteCodeFourDigitsMessage},
        {"ab12", &kSiteCodeFourDigitsMessage},
        {"-012", &kSiteCodeFourDigitsMessage},
        {"", &kSiteCodeFourDigitsMessage},
        {"0256", &kSiteCodeRangeText},
        {"1230", &kSiteCodeRangeText},
    };
    for (const auto &c : cases) {
        const auto problem = typedSiteCodeProblem(QString::fromLatin1(c.typed));
        if (c.problem)
            EXPECT_EQ(problem.value_or(QStringLiteral("<taken>")), *c.problem) << c.typed;
        else
            EXPECT_FALSE(problem.has_value()) << c.typed;
    }
}

TEST(CardWriterCommands, DecodesACardReadBack)
{
    // Letter case and the trailing CR LF do not matter: 0x5F5E5D2 is 100001234, its last eight
    // digits make the employee number, and its low 16 bits 0xE5D2 and the byte 0xF5 above them
    // give Wiegand number 58834 and site 245.
    const auto reading = decodeCardAnswer(QStringLiteral("0005f5e5D2\r\n"));
    ASSERT_TRUE(reading.ok()) << reading.error().toStdString();
    EXPECT_EQ(reading->value, 100001234u);
    EXPECT_EQ(reading->employeeNumber, QStringLiteral("00001234"));
    EXPECT_EQ(reading->wiegandIdentifier, 0xE5D2);
    EXPECT_EQ(reading->wiegandSiteCode, 0xF5);
    EXPECT_EQ(
        cardReadingLogLines(*reading),
        (QStringList{QStringLiteral("100001234"), QStringLiteral("Wiegand Employee Number : 58834"), QStringLiteral("Wiegand Site code : 245")}));

    // A Wiegand card: short numbers are padded to eight digits.
    const auto wiegand = decodeCardAnswer(QStringLiteral("00000104D2"));
    ASSERT_TRUE(wiegand.ok());
    // 0x104D2 is 66770, padded to eight digits as 00066770, while the Wiegand fields read back
    // site 1 and identifier 1234.
    EXPECT_EQ(wiegand->employeeNumber, QStringLiteral("00066770"));
    EXPECT_EQ(wiegand->wiegandIdentifier, 1234);
    EXPECT_EQ(wiegand->wiegandSiteCode, 1);
}

TEST(CardWriterCommands, AnAnswerThatIsNotHexadecimalIsRefusedWithAClearMessage)
{
    // Words, an empty line, a 0x prefix, a sign, a space and twenty digits, more than the writer's
    // ten, are all refused with the same wording.
    for (const char *answer : {"NO CARD\r\n", "\r\n", "0x1234", "-12", "12 34", "00112233445566778899"}) {
        const auto reading = decodeCardAnswer(QString::fromLatin1(answer));
        ASSERT_FALSE(reading.ok()) << answer;
        EXPECT_TRUE(reading.error().contains(QStringLiteral("is not a card number"))) << reading.error().toStdString();
    }
}

class CardWriterSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The site's shared files in the folder too, not in the working directory.
        ASSERT_TRUE(settings().qoridIni().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), dir.path()).ok());
    }
    // Rebuilt on every call over the same folder, so a value written through one Settings is read
    // back by the next.
    Settings settings() const { return Settings(dir.path()); }
    QTemporaryDir dir;
};

TEST_F(CardWriterSettings, DefaultsAndStoredValues)
{
    // With nothing stored: 5000 ms and the default port.
    EXPECT_EQ(answerTimeoutMs(settings()), 5000);
    EXPECT_EQ(lastUsedPort(settings()), kDefaultPort);
    // A negative period is ignored and the default comes back.
    ASSERT_TRUE(settings().qoridIni().writeString(kTimeoutSection, kPeriodKey, QStringLiteral("-3")).ok());
    EXPECT_EQ(answerTimeoutMs(settings()), 5000);
    ASSERT_TRUE(settings().qoridIni().writeInteger(QStringLiteral("TIMEOUT"), QStringLiteral("period"), 2000).ok());
    EXPECT_EQ(answerTimeoutMs(settings()), 2000);
    // The last used port is stored under PORT/LASTUSED in the qorid ini.
    ASSERT_TRUE(setLastUsedPort(settings(), QStringLiteral("/dev/ttyUSB1")).ok());
    EXPECT_EQ(settings().qoridIni().readString(QStringLiteral("PORT"), QStringLiteral("LASTUSED")), QStringLiteral("/dev/ttyUSB1"));
}

TEST_F(CardWriterSettings, TheNewCardPinIsASettingWithTheDeliveredDefault)
{
    // Unset, the PIN is 5827; a stored "0420" keeps its leading zero, and a stored "42" makes the
    // read fail.
    ASSERT_TRUE(newCardPin(settings()).ok());
    EXPECT_EQ(*newCardPin(settings()), QStringLiteral("5827"));
    const IniFile global = settings().globalFile(kSiteSettingsFile);
    ASSERT_TRUE(global.writeString(kSiteSettingsSection, kNewCardPinKey, QStringLiteral("0420")).ok());
    EXPECT_EQ(*newCardPin(settings()), QStringLiteral("0420"));
    ASSERT_TRUE(global.writeString(kSiteSettingsSection, kNewCardPinKey, QStringLiteral("42")).ok());
    EXPECT_FALSE(newCardPin(settings()).ok());
}

TEST_F(CardWriterSettings, PortsAreListedInNaturalOrderAndTheLastUsedOneIsKept)
{
    // Files with device-like names in the folder, for serialPortCandidates to list.
    for (const char *name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttyAMA0", "tty1"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList candidates = serialPortCandidates(dir.path());
    const QString base = dir.path() + QLatin1Char('/');
    // ttyS, ttyUSB and ttyACM names are listed while ttyAMA0 and tty1 are not, and numbers sort
    // naturally, so ttyS2 comes before ttyS10.
    EXPECT_EQ(candidates, (QStringList{base + "ttyS2", base + "ttyS10", base + "ttyUSB0", base + "ttyACM1"}));

    const auto allButS10 = [&](const QString &port) { return port != base + "ttyS10"; };
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-writer");
    // The predicate drops ttyS10, and the by-id path is added at the end.
    const QStringList ports = writerPorts(byId, candidates, allButS10);
    EXPECT_EQ(ports, (QStringList{base + "ttyS2", base + "ttyUSB0", base + "ttyACM1", byId}));
    // A last-used port that is in the list wins; one that is not, such as com1, gives the first
    // port.
    EXPECT_EQ(preferredPort(ports, byId), byId);
    EXPECT_EQ(preferredPort(ports, QStringLiteral("com1")), base + "ttyS2");

    const auto none = [](const QString &) { return false; };
    // When no port passes the predicate, the list holds only the default port.
    EXPECT_EQ(writerPorts(byId, candidates, none), QStringList{kDefaultPort});
}

} // namespace
} // namespace qorid::cardwriter
