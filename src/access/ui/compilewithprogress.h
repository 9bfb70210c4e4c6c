#pragma once
// Running the access compilation from a window: the progress window, the
// hourglass cursor, and the failure shown to the operator.

#include "access/accesscompiler.h"

#include <functional>

class QWidget;

namespace qorid {

class MessageCatalog;

// Runs `compiler` with a progress window over `parent` and tells the
// operator about a failure. A request while the compiler runs is ignored.
CompileOutcome compileWithProgress(AccessCompiler &compiler, const MessageCatalog &messages, Notifier &notifier, QWidget *parent = nullptr);

// The same for a run of the compiler's choosing (`run` gets the progress
// window), such as the cards of the templates a configuration editor changed.
CompileOutcome compileWithProgress(AccessCompiler &compiler, const std::function<CompileOutcome(ProgressSink &)> &run, const MessageCatalog &messages,
                                   Notifier &notifier, QWidget *parent = nullptr);

} // namespace qorid
