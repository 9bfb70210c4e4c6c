#pragma once
// The settings scrambling routine: a fixed-seed pseudo-random stream XORed
// into the text, each result written as three decimal digits.

#include <QString>

namespace qorid {

// Seed for the logged-in user's code in QorCent.INI.
inline constexpr quint32 kUserCodeSeed = 57204;
// Seed for the database credentials store tarvex.dat.
inline constexpr quint32 kCredentialsSeed = 583140;

// Scrambles the UTF-8 bytes of `text` (for ASCII text: one group of three
// digits per character).
QString scramble(const QString &text, quint32 seed);

// Undoes scramble(). A group that is not a number reuses the previous group's
// value; a final group of fewer than three characters is ignored. Bytes that
// are not UTF-8 are read as Latin-1, as files written by older tools hold.
QString unscramble(const QString &text, quint32 seed);

} // namespace qorid
