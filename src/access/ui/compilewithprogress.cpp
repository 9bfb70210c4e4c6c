#include "access/ui/compilewithprogress.h"

#include "access/ui/progresswindow.h"

#include <QApplication>
#include <QGuiApplication>

namespace qorid {

namespace {

// The hourglass for the length of the run, also when it fails.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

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
