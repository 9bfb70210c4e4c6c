#pragma once
// The fingerprint units' bracketed text protocol: the requests the program
// sends, the markers that end each exchange, how reply lines split into
// fields, where a template starts in a reply, and the texts the operator sees
// when a command fails.
//
// Requests are ASCII: "(" + comma-separated fields + ")", the first field
// always ID. Nothing is appended (no CR, LF or terminating zero).

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace qorid::fpunit {

// Units listen on this port only; the per-unit port column is not used to connect.
inline constexpr quint16 kUnitPort = 5010;

// The outcome of one exchange. The first three are the texts the operator
// sees; Cancelled ends a wait the operator broke off.
enum class UnitStatus {
    Successful,
    Error,
    TimeOutError,
    Cancelled
};

// "Successful", "Error", "Time out Error" or "Cancelled".
QString statusText(UnitStatus status);

// One request with the markers that end its exchange. An empty success
// marker means the reply is not awaited; an empty marker never matches.
struct UnitCommand {
    QByteArray request;
    QByteArray successMarker;
    QByteArray errorMarker;
};

// What a person may do on a unit: access flag 1 or 0 of the add command.
enum class UnitAccess {
    TimeRecordingOnly,
    AccessAllowed
};

// Builders for every request a unit understands. Unit IDs are the
// four-character texts kept in the database (leading zeros kept); finger is 0 or 1.
// Characters that delimit the protocol ("(", ")", ",", CR, LF, NUL) inside a
// text field are sent as spaces, so a name can never change the command.
namespace request {

UnitCommand readStaffList();                                                                                    // ygdata
UnitCommand addEmployee(const QString &unitId, const QString &forename, const QString &pin, UnitAccess access); // ygadd
UnitCommand deleteEmployee(const QString &unitId);                                                              // ygdel
UnitCommand deleteAllEmployees();                                                                               // ygdelall
UnitCommand getTemplate(const QString &unitId, int finger);                                                     // gettemplet
UnitCommand announceTemplate(const QString &unitId, int finger);                                                // sendtemplet, first step
UnitCommand templateBytes(const QByteArray &bytes);     // sendtemplet, second step: the bytes alone
UnitCommand deleteAllTransactions();                    // kqdelall
UnitCommand realTimeModeOn();                           // anviz,B
UnitCommand setDate(const QDate &date);                 // "( ID,setdate,yy,mm,dd)"
UnitCommand setTime(const QTime &time);                 // "( ID,settime,hh,nn,ss)"
UnitCommand setIpAddress(const QString &dottedAddress); // "( ID,setlanip,...)", not awaited
UnitCommand setGateway(const QString &dottedAddress);   // setlangw
UnitCommand setSubnetMask(const QString &dottedMask);   // setlanmask
UnitCommand setMacAddress(const QString &dottedMac);    // setlanmac
UnitCommand sleepOff();                                 // setsleepclock,0
UnitCommand setPassword(int password);                  // setpassword, no leading zeros
UnitCommand setMatchQuality(int quality);               // setomjd: 0 Normal, 1 Good, 2 Exact Match
UnitCommand setLockDelay(int seconds);                  // setlockdelay, 1 to 10
UnitCommand getLockDelay();                             // getlockdelay
UnitCommand getFirmwareVersion();                       // software
UnitCommand getNetworkInfo();                           // syslan
UnitCommand getSystemInfo();                            // sysinfo

} // namespace request

// "192.168.0.219" travels as "192,168,0,219".
QString addressWithCommas(const QString &dotted);

// The texts shown after a status when a command fails; each starts with a space.
namespace suffix {

inline const QString kReadingEmployee = QStringLiteral(" 12 - Reading Employee");
inline const QString kOnReadData = QStringLiteral(" 01 - On read Data");
inline const QString kAddingEmployee = QStringLiteral(" 11 - Adding Employee");
inline const QString kRemovingAllEmployees = QStringLiteral(" 23 - Removing all employees");
inline const QString kDeletingAll = QStringLiteral(" 06 - Deleting all");
inline const QString kRealTimeSetting = QStringLiteral(" 05 - Real Time Setting");
inline const QString kSettingDate = QStringLiteral(" 08 Setting Date");
inline const QString kSettingTime = QStringLiteral(" 09 Setting Time");
inline const QString kSettingGateway = QStringLiteral(" 31 - Setting Gateway");
inline const QString kSettingSubnet = QStringLiteral(" 30 - Setting SubNet");
inline const QString kSettingMacAddress = QStringLiteral(" 31a - Setting MacAddress");
inline const QString kSettingSleepTime = QStringLiteral(" 10 - Setting Sleep Time");
inline const QString kSettingSleepTimeAfterAdding = QStringLiteral(" 10 - setting sleep time");
inline const QString kSettingPassword = QStringLiteral(" 20 - Setting Password");
inline const QString kSettingMatch = QStringLiteral(" 21 - Setting Match");
inline const QString kSettingLockDelay = QStringLiteral(" 22 - Setting lock delay");
inline const QString kNoFirmwareInfo = QStringLiteral(" unable to get firmware info");
inline const QString kNoNetworkInfo = QStringLiteral(" unable to get syslan info");
inline const QString kNoSystemInfo = QStringLiteral(" unable to get sys info");

// " 03 - Error sending finger print for employee " followed by the unit ID.
QString sendingFingerprint(const QString &unitId);

} // namespace suffix

// The line added to the reply text box when real-time mode was switched on.
inline const QString kRealTimeModeOnLine = QStringLiteral("Updated Access on");

// The first line of a template reply.
inline const QByteArray kTemplateStartLine = QByteArrayLiteral("(cmd,gettemplet,start)");
// Every template starts with this byte.
inline constexpr char kTemplateFirstByte = char(0xC0);

// The fields of one reply line: surrounding blanks trimmed, one leading "("
// and one trailing ")" removed, then cut at every comma (empty fields count).
// Field 0 is the record word ("cmd", "ygdata", "software", "sysinfo").
QStringList splitReplyLine(const QString &line);

// The reply text read as lines separated by CR LF.
QStringList replyLines(const QString &replyText);

// The getlockdelay and software replies: the whole reply from its first "(" on.
QStringList splitReplyFromFirstBracket(const QString &replyText);

// The template in a gettemplet reply: when the first line of the reply text
// begins with "(cmd,gettemplet,start)", the raw bytes from the first 0xC0 to
// the end; otherwise nothing.
std::optional<QByteArray> extractTemplate(const QByteArray &replyText, const QByteArray &rawReply);

// A person on a unit's staff list.
struct UnitStaffRecord {
    QString unitId;
    bool accessAllowed = false; // access flag "01"
};

// The ygdata reply: the count from the status line (when one came) and one
// record per ygdata line.
struct UnitStaffList {
    std::optional<int> count;
    std::vector<UnitStaffRecord> people;
};

UnitStaffList parseStaffList(const QString &replyText);

} // namespace qorid::fpunit
