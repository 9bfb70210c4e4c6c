/*
 * Turns unit information replies into report lines. Each reader splits its reply into fields, then
 * labelledLines takes chosen field indices and prefixes each with a label. Fields past the end of
 * the reply are skipped without error, so a short reply gives fewer lines.
 */
#include "biometrics/fpunit/unitinfo.h"

#include <initializer_list>

namespace qorid::fpunit {

namespace {

struct LabelledField {
    int field;
    const char *label;
};

// Lines follow the order of `wanted`. A requested index the reply lacks is simply left out. For
// example, a syslan reply of eight fields gives lines for fields 3 to 7 only, without 11 and 12.
QStringList labelledLines(const QStringList &fields, std::initializer_list<LabelledField> wanted)
{
    QStringList lines;
    for (const LabelledField &item : wanted) {
        if (item.field < fields.size())
            lines << QString::fromLatin1(item.label) + fields.at(item.field);
    }
    return lines;
}

} // namespace

QStringList networkInfoLines(const QString &replyText)
{
    return labelledLines(splitReplyLine(replyText),
                         {{3, "TCP/IP module firmware version: "},
                          {4, "IP address: "},
                          {5, "Default gateway: "},
                          {6, "Subnet mask: "},
                          {7, "MAC address: "},
                          {11, "Baud rate 57600bps: "},
                          {12, "Software flow control: "}});
}

QStringList lockDelayLines(const QString &replyText) { return labelledLines(splitReplyFromFirstBracket(replyText), {{3, "Lock Open time: "}}); }

QStringList systemInfoLines(const QString &replyText)
{
    return labelledLines(splitReplyLine(replyText), {{1, "Serial Number: "}, {2, "Password: "}, {3, "Match precision: "}, {4, "Sleep Time: "}});
}

QStringList firmwareLines(const QString &replyText) { return labelledLines(splitReplyFromFirstBracket(replyText), {{1, "FirmWare Version: "}}); }

// The count line appears only when a count was parsed. Each person gives one line, such as "ID No
// :5 access barred".
QStringList staffInfoLines(const UnitStaffList &staff)
{
    QStringList lines;
    if (staff.count)
        lines << QStringLiteral("Staff Records: ") + QString::number(*staff.count);
    for (const UnitStaffRecord &person : staff.people)
        lines << QStringLiteral("ID No :") + person.unitId
                + (person.accessAllowed ? QStringLiteral(" access allowed") : QStringLiteral(" access barred"));
    return lines;
}

} // namespace qorid::fpunit
