#pragma once
// The progress window of the fingerprint manager: one caption line and bar
// per unit being worked on (several units are worked on at once), and a
// Cancel button that stops the work after the current person.

#include "biometrics/fpmanager/unitwork.h"

#include <QDialog>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qorid {

class UnitProgressDialog : public QDialog, public fpmanager::UnitProgress {
    Q_OBJECT

public:
    explicit UnitProgressDialog(QWidget *parent = nullptr);
    ~UnitProgressDialog() override;

    void begin(int lane, const QString &caption, int steps) override;
    void step(int lane, const QString &label) override;
    void end(int lane) override;
    bool cancelRequested() const override { return m_cancelRequested; }

    // Ends the work after the current person (the Cancel button).
    void requestCancel();

    QPushButton *cancelButton() const { return m_cancel; }
    QString laneCaption(int lane) const;
    int lanePosition(int lane) const;

protected:
    void reject() override; // Escape and the close button ask to cancel

private:
    struct Lane {
        QLabel *caption = nullptr;
        QLabel *label = nullptr;
        QProgressBar *bar = nullptr;
    };
    Lane &lane(int index);

    QVBoxLayout *m_lanes;
    QPushButton *m_cancel;
    std::vector<Lane> m_laneWidgets;
    int m_running = 0;
    bool m_cancelRequested = false;
};

} // namespace qorid
