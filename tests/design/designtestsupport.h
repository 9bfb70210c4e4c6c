#pragma once
// What the card-design tests share: a logged-in site on one back end, and
// scripted stand-ins for the dialogs the template commands use.

#include "design/templatecommands.h"

#include "support/loggedinsite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace qorid::test {

// A logged-in site, with the system database at hand.
class SiteContext : public LoggedInSite {
public:
    using LoggedInSite::LoggedInSite;
    const Database &system() const { return connection(ConnectionId::GlobalIDHR); }
};

// Answers the input boxes and the name dialog from queues; an empty queue
// answers Cancel. Every prompt shown is kept.
class ScriptedPrompter final : public Prompter {
public:
    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &) override
    {
        prompts << caption + QStringLiteral(": ") + prompt;
        // An input box runs its own event loop: what was queued meanwhile
        // runs before the answer comes back.
        QCoreApplication::processEvents();
        return next(texts);
    }
    std::optional<QString> chooseName(const QString &prompt, const QStringList &names) override
    {
        prompts << prompt;
        offered = names;
        return next(choices);
    }

    std::deque<std::optional<QString>> texts;
    std::deque<std::optional<QString>> choices;
    QStringList prompts;
    QStringList offered;

private:
    static std::optional<QString> next(std::deque<std::optional<QString>> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        auto answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// The details dialog: optionally changes the row, then answers OK or Cancel.
class ScriptedDetails final : public TemplateDetailsEditor {
public:
    bool editDetails(TemplateRow &row) override
    {
        ++shown;
        seen = row;
        if (change)
            change(row);
        return accept;
    }

    bool accept = true;
    std::function<void(TemplateRow &)> change;
    int shown = 0;
    TemplateRow seen;
};

class RecordingHost final : public TemplateHost {
public:
    QString currentTemplate() const override { return current; }
    void makeCurrent(const QString &idName) override
    {
        current = idName;
        madeCurrent << idName;
    }
    void redrawCardView() override { ++redraws; }
    void selectTemplate() override { ++selections; }

    QString current;
    QStringList madeCurrent;
    int redraws = 0;
    int selections = 0;
};

// Handles the modal dialogs a command opens, one step per dialog, in order:
// each step gets the topmost modal window once it is shown.
class ModalScript {
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    bool finished() const { return m_steps.empty(); }
    int handled() const { return m_handled; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_steps.empty() || !modal->isVisible() || modal->property("qoridScriptHandled").toBool())
            return;
        modal->setProperty("qoridScriptHandled", true);
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        ++m_handled;
        // Run outside this timer's slot: a step that opens another modal
        // dialog runs a nested event loop, in which this timer must fire
        // again to answer it (Qt does not re-enter a timer's own slot).
        QTimer::singleShot(0, modal, [step = std::move(step), modal] { step(modal); });
    }

    std::deque<Step> m_steps;
    QTimer m_timer;
    int m_handled = 0;
};

} // namespace qorid::test
