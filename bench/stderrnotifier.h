#pragma once
// The benchmarks run without an operator: what the program would tell is
// written to stderr, and every question is answered yes so that a run never
// waits.

#include "frame/notifier.h"

#include <QString>

#include <cstdio>

namespace qorid::bench {

class StderrNotifier final : public Notifier {
public:
    void inform(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool ask(const QString &text) override
    {
        inform(text);
        return true;
    }
    void reportError(const QString &text) override { inform(text); }
};

} // namespace qorid::bench
