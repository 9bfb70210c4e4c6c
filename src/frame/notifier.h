#pragma once
// How the logic speaks to the operator without knowing about windows.
//
// The desktop program shows message boxes captioned "QorID"; qoridctl
// prints to stderr and answers questions from its options; tests record.

#include <QString>

namespace qorid {

class Notifier {
public:
    virtual ~Notifier() = default;

    // An information box captioned "QorID".
    virtual void inform(const QString &text) = 0;
    // A Yes/No question captioned "QorID"; true only for Yes.
    virtual bool ask(const QString &text) = 0;
    // The same question with No as the default button, for a step that
    // cannot be undone or whose Yes loses something (rows removed, values
    // overwritten): Return alone must not start it.
    virtual bool askDefaultNo(const QString &text) { return ask(text); }
    // An error no command caught: the application's standard error report.
    virtual void reportError(const QString &text) = 0;
};

} // namespace qorid
