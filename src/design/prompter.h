#pragma once
// The questions a command asks that need more than Yes or No: a text typed
// into an input box, or one name chosen from a list. The desktop program
// shows dialogs; qoridctl answers from its arguments; tests script them.

#include <QString>
#include <QStringList>

#include <optional>

namespace qorid {

class Prompter {
public:
    virtual ~Prompter() = default;

    // An input box; nullopt when cancelled.
    virtual std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &defaultText) = 0;
    // The name-selection dialog ("Select Name") over `names`, sorted, the
    // first one preselected; nullopt when cancelled.
    virtual std::optional<QString> chooseName(const QString &prompt, const QStringList &names) = 0;
};

} // namespace qorid
