/*
 * Runs an access compilation under a progress window and a wait cursor, then reports its outcome
 * through the notifier; the first form runs the compiler's own compile, the second any given run.
 */
#include "access/ui/compilewithprogress.h"

#include "access/ui/progresswindow.h"
#include "frame/ui/waitcursor.h"

namespace qorid {

CompileOutcome compileWithProgress(AccessCompiler &compiler, const MessageCatalog &messages, Notifier &notifier, QWidget *parent)
{
    return compileWithProgress(
        compiler, [&compiler](ProgressSink &progress) { return compiler.compile(progress); }, messages, notifier, parent);
}

CompileOutcome compileWithProgress(AccessCompiler &compiler, const std::function<CompileOutcome(ProgressSink &)> &run, const MessageCatalog &messages,
                                   Notifier &notifier, QWidget *parent)
{
    // A compiler already running yields an Ignored outcome, with nothing run or reported.
    if (compiler.isRunning())
        return {CompileStatus::Ignored, {}, {}};
    CompileOutcome outcome;
    {
        ProgressWindow progress(messages, parent);
        WaitCursor wait;
        outcome = run(progress);
    }
    AccessCompiler::report(outcome, notifier);
    return outcome;
}

} // namespace qorid
