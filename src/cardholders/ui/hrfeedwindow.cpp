/*
 * Reads an HR feed from a CSV file and lets the user map each feed column to a field caption and
 * pick the staff-number column, the leaver handling and a leaver limit. It then shows, and
 * applies, the changes that HrFeedRun plans. Calls must go load, plan, apply: load fills the
 * mapping grid and key list from the file's header, showPlan builds a plan from the current
 * settings and keeps it in m_shownPlan, and apply hands that plan to a new HrFeedRun. Every
 * setting change calls clearPlan, so Apply is enabled only while the shown plan matches the
 * settings it will run with.
 */
#include "cardholders/ui/hrfeedwindow.h"

#include "cardholders/hrfeedrun.h"
#include "design/captiontable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

QString actionText(ChangeAction action)
{
    switch (action) {
    case ChangeAction::Add: return QStringLiteral("added");
    case ChangeAction::Update: return QStringLiteral("changed");
    case ChangeAction::Leaver: return QStringLiteral("leaver");
    }
    // Any value outside the three listed gives an empty string.
    return {};
}

QString changedFields(const PlannedChange &change)
{
    // Only updates list fields; an added card-holder or a leaver shows an empty Fields column.
    if (change.action != ChangeAction::Update)
        return {};
    QStringList captions;
    for (const FieldDifference &field : change.fields)
        captions << field.caption;
    return captions.join(QStringLiteral(", "));
}

// Return in the path box loads the file; no button of the window takes it
// (a dialogue's first button would otherwise be pressed by it).
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

HrFeedWindow::HrFeedWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_chooseFile([](QWidget *owner) {
          return QFileDialog::getOpenFileName(owner, QStringLiteral("HR Feed"), QString(), QStringLiteral("CSV files (*.csv);;All files (*)"));
      }),
      m_path(new QLineEdit(this)), m_mapping(new QTableWidget(0, 2, this)), m_key(new QComboBox(this)), m_leavers(new QComboBox(this)),
      m_maxLeavers(new QDoubleSpinBox(this)), m_plan(new QTreeWidget(this)), m_summary(new QLabel(this)),
      m_apply(button(QStringLiteral("Apply"), "cmdApply", this))
{
    setObjectName(QStringLiteral("frmHRFeed"));
    setWindowTitle(QStringLiteral("HR Feed"));
    m_path->setObjectName(QStringLiteral("edtPath"));
    m_mapping->setObjectName(QStringLiteral("grdMapping"));
    m_mapping->setHorizontalHeaderLabels({QStringLiteral("Feed Column"), QStringLiteral("QorID Field")});
    m_mapping->horizontalHeader()->setStretchLastSection(true);
    m_key->setObjectName(QStringLiteral("cboKey"));
    m_leavers->setObjectName(QStringLiteral("cboLeavers"));
    // Each choice carries its LeaverAction as int data, which options casts back.
    m_leavers->addItem(QStringLiteral("Date left and class"), int(LeaverAction::Date));
    m_leavers->addItem(QStringLiteral("Class only"), int(LeaverAction::Class));
    m_leavers->addItem(QStringLiteral("Report only"), int(LeaverAction::None));
    m_maxLeavers->setObjectName(QStringLiteral("spnMaxLeavers"));
    // A percentage from 0 to 100 with one decimal, starting at 5, passed on as maxLeaversPercent.
    m_maxLeavers->setRange(0, 100);
    m_maxLeavers->setDecimals(1);
    m_maxLeavers->setValue(5);
    m_maxLeavers->setSuffix(QStringLiteral(" %"));
    m_plan->setObjectName(QStringLiteral("grdPlan"));
    m_plan->setHeaderLabels({QStringLiteral("Change"), QStringLiteral("Staff No"), QStringLiteral("Name"), QStringLiteral("Fields")});
    m_plan->setRootIsDecorated(false);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_apply->setEnabled(false);

    auto *browseButton = button(QStringLiteral("Browse…"), "cmdBrowse", this);
    auto *loadButton = button(QStringLiteral("Load"), "cmdLoad", this);
    auto *planButton = button(QStringLiteral("Plan"), "cmdPlan", this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browseButton);
    fileRow->addWidget(loadButton);
    auto *settings = new QFormLayout;
    settings->addRow(QStringLiteral("Staff number column"), m_key);
    settings->addRow(QStringLiteral("Leavers"), m_leavers);
    settings->addRow(QStringLiteral("Most leavers"), m_maxLeavers);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The same reason as the button helper: Return in the path box must not close the window.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    buttons->addButton(planButton, QDialogButtonBox::ActionRole);
    buttons->addButton(m_apply, QDialogButtonBox::ApplyRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_mapping, 1);
    layout->addLayout(settings);
    layout->addWidget(m_plan, 2);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);

    connect(browseButton, &QPushButton::clicked, this, &HrFeedWindow::browse);
    connect(loadButton, &QPushButton::clicked, this, &HrFeedWindow::load);
    connect(m_path, &QLineEdit::returnPressed, this, &HrFeedWindow::load);
    connect(planButton, &QPushButton::clicked, this, &HrFeedWindow::showPlan);
    connect(m_apply, &QPushButton::clicked, this, &HrFeedWindow::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each setting feeds options(), so changing it discards the shown plan and disables Apply.
    connect(m_key, &QComboBox::currentIndexChanged, this, &HrFeedWindow::clearPlan);
    connect(m_leavers, &QComboBox::currentIndexChanged, this, &HrFeedWindow::clearPlan);
    connect(m_maxLeavers, &QDoubleSpinBox::valueChanged, this, &HrFeedWindow::clearPlan);
    resize(720, 640);
}

