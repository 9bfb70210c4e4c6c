#pragma once
// Shared pieces of the card writer tests: a settings folder with a short
// answer time-out and waits that keep the event loop running.

#include "biometrics/cardwriter/writersettings.h"
#include "platform/inifile.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *out) { *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace qorid::test {

// Long enough for a loaded machine, short enough that a silent writer costs
// little.
inline constexpr int kQuickPeriodMs = 400;

inline void writeAnswerPeriod(const Settings &settings, int milliseconds)
{
    EXPECT_TRUE(settings.qoridIni().writeInteger(cardwriter::kTimeoutSection, cardwriter::kPeriodKey, milliseconds).ok());
}

// Runs the event loop until `done` holds or a generous limit passes.
inline bool waitUntil(const std::function<bool()> &done, int limitMs = 10000) { return QTest::qWaitFor(done, limitMs); }

} // namespace qorid::test
