#pragma once
// Opening the site for a command: log in as the desktop program does, then
// create the data modules (connections and schema upgrade).

#include "cli/cli.h"
#include "frame/appcontext.h"
#include "frame/notifier.h"

#include <memory>

namespace qorid::cli {

// Messages meant for the operator go to stderr, one line each; questions get
// the answer the command chose.
class CliNotifier final : public Notifier {
public:
    explicit CliNotifier(QTextStream &err, bool answer = true) : m_err(err), m_answer(answer) {}

    void inform(const QString &text) override;
    bool ask(const QString &text) override;
    void reportError(const QString &text) override;

    int messagesShown() const { return m_shown; }
    void setAnswer(bool answer) { m_answer = answer; }

private:
    void print(const QString &text);

    QTextStream &m_err;
    bool m_answer;
    int m_shown = 0;
};

struct OpenedSite {
    std::unique_ptr<CliNotifier> notifier;
    std::unique_ptr<AppContext> context;
};

// Logs in with --user and the password, then creates the data modules. A
// refused log-in (which costs a second, as in the desktop program) or a
// database that cannot be opened is an error.
Result<OpenedSite> openSite(const Session &session);

} // namespace qorid::cli