void HrFeedWindow::browse()
{
    const QString path = m_chooseFile(this);
    // A cancelled chooser leaves the current feed as it is; a chosen file loads at once.
    if (path.isEmpty())
        return;
    m_path->setText(path);
    load();
}

void HrFeedWindow::load()
{
    // Everything from the last file is dropped before reading, so a failed read or caption lookup
    // leaves no feed loaded, and Plan then asks for one.
    clearPlan();
    m_feed.reset();
    m_mapping->setRowCount(0);
    m_key->clear();
    auto feed = readCsvFile(m_path->text().trimmed());
    if (!feed) {
        m_context.notifier().inform(feed.error());
        return;
    }
    const auto captions = CaptionTable::load(m_context.global().connection(ConnectionId::GlobalIDHR));
    if (!captions) {
        m_context.notifier().inform(captions.error());
        return;
    }
    // The leading empty caption stands for an unmapped column, which options skips.
    m_captions = QStringList{QString()};
    for (const FieldCaption &row : captions->rows())
        m_captions << row.caption;
    m_feed = std::move(feed).value();
    m_mapping->setRowCount(int(m_feed->header.size()));
    for (int row = 0; row < int(m_feed->header.size()); ++row) {
        auto *column = new QTableWidgetItem(m_feed->header.at(row));
        column->setFlags(column->flags() & ~Qt::ItemIsEditable);
        m_mapping->setItem(row, 0, column);
        auto *field = new QComboBox(m_mapping);
        field->setObjectName(QStringLiteral("cboField%1").arg(row));
        field->addItems(m_captions);
        // A column named like a field's caption feeds that field.
        field->setCurrentIndex(std::max(0, int(m_captions.indexOf(m_feed->header.at(row)))));
        connect(field, &QComboBox::currentIndexChanged, this, &HrFeedWindow::clearPlan);
        m_mapping->setCellWidget(row, 1, field);
        // The key list offers every column, and the first one added becomes the current key.
        m_key->addItem(m_feed->header.at(row));
    }
    m_summary->setText(QStringLiteral("%1 rows in %2. Choose the fields, then Plan.").arg(m_feed->rows.size()).arg(m_feed->fileName));
}

