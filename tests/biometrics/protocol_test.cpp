// Requests, reply lines and template framing, without a unit.

#include "biometrics/fpunit/unitlink.h"
#include "biometrics/fpunit/unitprotocol.h"

#include <gtest/gtest.h>

namespace qorid::fpunit {
namespace {

// splitReplyLine trims surrounding blanks and the carriage return, removes at most one leading '('
// and one trailing ')', then cuts at every comma and keeps empty fields. A missing bracket on
// either side is accepted. Neither an empty line nor "()" gives an empty list: each gives one
// empty field.
TEST(splitReplyLine, CutsAtEveryCommaAfterTrimmingBlanksAndBrackets)
{
    // Each case pairs a raw reply line with the exact list of fields it must split into.
    const struct {
        QString line;
        QStringList fields;
    } cases[] = {
        {QStringLiteral("(cmd,ygadd,ok)"), {"cmd", "ygadd", "ok"}},
        {QStringLiteral("  (ygdata,0042,DMITRI,4242,01)\r"), {"ygdata", "0042", "DMITRI", "4242", "01"}},
        {QStringLiteral("(a,,b,)"), {"a", "", "b", ""}},           // empty fields count
        {QStringLiteral("software,V2.08"), {"software", "V2.08"}}, // no brackets to remove
        {QStringLiteral("((x))"), {"(x)"}},                        // only one of each is removed
        {QStringLiteral("(cmd,syslan"), {"cmd", "syslan"}},        // a missing closing bracket
        {QString(), {""}},
        {QStringLiteral("()"), {""}},
    };
    // The input line is streamed into the failure text, so a failing case names the line it came
    // from.
    for (const auto &c : cases)
        EXPECT_EQ(splitReplyLine(c.line), c.fields) << c.line.toStdString();
}

// There are two entry points for information replies. splitReplyFromFirstBracket drops the leading
// line break before splitting. splitReplyLine, given the whole reply, still trims the trailing CR
// LF, so field 4 is "0" and not "0\r\n".
TEST(splitReplyLine, InformationRepliesAreSplitWhole)
{
    // getlockdelay and software: anything before the first bracket is cut away.
    EXPECT_EQ(splitReplyFromFirstBracket(QStringLiteral("\r\n(cmd,getlockdelay,ok,3)\r\n")), (QStringList{"cmd", "getlockdelay", "ok", "3"}));
    // syslan and sysinfo: the whole text is one line.
    EXPECT_EQ(splitReplyLine(QStringLiteral("(sysinfo,SIM0001,4630,1,0)\r\n")).value(4), QStringLiteral("0"));
}

// parseStaffList takes the count from the "(cmd,ygdata,ok,N)" line and makes one person per
// "(ygdata,...)" record. It ignores the closing ygdataend line. Access "01" allows, "00" bars, and
// a record with nothing after its ID still counts as a person.
TEST(StaffList, CountLineAndOneRecordPerPerson)
{
    // The three records have access "01", access "00" and no access field at all.
    const UnitStaffList list = parseStaffList(QStringLiteral("(cmd,ygdata,ok,3)\r\n(ygdata,0042,D,1,01)\r\n"
                                                             "(ygdata,0003,C,2,00)\r\n(ygdata,0007)\r\n(cmd,ygdataend,ok)\r\n"));
    // count is optional and is only set because the count line is present.
    ASSERT_TRUE(list.count.has_value());
    EXPECT_EQ(*list.count, 3);
    ASSERT_EQ(list.people.size(), 3u);
    EXPECT_EQ(list.people[0].unitId, QStringLiteral("0042"));
    EXPECT_TRUE(list.people[0].accessAllowed);
    EXPECT_FALSE(list.people[1].accessAllowed);
    EXPECT_FALSE(list.people[2].accessAllowed); // no access field: barred
}

// Each builder must give the exact request bytes plus the two markers a reply is matched against.
// Names are cut to ten characters. An empty PIN leaves an empty field, and AccessAllowed gives 1
// while TimeRecordingOnly gives 0. setDate, setTime and setIpAddress write "( ID" with a blank.
// The date uses a two-digit year. setIpAddress has no markers. Replies that carry data after the
// marker (gettemplet, getlockdelay, software, syslan, sysinfo) are matched by an open prefix.
TEST(Requests, EveryCommandIsSentExactlyWithItsMarkers)
{
    const struct {
        UnitCommand command;
        QByteArray request;
        QByteArray success;
        QByteArray error;
    } cases[] = {
        {request::readStaffList(), "(ID,ygdata)", "(cmd,ygdataend,ok)", "(cmd,ygdataend,err)"},
        {request::addEmployee("0042", "Alexandrina Maria", "8461", UnitAccess::AccessAllowed), "(ID,ygadd,0042,Alexandrin,8461,1,0)",
         "(cmd,ygadd,ok)", "(cmd,ygadd,err)"},
        {request::addEmployee("0007", "Bo", "", UnitAccess::TimeRecordingOnly), "(ID,ygadd,0007,Bo,,0,0)", "(cmd,ygadd,ok)", "(cmd,ygadd,err)"},
        {request::deleteEmployee("0042"), "(ID,ygdel,0042,)", "(cmd,ygdel,ok)", "(cmd,ygdel,err)"},
        {request::deleteAllEmployees(), "(ID,ygdelall)", "(cmd,ygdelall,ok)", "(cmd,ygdelall,err)"},
        {request::getTemplate("0042", 1), "(ID,gettemplet,0042,1)", "(cmd,gettemplet,", "(cmd,gettemplet,err"},
        {request::announceTemplate("0042", 0), "(ID,sendtemplet,0042,0)", "(cmd,sendtemplet,ready)", "(cmd,sendtemplet,err)"},
        {request::templateBytes(QByteArray("\xC0\x00\x01", 3)), QByteArray("\xC0\x00\x01", 3), "(cmd,sendtemplet,ok)", "(cmd,sendtemplet,err)"},
        {request::deleteAllTransactions(), "(ID,kqdelall)", "(cmd,kqdelall,ok)", "(cmd,kqdelall,err)"},
        {request::realTimeModeOn(), "(ID,anviz,B)", "(cmd,anviz,ok)", "(cmd,anviz,err)"},
        {request::setDate(QDate(2026, 3, 5)), "( ID,setdate,26,03,05)", "(cmd,setdate,ok)", "(cmd,setdate,err)"},
        {request::setTime(QTime(9, 4, 7)), "( ID,settime,09,04,07)", "(cmd,settime,ok)", "(cmd,settime,err)"},
        {request::setIpAddress("192.168.0.219"), "( ID,setlanip,192,168,0,219)", "", ""},
        {request::setGateway("192.168.0.1"), "(ID,setlangw,192,168,0,1)", "(cmd,setlangw,ok)", "(cmd,setlangw,err)"},
        {request::setSubnetMask("255.255.255.0"), "(ID,setlanmask,255,255,255,0)", "(cmd,setlanmask,ok)", "(cmd,setlanmask,err)"},
        {request::setMacAddress("00.0B.3C.12.34.56"), "(ID,setlanmac,00,0B,3C,12,34,56)", "(cmd,setlanmac,ok)", "(cmd,setlanmac,err)"},
        {request::sleepOff(), "(ID,setsleepclock,0)", "(cmd,setsleepclock,ok)", "(cmd,setsleepclock,err)"},
        {request::setPassword(42), "(ID,setpassword,42)", "(cmd,setpassword,ok)", "(cmd,setpassword,err)"},
        {request::setMatchQuality(2), "(ID,setomjd,2)", "(cmd,setomjd,ok)", "(cmd,setomjd,err)"},
        {request::setLockDelay(10), "(ID,setlockdelay,10)", "(cmd,setlockdelay,ok)", "(cmd,setlockdelay,err)"},
        {request::getLockDelay(), "(ID,getlockdelay)", "(cmd,getlockdelay,ok", "(cmd,getlockdelay,err)"},
        {request::getFirmwareVersion(), "(ID,software)", "(software", "(cmd,software,err)"},
        {request::getNetworkInfo(), "(ID,syslan)", "(cmd,syslan", "(cmd,syslan,err)"},
        {request::getSystemInfo(), "(ID,sysinfo)", "(sysinfo", "(cmd,sysinfo,err)"},
    };
    // All three parts are checked for every command; the request bytes name the failing case.
    for (const auto &c : cases) {
        EXPECT_EQ(c.command.request, c.request);
        EXPECT_EQ(c.command.successMarker, c.success) << c.request.toStdString();
        EXPECT_EQ(c.command.errorMarker, c.error) << c.request.toStdString();
    }
}

// A protocol character in a text field must never end the request or start another. In names, PINs
// and staff IDs, commas and brackets become blanks, so the PIN "1,2" becomes "1 2". In a MAC
// address, brackets are dropped while dots still become commas, so "00.11)(ID,ygdelall" ends up as
// the fields "00", "11ID" and "ygdelall".
TEST(Requests, ProtocolCharactersInTextFieldsCannotChangeTheCommand)
{
    // A forename that tries to close the request and start another one.
    EXPECT_EQ(request::addEmployee("0042", "a,1)(ID,yg", "1,2", UnitAccess::AccessAllowed).request, QByteArray("(ID,ygadd,0042,a 1  ID yg,1 2,1,0)"));
    EXPECT_EQ(request::deleteEmployee("00)2").request, QByteArray("(ID,ygdel,00 2,)"));
    EXPECT_EQ(request::setMacAddress("00.11)(ID,ygdelall").request, QByteArray("(ID,setlanmac,00,11ID,ygdelall)"));
}

// extractTemplate gets two forms of the same reply: the text, with NULs removed, and the raw
// bytes. If the text begins exactly with the lower-case start line and more follows, it returns
// the raw bytes from the first C0 on, including any later C0. In every other case it returns
// nullopt.
TEST(TemplateFraming, TakesTheBytesFromTheFirstC0WhenTheFirstLineIsTheStartLine)
{
    const QByteArray templateBytes("\xC0\x01\x00\x02\xC0\x00", 6);
    // The length is given explicitly because the literal starts with a NUL. The 25 bytes are one
    // NUL, the 22-character start line and CR LF.
    const QByteArray raw = QByteArray("\0(cmd,gettemplet,start)\r\n", 25) + templateBytes;
    QByteArray text = raw;
    // The text form is the raw reply with every NUL removed, so it begins with the start line
    // itself.
    text.replace('\0', QByteArray());
    const struct {
        const char *name;
        QByteArray text;
        QByteArray raw;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"start line", text, raw, templateBytes},
        {"start line is all there is", "(cmd,gettemplet,start)", "(cmd,gettemplet,start)", std::nullopt},
        {"other first line", "(cmd,gettemplet,begin)\r\n", "(cmd,gettemplet,begin)\r\n" + templateBytes, std::nullopt},
        {"start line not first", "\r\n(cmd,gettemplet,start)", "\r\n(cmd,gettemplet,start)" + templateBytes, std::nullopt},
        {"start line in other case", "(CMD,GETTEMPLET,START)", "(CMD,GETTEMPLET,START)" + templateBytes, std::nullopt},
        {"start line cut by a line break", "(cmd,gettemplet,sta\r\nrt)", "(cmd,gettemplet,sta\r\nrt)" + templateBytes, std::nullopt},
    };
    // The case name goes into the failure text, because the byte arrays print poorly.
    for (const auto &c : cases)
        EXPECT_EQ(extractTemplate(c.text, c.raw), c.expected) << c.name;
}

// statusText gives fixed words for each status. The suffix texts start with a blank and a
// two-digit code.
TEST(Texts, StatusAndSocketProblemTexts)
{
    EXPECT_EQ(statusText(UnitStatus::Successful), QStringLiteral("Successful"));
    EXPECT_EQ(statusText(UnitStatus::Error), QStringLiteral("Error"));
    EXPECT_EQ(statusText(UnitStatus::TimeOutError), QStringLiteral("Time out Error"));
    EXPECT_EQ(suffix::sendingFingerprint("0042"), QStringLiteral(" 03 - Error sending finger print for employee 0042"));

    // socketProblemMessage groups errors by type. Refused, time-out and network errors read as a
    // network problem; host-not-found and access errors read as a generic error. A remote close
    // gives no message at all.
    const QString unit = QStringLiteral("10.0.0.5");
    const struct {
        QAbstractSocket::SocketError error;
        std::optional<QString> message;
    } cases[] = {
        {QAbstractSocket::ConnectionRefusedError, "network problem for unit 10.0.0.5"},
        {QAbstractSocket::SocketTimeoutError, "network problem for unit 10.0.0.5"},
        {QAbstractSocket::NetworkError, "network problem for unit 10.0.0.5"},
        {QAbstractSocket::HostNotFoundError, "Error for unit 10.0.0.5"},
        {QAbstractSocket::SocketAccessError, "Error for unit 10.0.0.5"},
        {QAbstractSocket::RemoteHostClosedError, std::nullopt},
    };
    // The socket error is printed as its number so a failing case can be found.
    for (const auto &c : cases)
        EXPECT_EQ(socketProblemMessage(c.error, unit), c.message) << int(c.error);
}

} // namespace
} // namespace qorid::fpunit
