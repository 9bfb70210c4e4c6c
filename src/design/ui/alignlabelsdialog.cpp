/*
 * Builds the form for aligning label rows: an edge group, an operation group with three number
 * boxes, a read-only list of the selected rows' captions, and Apply, OK and Cancel buttons. The
 * dialog keeps a reference to the caller's row vector, so that vector must outlive it, and Apply
 * runs alignRows on it in place, reporting failure through the notifier. Both button groups use
 * enum values as button ids, which is how parameters() turns the checked buttons back into
 * AlignEdge and AlignOperation. Clicking an edge refills the position boxes, and clicking an
 * operation enables only the boxes it uses.
 */
#include "design/ui/alignlabelsdialog.h"

#include "frame/notifier.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace qorid {

namespace {

// Makes a spin box spanning the whole int range, negatives included; `step` is the arrow
// increment, 5 for the two position boxes and 1 for the repeat box.
QSpinBox *wholeNumberBox(QWidget *parent, const QString &name, int step)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    // Whole numbers without limits.
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    box->setSingleStep(step);
    return box;
}

} // namespace

AlignLabelsDialog::AlignLabelsDialog(std::vector<LabelRow> &rows, Notifier &notifier, QWidget *parent)
    : QDialog(parent), m_rows(rows), m_notifier(notifier), m_edges(new QButtonGroup(this)), m_operations(new QButtonGroup(this)),
      m_spnSetEqual(wholeNumberBox(this, QStringLiteral("spnSetEqual"), 5)), m_spnStartAt(wholeNumberBox(this, QStringLiteral("spnStartAt"), 5)),
      m_spnRepeat(wholeNumberBox(this, QStringLiteral("spnRepeat"), 1)), m_lstWorkingOn(new QListWidget(this)),
      m_cmdApply(new QPushButton(QStringLiteral("&Apply"), this)), m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("FrmAlignLabels"));
    setWindowTitle(QStringLiteral("Align Labels"));

    auto *edgeGroup = new QGroupBox(QStringLiteral("Edge"), this);
    edgeGroup->setObjectName(QStringLiteral("rgEdge"));
    auto *edgeLayout = new QVBoxLayout(edgeGroup);
    // Each edge button's group id is its enum value, so checkedId() maps straight back to
    // AlignEdge; the caption also builds the object name, e.g. "Left" gives "rbLeft".
    const std::pair<AlignEdge, const char *> edges[] = {
        {AlignEdge::Left, "Left"}, {AlignEdge::Right, "Right"}, {AlignEdge::Top, "Top"}, {AlignEdge::Bottom, "Bottom"}};
    for (const auto &[edge, caption] : edges) {
        auto *button = new QRadioButton(QString::fromLatin1(caption), edgeGroup);
        button->setObjectName(QStringLiteral("rb") + QString::fromLatin1(caption));
        m_edges->addButton(button, int(edge));
        edgeLayout->addWidget(button);
    }
    // A default edge must be checked before showSmallestValue runs at the end of the constructor,
    // or checkedId() would return -1.
    m_edges->button(int(AlignEdge::Left))->setChecked(true);

    auto *alignGroup = new QGroupBox(QStringLiteral("Align"), this);
    alignGroup->setObjectName(QStringLiteral("gbAlign"));
    auto *alignLayout = new QFormLayout(alignGroup);
    // Creates one operation radio button registered under its enum value as id, and returns it so
    // it can serve as the label of a form row.
    const auto operation = [&](AlignOperation value, const QString &caption, const QString &name) {
        auto *button = new QRadioButton(caption, alignGroup);
        button->setObjectName(name);
        m_operations->addButton(button, int(value));
        return button;
    };
    // Only Set Equal has its value box on its own row; Start at and Repeat every are separate rows
    // that enableBoxes ties to Space out.
    alignLayout->addRow(operation(AlignOperation::SetEqual, QStringLiteral("Set Equal"), QStringLiteral("rbSetEqual")), m_spnSetEqual);
    alignLayout->addRow(operation(AlignOperation::SpaceEqually, QStringLiteral("Space Equally"), QStringLiteral("rbSpaceEqually")));
    alignLayout->addRow(operation(AlignOperation::SpaceOut, QStringLiteral("Space out"), QStringLiteral("rbSpaceOut")));
    alignLayout->addRow(QStringLiteral("Start at:"), m_spnStartAt);
    alignLayout->addRow(QStringLiteral("Repeat every"), m_spnRepeat);
    m_operations->button(int(AlignOperation::SetEqual))->setChecked(true);

    m_lstWorkingOn->setObjectName(QStringLiteral("lstWorkingOn"));
    m_lstWorkingOn->setSelectionMode(QAbstractItemView::NoSelection);
    // The list is filled once here from the rows marked selected; it is not refilled after Apply.
    for (const LabelRow &row : m_rows) {
        if (row.selected)
            m_lstWorkingOn->addItem(row.caption);
    }
    auto *workingOn = new QVBoxLayout;
    workingOn->addWidget(new QLabel(QStringLiteral("Working on "), this));
    workingOn->addWidget(m_lstWorkingOn);

    m_cmdApply->setObjectName(QStringLiteral("cmdApply"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdApply);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto *top = new QHBoxLayout;
    top->addWidget(edgeGroup);
    top->addWidget(alignGroup);
    top->addLayout(workingOn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // idClicked fires on user clicks, so the two direct calls at the end of the constructor set
    // the starting values and enabled states.
    connect(m_edges, &QButtonGroup::idClicked, this, &AlignLabelsDialog::showSmallestValue);
    connect(m_operations, &QButtonGroup::idClicked, this, &AlignLabelsDialog::enableBoxes);
    // Apply changes m_rows in place and then emits applied so the owner can pick up the changed
    // rows; OK only closes the dialog through accept and runs no operation itself.
    connect(m_cmdApply, &QPushButton::clicked, this, [this] {
        runOperation();
        emit applied();
    });
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    showSmallestValue();
    enableBoxes();
}

QRadioButton *AlignLabelsDialog::edgeButton(AlignEdge edge) const { return qobject_cast<QRadioButton *>(m_edges->button(int(edge))); }

QRadioButton *AlignLabelsDialog::operationButton(AlignOperation operation) const
{
    return qobject_cast<QRadioButton *>(m_operations->button(int(operation)));
}

// Reads the widgets into a fresh AlignParameters on each call; nothing is cached, so the result
// reflects any edit made since the last read.
AlignParameters AlignLabelsDialog::parameters() const
{
    AlignParameters parameters;
    parameters.edge = AlignEdge(m_edges->checkedId());
    parameters.operation = AlignOperation(m_operations->checkedId());
    parameters.setEqual = m_spnSetEqual->value();
    parameters.startAt = m_spnStartAt->value();
    parameters.repeatEvery = m_spnRepeat->value();
    return parameters;
}

// Enables or disables only the two spacing buttons; Set Equal stays available either way.
void AlignLabelsDialog::setSpacingOffered(bool offered)
{
    operationButton(AlignOperation::SpaceEqually)->setEnabled(offered);
    operationButton(AlignOperation::SpaceOut)->setEnabled(offered);
}

// On show and whenever the edge changes.
void AlignLabelsDialog::showSmallestValue()
{
    // Both position boxes are preset to the same value taken from the selected rows for the
    // current edge, so anything typed into them is overwritten whenever an edge button is clicked.
    const int smallest = smallestSelectedValue(m_rows, parameters().edge);
    m_spnSetEqual->setValue(smallest);
    m_spnStartAt->setValue(smallest);
}

void AlignLabelsDialog::enableBoxes()
{
    // Start at and Repeat every serve only Space out; with Space Equally chosen all three boxes
    // are disabled.
    const AlignOperation chosen = parameters().operation;
    m_spnSetEqual->setEnabled(chosen == AlignOperation::SetEqual);
    m_spnStartAt->setEnabled(chosen == AlignOperation::SpaceOut);
    m_spnRepeat->setEnabled(chosen == AlignOperation::SpaceOut);
}

void AlignLabelsDialog::runOperation()
{
    // On success nothing is shown, and the dialog stays open in both cases since this never closes
    // it.
    if (const Status aligned = alignRows(m_rows, parameters()); !aligned)
        m_notifier.inform(aligned.error());
}

} // namespace qorid
