#pragma once
// The progress window of a batch ("Printing", "Working", a meter and
// Cancel), and the list of printed and failed cards shown after a batch.

#include "printing/batchprint.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace qorid {

class BatchProgressDialog : public QDialog, public BatchProgress {
    Q_OBJECT
public:
    explicit BatchProgressDialog(QWidget *parent = nullptr);

    // Shows "Working on " + name and moves the meter; the window is kept
    // painted and Cancel heard between cards.
    bool cardStarting(int index, int total, const QString &name) override;

    QLabel *lblWorking() const { return m_text; }
    QProgressBar *meter() const { return m_meter; }
    QPushButton *cmdCancel() const { return m_cancel; }
    bool cancelled() const { return m_cancelled; }

private:
    QLabel *m_text;
    QProgressBar *m_meter;
    QPushButton *m_cancel;
    bool m_cancelled = false;
};

// What became of each card of a batch, with "Reprint Failed" when any card
// failed or was not reached.
class BatchResultDialog : public QDialog {
    Q_OBJECT
public:
    enum Answer {
        Close = QDialog::Rejected,
        ReprintFailed = QDialog::Accepted
    };
    explicit BatchResultDialog(const BatchReport &report, QWidget *parent = nullptr);

    QTreeWidget *lstResults() const { return m_list; }
    QPushButton *cmdReprintFailed() const { return m_reprint; }
    QPushButton *cmdClose() const { return m_close; }

private:
    QTreeWidget *m_list;
    QPushButton *m_reprint;
    QPushButton *m_close;
};

// How an outcome reads in the result list.
QString cardOutcomeText(CardOutcome outcome);

} // namespace qorid
