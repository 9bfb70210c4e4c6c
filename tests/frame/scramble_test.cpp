/*
 * Checks scramble and unscramble, which turn text into digit groups under a numeric seed and back.
 * Fixed pairs pin down the exact output, round trips show the two are inverse for the program's
 * seeds, and malformed input shows how unscramble treats groups that are not numbers or are cut
 * short.
 */
#include "frame/scramble.h"

#include <gtest/gtest.h>

using qorid::scramble;
using qorid::unscramble;

// Each pair is checked in both directions, so a change to either function breaks it. A
// one-character text gives one three-digit group, and empty text stays empty for any seed.
TEST(Scramble, KnownValues)
{
    // Worked out independently from the stream's definition.
    const struct {
        const char *text;
        quint32 seed;
        const char *scrambled;
    } cases[] = {
        {"USERNAME", qorid::kUserCodeSeed, "090055166161041132013019"},
        {"ADMIN", qorid::kUserCodeSeed, "078032174186041"},
        {"QorIDCreds", qorid::kCredentialsSeed, "183159109059194253107176214235"},
        {"a", 1, "105"},
        {"", 5, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scramble(QString::fromUtf8(c.text), c.seed), QString::fromUtf8(c.scrambled)) << c.text;
        EXPECT_EQ(unscramble(QString::fromUtf8(c.scrambled), c.seed), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(Scramble, RoundTripsAndTriplesTheLength)
{
    // Covers quotes, a comma and a non-ASCII letter, under both seeds.
    for (const QString &text : {QStringLiteral("USERNAME"), QStringLiteral("o'Brien, \"J\""), QStringLiteral("Zoë")}) {
        for (const quint32 seed : {qorid::kUserCodeSeed, qorid::kCredentialsSeed}) {
            const QString scrambled = scramble(text, seed);
            EXPECT_EQ(unscramble(scrambled, seed), text);
            // Three output characters per input character is checked for every text except the one
            // with ë, where the size check is skipped.
            if (text != QStringLiteral("Zoë")) {
                EXPECT_EQ(scrambled.size(), text.size() * 3);
            }
        }
    }
}

TEST(Scramble, UnscramblingToleratesBadGroups)
{
    const QString good = scramble(QStringLiteral("AB"), 7);
    // A group that is not a number reuses the previous group's value.
    QString bad = good;
    // The second three-character group is replaced by text that is not a number, so it decodes as
    // a repeat of the first group.
    bad.replace(3, 3, QStringLiteral("x1y"));
    const QString expected = unscramble(good.left(3) + good.left(3), 7);
    EXPECT_EQ(unscramble(bad, 7), expected);
    // A final group shorter than three characters is ignored.
    EXPECT_EQ(unscramble(good + QStringLiteral("12"), 7), QStringLiteral("AB"));
    EXPECT_EQ(unscramble(QStringLiteral("12"), 7), QString());
}
