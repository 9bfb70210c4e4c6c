#include "access/ui/compilewithprogress.h"

#include "access/ui/progresswindow.h"
#include "frame/ui/waitcursor.h"

namespace qorid {

CompileOutcome compileWithProgress(AccessCompiler &compiler, const MessageCatalog &messages, Notifier &notifier, QWidget *parent)
{
    if (compiler.isRunning())
        return {CompileStatus::Ignored, {}, {}};
    CompileOutcome outcome;
    {
        ProgressWindow progress(messages, parent);
        WaitCursor wait;
        outcome = compiler.compile(progress);
    }
    AccessCompiler::report(outcome, notifier);
    return outcome;
}

} // namespace qorid