void HrFeedWindow::mapColumn(const QString &column, const QString &caption)
{
    for (int row = 0; row < m_mapping->rowCount(); ++row) {
        // Every row with that column name is set. A caption not in the list leaves the combo box
        // unchanged, and a real change clears the plan through the signal.
        if (m_mapping->item(row, 0)->text() == column)
            static_cast<QComboBox *>(m_mapping->cellWidget(row, 1))->setCurrentText(caption);
    }
}

HrSyncOptions HrFeedWindow::options() const
{
    HrSyncOptions o;
    o.keyColumn = m_key->currentText();
    o.leavers = static_cast<LeaverAction>(m_leavers->currentData().toInt());
    o.maxLeaversPercent = m_maxLeavers->value();
    // Mappings keep grid order and hold only the columns given a caption.
    for (int row = 0; row < m_mapping->rowCount(); ++row) {
        const QString caption = static_cast<QComboBox *>(m_mapping->cellWidget(row, 1))->currentText();
        if (!caption.isEmpty())
            o.mappings.push_back({m_mapping->item(row, 0)->text(), caption});
    }
    return o;
}

void HrFeedWindow::clearPlan()
{
    m_shownPlan.reset();
    m_plan->clear();
    m_apply->setEnabled(false);
}

void HrFeedWindow::showPlan()
{
    clearPlan();
    if (!m_feed) {
        m_context.notifier().inform(QStringLiteral("Load a feed file first: its columns are listed to be mapped."));
        return;
    }
    // The run uses the settings as they are now; any later change clears this plan.
    const HrFeedRun run(m_context, options());
    auto plan = run.plan(*m_feed);
    if (!plan) {
        m_context.notifier().inform(plan.error());
        return;
    }
    for (const PlannedChange &change : plan->changes) {
        auto *item = new QTreeWidgetItem(
            m_plan,
            {actionText(change.action), change.staffNumber, (change.forenames + QLatin1Char(' ') + change.surname).trimmed(), changedFields(change)});
        // The tooltip shows the whole field list when the column is too narrow for it.
        item->setToolTip(3, item->text(3));
    }
    QString summary = QStringLiteral("%1 added, %2 changed, %3 leavers.")
                          .arg(plan->count(ChangeAction::Add))
                          .arg(plan->count(ChangeAction::Update))
                          .arg(plan->count(ChangeAction::Leaver));
    // A refusal is appended to the counts and keeps Apply disabled, though the plan is still kept
    // and listed. Only when there is no refusal does an empty plan replace the summary.
    const auto refusal = run.refusal(*plan);
    if (refusal)
        summary += QLatin1Char(' ') + *refusal;
    else if (plan->isEmpty())
        summary = QStringLiteral("The card-holders are in step with the feed: nothing to change.");
    m_summary->setText(summary);
    m_shownPlan = std::move(plan).value();
    m_apply->setEnabled(!refusal);
}

void HrFeedWindow::apply()
{
    if (!m_shownPlan || !m_feed)
        return;
    const HrFeedRun run(m_context, options());
    // These are the settings the shown plan was built with, since any change would have cleared
    // it; the source name is built from the path alone.
    const auto outcome = run.apply(*m_shownPlan, HrFeedSource{m_path->text().trimmed(), {}, {}}.name());
    // The plan is copied before clearPlan resets m_shownPlan, so the counts below can still be
    // read.
    const HrSyncPlan applied = *m_shownPlan;
    // The plan is cleared whatever the outcome, so after a failure the user must plan again.
    clearPlan();
    if (!outcome) {
        m_context.notifier().inform(outcome.error());
        return;
    }
    QString message = QStringLiteral("The feed was applied: %1 added, %2 changed, %3 leavers.")
                          .arg(applied.count(ChangeAction::Add))
                          .arg(applied.count(ChangeAction::Update))
                          .arg(applied.count(ChangeAction::Leaver));
    // Problems from the apply are added below the counts, and the message reaches both the summary
    // and the user before the dialog closes.
    if (!outcome->problems.isEmpty())
        message += QStringLiteral("\n\nBut: ") + outcome->problems.join(QLatin1Char('\n'));
    m_summary->setText(message);
    m_context.notifier().inform(message);
    accept();
}

} // namespace qorid
