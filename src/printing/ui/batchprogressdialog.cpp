/*
 * Two windows around a batch run. The batch calls BatchProgressDialog before each card; the dialog
 * moves the meter, keeps the window responsive, and reports whether Cancel was pressed.
 * BatchResultDialog afterwards lists what became of each card, and ends by accepting for Reprint
 * Failed or rejecting for Close. cardOutcomeText supplies the text of the Result column.
 */
#include "printing/ui/batchprogressdialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorid {

BatchProgressDialog::BatchProgressDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Printing"));
    setModal(true);
    m_text = new QLabel(QStringLiteral("Working"), this);
    m_text->setObjectName(QStringLiteral("lblWorking"));
    m_text->setMinimumWidth(320);
    m_meter = new QProgressBar(this);
    m_meter->setObjectName(QStringLiteral("pbPrinting"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_meter);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    // Cancel only raises the flag. The batch sees it at its next cardStarting, so the card in
    // progress is not interrupted. Nothing resets the flag, so a dialog once cancelled answers
    // false for every later card.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_text->setText(QStringLiteral("Cancelling"));
    });
}

bool BatchProgressDialog::cardStarting(int index, int total, const QString &name)
{
    // The window appears only when a card starts. On a modal dialog show() does not block the way
    // exec() would, so control returns to the batch.
    if (!isVisible())
        show();
    // Maximum and value are set on every card. For example, index 2 of total 10 fills the meter to
    // 20%.
    m_meter->setMaximum(total);
    m_meter->setValue(index);
    m_text->setText(QStringLiteral("Working on ") + name);
    // The batch runs on this thread: paint the window and hear Cancel now.
    QApplication::processEvents();
    // This includes a Cancel click delivered by the processEvents just above, so the batch stops
    // before this card.
    return !m_cancelled;
}

QString cardOutcomeText(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Printed: return QStringLiteral("Printed");
    case CardOutcome::Failed: return QStringLiteral("Failed");
    case CardOutcome::Skipped: return QStringLiteral("Skipped");
    case CardOutcome::NotFound: return QStringLiteral("Not found");
    case CardOutcome::NotReached: return QStringLiteral("Not printed");
    }
    // An outcome not handled by the switch gives an empty Result cell.
    return {};
}

BatchResultDialog::BatchResultDialog(const BatchReport &report, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBatchResult"));
    setWindowTitle(QStringLiteral("Printing"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstResults"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {QStringLiteral("Employee No."), QStringLiteral("Name"), QStringLiteral("Result"), QStringLiteral("Sheet"), QStringLiteral("Reason")});
    for (const BatchCardResult &card : report.cards) {
        // A sheet number of 0 or below leaves the Sheet cell empty rather than showing 0.
        const QString sheet = card.sheet > 0 ? QString::number(card.sheet) : QString();
        // Constructing the item with the list as parent adds it as a top-level row, so rows keep
        // the report's order.
        new QTreeWidgetItem(m_list, {card.staffNumber, card.name, cardOutcomeText(card.outcome), sheet, card.reason});
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Skipped and NotFound cards appear in the list but in none of the three counts.
    auto *summary = new QLabel(QStringLiteral("%1 printed, %2 failed, %3 not printed")
                                   .arg(report.count(CardOutcome::Printed))
                                   .arg(report.count(CardOutcome::Failed))
                                   .arg(report.count(CardOutcome::NotReached)),
                               this);
    summary->setObjectName(QStringLiteral("lblSummary"));
    m_reprint = new QPushButton(QStringLiteral("Reprint Failed"), this);
    m_reprint->setObjectName(QStringLiteral("cmdReprintFailed"));
    // When cardsToRetry is empty the button is disabled, so it cannot accept the dialog.
    m_reprint->setEnabled(!report.cardsToRetry().empty());
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(summary);
    buttons->addStretch();
    buttons->addWidget(m_reprint);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(640, 360);
    // Reprint Failed accepts and Close rejects. These results match the Answer values, so a caller
    // can read exec()'s result as an Answer.
    connect(m_reprint, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace qorid
