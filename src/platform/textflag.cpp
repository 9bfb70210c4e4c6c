/*
 * Writes flags in one of three spellings and reads stored text back as a flag.
 */
#include "platform/textflag.h"

namespace qorid {

QString flagText(bool value, FlagSpelling spelling)
{
    switch (spelling) {
    case FlagSpelling::Upper: return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FlagSpelling::Letter: return value ? QStringLiteral("T") : QStringLiteral("F");
    // Falls through to "True"/"False" after the switch.
    case FlagSpelling::Capitalised: break;
    }
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// For example, " yes" is false and "Tx" is true.
bool readFlag(const QVariant &stored) { return stored.toString().trimmed().toUpper().startsWith(QLatin1Char('T')); }

bool readFlagWord(const QVariant &stored) { return stored.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; }

} // namespace qorid
