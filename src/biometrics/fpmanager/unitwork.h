#pragma once
// What the unit operations share with whoever runs them: links to units,
// the operator's messages, the reply text box, and progress.
//
// The window listens to UnitActivity to show each link's state and reply
// (status bar and "Details" page); qoridctl and tests simply do not listen.

#include "biometrics/fpunit/unitlink.h"
#include "frame/notifier.h"
#include "frame/settings.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace qorid {
class AppContext;
}

namespace qorid::fpmanager {

// Progress of work on one or several units at once: one lane per unit.
class UnitProgress {
public:
    virtual ~UnitProgress() = default;

    virtual void begin(int lane, const QString &caption, int steps) = 0;
    // One step further; `label` says what is being done.
    virtual void step(int lane, const QString &label) = 0;
    virtual void end(int lane) = 0;
    // Whether the operator asked to stop; work stops between people.
    virtual bool cancelRequested() const = 0;
};

class QuietProgress final : public UnitProgress {
public:
    void begin(int, const QString &, int) override {}
    void step(int, const QString &) override {}
    void end(int) override {}
    bool cancelRequested() const override { return false; }
};

class UnitActivity : public QObject {
    Q_OBJECT

public:
    // Work for no logged-in user: the simulators and tests.
    UnitActivity(Settings settings, Notifier &notifier, QObject *parent = nullptr);
    // Work for the logged-in user, whose role must allow managing biometric
    // units for every operation that changes a unit or what it holds.
    explicit UnitActivity(AppContext &context, QObject *parent = nullptr);

    // The check at the entry of each such operation: success for no user or
    // a role that allows it; otherwise the refusal (audited), which the
    // operation returns.
    Status mayChangeUnits();
    // The same for an operation whose result cannot carry the refusal: it is
    // told to the operator instead.
    bool changesAllowed();

    const Settings &settings() const { return m_settings; }
    Notifier &notifier() { return m_notifier; }

    // A link for one unit operation; its problems reach `notifier` (the
    // activity's own when none is given).
    std::unique_ptr<fpunit::UnitLink> newLink(Notifier *notifier = nullptr);

    // A line added to the reply text box ("Updated Access on").
    void addReplyLine(const QString &line) { emit replyLineAdded(line); }
    // Some failures make the "Details" page visible.
    void showDetails() { emit detailsWanted(); }

signals:
    void linkCreated(qorid::fpunit::UnitLink *link);
    void replyLineAdded(const QString &line);
    void detailsWanted();

private:
    AppContext *m_context = nullptr;
    Settings m_settings;
    Notifier &m_notifier;
};

// Passes messages on and keeps them: the outcome of a unit's work names the
// problems the operator was shown.
class KeepingNotifier final : public Notifier {
public:
    explicit KeepingNotifier(Notifier &target) : m_target(target) {}

    void inform(const QString &text) override
    {
        shown << text;
        m_target.inform(text);
    }
    bool ask(const QString &text) override { return m_target.ask(text); }
    void reportError(const QString &text) override
    {
        shown << text;
        m_target.reportError(text);
    }

    QStringList shown;

private:
    Notifier &m_target;
};

} // namespace qorid::fpmanager
