/*
 * Hashes a password holding quotes, a comma, a space and non-ASCII letters, and expects an
 * argon2id string that does not contain the password and verifies only that password.
 */
#include "platform/passwordhash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, VerifiesOnlyTheRightPassword)
{
    const QString password = QStringLiteral("pä\"ss, wörd'");
    const auto hash = qorid::hashPassword(password);
    ASSERT_TRUE(hash.ok());
    EXPECT_TRUE(hash->startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(hash->contains(password));
    EXPECT_TRUE(qorid::verifyPassword(password, *hash));
    // This wrong password differs only by its accented letters.
    EXPECT_FALSE(qorid::verifyPassword(QStringLiteral("pa\"ss, word'"), *hash));
    EXPECT_FALSE(qorid::verifyPassword(password, QString()));
    EXPECT_FALSE(qorid::verifyPassword(password, QStringLiteral("not a hash")));
}
