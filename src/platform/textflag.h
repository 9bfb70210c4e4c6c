#pragma once
// Flags stored as text in the "l" columns ("True"/"False", "TRUE"/"FALSE",
// "T"/"F"). Every reader and writer of such a column goes through these, so
// that one rule decides what a stored value means.

#include <QString>
#include <QVariant>

namespace qorid {

// How a table spells its flags. Card-holder, user and installed-side flags
// are "True"/"False"; time rules and access templates "TRUE"/"FALSE"; the
// barcode settings of a template "T"/"F".
enum class FlagSpelling {
    Capitalised,
    Upper,
    Letter
};
QString flagText(bool value, FlagSpelling spelling = FlagSpelling::Capitalised);

// The general rule: true when the text, upper-cased, starts with T ("True",
// "TRUE", "T", "true"); anything else, empty and NULL included, is false.
bool readFlag(const QVariant &stored);

// For columns that statements compare as a whole word ("= "TRUE"" after
// upper-casing, e.g. the current photograph's Stretch): true only for
// "true" in any case, surrounding blanks ignored.
bool readFlagWord(const QVariant &stored);

} // namespace qorid
