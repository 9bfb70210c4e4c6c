// The reply buffer: markers found as bytes arrive, zero bytes, the limit.

#include "biometrics/fpunit/unitreply.h"

#include <gtest/gtest.h>

namespace qorid::fpunit {
namespace {

// Both pieces are appended before classify runs, so a marker cut across the two appends still has
// to be found in the joined buffer.
UnitStatus feedInPieces(UnitReply &reply, const QByteArray &bytes, qsizetype cut)
{
    reply.append(bytes.first(cut));
    reply.append(bytes.mid(cut));
    return reply.classify();
}

TEST(UnitReply, MarkerSplitAtAnyPointIsFoundOnceComplete)
{
    const QByteArray bytes = "junk(CMD,YGADD,OK)\r\n";
    // The cut runs from 0 up to the full size, so the first and last runs send one empty piece;
    // for example, cut 8 sends "junk(CMD" and then ",YGADD,OK)\r\n".
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        UnitReply reply;
        // The markers are lower case and the bytes are upper case, so every run depends on
        // matching that ignores case.
        reply.reset("(cmd,ygadd,ok)", "(cmd,ygadd,err)");
        EXPECT_EQ(feedInPieces(reply, bytes, cut), UnitStatus::Successful) << cut;
    }
}

TEST(UnitReply, ClassifiesErrorFirst)
{
    // The error marker is checked before the success marker. Both markers together give Error in
    // either order, and an error marker that begins with the whole success marker still gives
    // Error. "(cmd,gettemplet,start)" contains the success prefix but no "err", so it is
    // Successful. A zero byte inside the marker is skipped before matching. No marker, another
    // command's marker or empty markers all give TimeOutError.
    const struct {
        const char *name;
        QByteArray success;
        QByteArray error;
        QByteArray bytes;
        UnitStatus expected;
    } cases[] = {
        {"success", "(cmd,ygadd,ok)", "(cmd,ygadd,err)", "(cmd,ygadd,ok)\r\n", UnitStatus::Successful},
        {"upper case", "(cmd,ygadd,ok)", "(cmd,ygadd,err)", "(CMD,YGADD,OK)", UnitStatus::Successful},
        {"both markers", "(cmd,ygadd,ok)", "(cmd,ygadd,err)", "(cmd,ygadd,ok)\r\n(cmd,ygadd,err)\r\n", UnitStatus::Error},
        {"both markers, error first", "(cmd,ygadd,ok)", "(cmd,ygadd,err)", "(cmd,ygadd,err)(cmd,ygadd,ok)", UnitStatus::Error},
        {"error containing the success marker", "(cmd,gettemplet,", "(cmd,gettemplet,err", "(cmd,gettemplet,err", UnitStatus::Error},
        {"template start", "(cmd,gettemplet,", "(cmd,gettemplet,err", "(cmd,gettemplet,start)\r\n\xC0", UnitStatus::Successful},
        {"zero inside the marker", "(cmd,ygdel,ok)", "(cmd,ygdel,err)", QByteArray("(cmd,yg\0del,ok)", 15), UnitStatus::Successful},
        {"other command's marker", "(cmd,ygadd,ok)", "(cmd,ygadd,err)", "(cmd,ygdel,ok)", UnitStatus::TimeOutError},
        {"nothing", "(cmd,ygadd,ok)", "(cmd,ygadd,err)", "", UnitStatus::TimeOutError},
        {"empty markers never match", "", "", "(cmd,ygadd,ok)", UnitStatus::TimeOutError},
    };
    for (const auto &c : cases) {
        // Each case gets a new reply, so nothing is left over from the case before it.
        UnitReply reply;
        reply.reset(c.success, c.error);
        reply.append(c.bytes);
        EXPECT_EQ(reply.classify(), c.expected) << c.name;
    }
}

TEST(UnitReply, TextLeavesOutZeroBytesThatRawKeeps)
{
    UnitReply reply;
    reply.reset("(x", "(y");
    // The 7 bytes include three zeros. raw keeps all 7, textBytes keeps the 4 non-zero bytes, and
    // text reads those as Latin-1, so 0xC0 becomes one character.
    const QByteArray bytes("a\0b\0\0c\xC0", 7);
    reply.append(bytes);
    EXPECT_EQ(reply.raw(), bytes);
    EXPECT_EQ(reply.textBytes(), QByteArray("abc\xC0"));
    EXPECT_EQ(reply.text(), QString::fromLatin1("abc\xC0"));
}

TEST(UnitReply, StopsKeepingBytesAtTheLimit)
{
    // The limit is 10 bytes. The first append keeps 7 bytes and the second keeps only "789" of its
    // 17, so the marker after the limit is never kept.
    UnitReply reply(10);
    reply.reset("(cmd,ygadd,ok)", "(cmd,ygadd,err)");
    reply.append("0123456");
    reply.append("789(cmd,ygadd,ok)");
    EXPECT_TRUE(reply.limitReached());
    EXPECT_EQ(reply.raw(), QByteArray("0123456789"));
    EXPECT_EQ(reply.classify(), UnitStatus::TimeOutError); // the marker came after the limit

    reply.reset("(cmd,ygadd,ok)", "(cmd,ygadd,err)"); // a new exchange starts empty
    EXPECT_FALSE(reply.limitReached());
    EXPECT_TRUE(reply.raw().isEmpty());
}

} // namespace
} // namespace qorid::fpunit
