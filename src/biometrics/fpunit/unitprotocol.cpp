/*
 * Builds the request bytes and end markers for each unit command, and takes apart the text units
 * send back. Text values pass through fieldText and address arguments through addressField before
 * they are spliced into "(ID,...)" requests. Most commands await "(cmd,<word>,ok)" or
 * "(cmd,<word>,err)" through awaited, while template and information commands use shorter prefix
 * markers. On the reply side, trimmedBlanks and splitReplyLine turn one line into comma fields,
 * which parseStaffList and splitReplyFromFirstBracket build on; extractTemplate reads both the
 * text and the raw form of a reply.
 */
#include "biometrics/fpunit/unitprotocol.h"

namespace qorid::fpunit {

namespace {

// A text value inside a request: the protocol has no quoting, so its
// delimiters become spaces rather than ending the field or the request.
QByteArray fieldText(const QString &value)
{
    // toLatin1 gives one byte per character, so replacing in place keeps the field length; "Smith,
    // J" goes out as "Smith  J".
    QByteArray bytes = value.toLatin1();
    for (char &c : bytes) {
        if (c == '(' || c == ')' || c == ',' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return bytes;
}

// An address argument: dots become the commas the unit expects; brackets,
// line breaks and zero bytes are dropped.
QByteArray addressField(const QString &dotted)
{
    QByteArray bytes;
    // Unlike fieldText, brackets are dropped rather than turned into spaces, and commas stay
    // because they separate the parts; "10.0.(0).5" becomes "10,0,0,5".
    for (char c : addressWithCommas(dotted).toLatin1()) {
        if (c != '(' && c != ')' && c != '\r' && c != '\n' && c != '\0')
            bytes += c;
    }
    return bytes;
}

// The usual markers "(cmd,<word>,ok)" and "(cmd,<word>,err)".
UnitCommand awaited(const QByteArray &request, const QByteArray &word) { return {request, "(cmd," + word + ",ok)", "(cmd," + word + ",err)"}; }

QByteArray number(int value) { return QByteArray::number(value); }

QString trimmedBlanks(const QString &text)
{
    // Every code unit at or below a space counts as blank, so CR, LF, NUL and other control
    // characters are trimmed too; empty or all-blank text gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString statusText(UnitStatus status)
{
    switch (status) {
    case UnitStatus::Successful: return QStringLiteral("Successful");
    case UnitStatus::Error: return QStringLiteral("Error");
    case UnitStatus::TimeOutError: return QStringLiteral("Time out Error");
    case UnitStatus::Cancelled: return QStringLiteral("Cancelled");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("Error");
}

QString addressWithCommas(const QString &dotted)
{
    QString text = dotted;
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

namespace request {

UnitCommand readStaffList() { return {"(ID,ygdata)", "(cmd,ygdataend,ok)", "(cmd,ygdataend,err)"}; }

UnitCommand addEmployee(const QString &unitId, const QString &forename, const QString &pin, UnitAccess access)
{
    // Any access other than AccessAllowed sends flag 0.
    const QByteArray flag = access == UnitAccess::AccessAllowed ? "1" : "0";
    // The forename is cut to 10 characters before it is cleaned, and the last field is always 0;
    // unit "0007", "Alexandra", pin "1234", allowed gives "(ID,ygadd,0007,Alexandra,1234,1,0)",
    // awaiting "(cmd,ygadd,ok)".
    return awaited("(ID,ygadd," + fieldText(unitId) + ',' + fieldText(forename.left(10)) + ',' + fieldText(pin) + ',' + flag + ",0)", "ygadd");
}

// The request ends with a comma and an empty field before the closing bracket.
UnitCommand deleteEmployee(const QString &unitId) { return awaited("(ID,ygdel," + fieldText(unitId) + ",)", "ygdel"); }
UnitCommand deleteAllEmployees() { return awaited("(ID,ygdelall)", "ygdelall"); }

UnitCommand getTemplate(const QString &unitId, int finger)
{
    // Prefix markers: the success marker is followed by "start" and the
    // template; the error marker is cut short on purpose.
    return {"(ID,gettemplet," + fieldText(unitId) + ',' + number(finger) + ')', "(cmd,gettemplet,", "(cmd,gettemplet,err"};
}

UnitCommand announceTemplate(const QString &unitId, int finger)
{
    // First of two steps: the unit must answer "ready" before templateBytes sends the template
    // itself.
    return {"(ID,sendtemplet," + fieldText(unitId) + ',' + number(finger) + ')', "(cmd,sendtemplet,ready)", "(cmd,sendtemplet,err)"};
}

// The bytes are sent exactly as given, with no cleaning or brackets around them.
UnitCommand templateBytes(const QByteArray &bytes) { return {bytes, "(cmd,sendtemplet,ok)", "(cmd,sendtemplet,err)"}; }

UnitCommand deleteAllTransactions() { return awaited("(ID,kqdelall)", "kqdelall"); }
UnitCommand realTimeModeOn() { return awaited("(ID,anviz,B)", "anviz"); }

// These three requests keep the space after the opening bracket: units are
// sent them exactly so.
UnitCommand setDate(const QDate &date) { return awaited("( ID,setdate," + date.toString(QStringLiteral("yy,MM,dd")).toLatin1() + ')', "setdate"); }
// "hh" is the zero-padded 24-hour hour, so 9:05:03 goes out as "( ID,settime,09,05,03)".
UnitCommand setTime(const QTime &time) { return awaited("( ID,settime," + time.toString(QStringLiteral("hh,mm,ss")).toLatin1() + ')', "settime"); }
// Both markers are empty, so the exchange ends Successful after the pause without reading a reply.
UnitCommand setIpAddress(const QString &dottedAddress) { return {"( ID,setlanip," + addressField(dottedAddress) + ')', {}, {}}; }

UnitCommand setGateway(const QString &dottedAddress) { return awaited("(ID,setlangw," + addressField(dottedAddress) + ')', "setlangw"); }
UnitCommand setSubnetMask(const QString &dottedMask) { return awaited("(ID,setlanmask," + addressField(dottedMask) + ')', "setlanmask"); }
UnitCommand setMacAddress(const QString &dottedMac) { return awaited("(ID,setlanmac," + addressField(dottedMac) + ')', "setlanmac"); }
UnitCommand sleepOff() { return awaited("(ID,setsleepclock,0)", "setsleepclock"); }
// The number is written in decimal without padding, so a password given as 42 is sent as "42".
UnitCommand setPassword(int password) { return awaited("(ID,setpassword," + number(password) + ')', "setpassword"); }
UnitCommand setMatchQuality(int quality) { return awaited("(ID,setomjd," + number(quality) + ')', "setomjd"); }
UnitCommand setLockDelay(int seconds) { return awaited("(ID,setlockdelay," + number(seconds) + ')', "setlockdelay"); }

// The information commands are recognised by prefixes of their reply lines.
UnitCommand getLockDelay() { return {"(ID,getlockdelay)", "(cmd,getlockdelay,ok", "(cmd,getlockdelay,err)"}; }
// The success marker is the start of the data record itself, so the wait ends once that line
// begins to arrive.
UnitCommand getFirmwareVersion() { return {"(ID,software)", "(software", "(cmd,software,err)"}; }
UnitCommand getNetworkInfo() { return {"(ID,syslan)", "(cmd,syslan", "(cmd,syslan,err)"}; }
// As with software, the sysinfo data line ends the wait.
UnitCommand getSystemInfo() { return {"(ID,sysinfo)", "(sysinfo", "(cmd,sysinfo,err)"}; }

} // namespace request

QString suffix::sendingFingerprint(const QString &unitId) { return QStringLiteral(" 03 - Error sending finger print for employee ") + unitId; }

QStringList splitReplyLine(const QString &line)
{
    // "  (ygdata,0007,x,,01)\r" gives the fields "ygdata", "0007", "x", "" and "01".
    QString text = trimmedBlanks(line);
    if (text.startsWith(QLatin1Char('(')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(')')))
        text.chop(1);
    return text.split(QLatin1Char(','));
}

// Only CR LF pairs split; a lone LF stays inside its line, and text ending in CR LF yields a final
// empty line.
QStringList replyLines(const QString &replyText) { return replyText.split(QStringLiteral("\r\n")); }

QStringList splitReplyFromFirstBracket(const QString &replyText)
{
    // Anything before the first "(" is dropped; with no bracket the whole text is split.
    const qsizetype bracket = replyText.indexOf(QLatin1Char('('));
    return splitReplyLine(bracket < 0 ? replyText : replyText.mid(bracket));
}

std::optional<QByteArray> extractTemplate(const QByteArray &replyText, const QByteArray &rawReply)
{
    qsizetype lineEnd = 0;
    // Only the first line, up to the first CR or LF, is compared with the start line.
    while (lineEnd < replyText.size() && replyText.at(lineEnd) != '\r' && replyText.at(lineEnd) != '\n')
        ++lineEnd;
    if (!replyText.first(lineEnd).startsWith(kTemplateStartLine))
        return std::nullopt;
    // The search is made in the raw bytes because the text has its zero bytes removed, which would
    // shorten the template; everything from that byte to the end of the reply is returned.
    const qsizetype start = rawReply.indexOf(kTemplateFirstByte);
    if (start < 0)
        return std::nullopt;
    return rawReply.mid(start);
}

UnitStaffList parseStaffList(const QString &replyText)
{
    UnitStaffList list;
    for (const QString &line : replyLines(replyText)) {
        const QStringList fields = splitReplyLine(line);
        if (fields.size() >= 2 && fields.at(0) == QLatin1String("cmd") && fields.at(1) == QLatin1String("ygdata")) {
            bool isNumber = false;
            // For "(cmd,ygdata,ok,12)" field 3 gives 12; a missing or non-numeric field 3 leaves
            // count unset.
            const int count = fields.value(3).trimmed().toInt(&isNumber);
            if (isNumber)
                list.count = count;
        } else if (fields.size() >= 2 && fields.at(0) == QLatin1String("ygdata")) {
            // For "(ygdata,0007,...,...,01)" this records "0007" with access allowed; a missing
            // field 4 gives false.
            list.people.push_back({fields.at(1), fields.value(4) == QLatin1String("01")});
        }
    }
    return list;
}

} // namespace qorid::fpunit
