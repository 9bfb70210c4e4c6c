/*
 * Lists the template's labels with multi-selection and edits them as a group: aligning through
 * AlignLabelsDialog, caption and font changes through the commands supplied by the caller, and a
 * reset. m_list holds the rows. showRows rebuilds the tree from them, and takeSelection copies the
 * tree's selection back, so every command works from the rows. Changes reach the design through
 * placeLabels, either in writeRows (current positions and captions) or restoreOldValues (old
 * ones), or through setFont. Rejecting the dialog puts the old values back.
 */
#include "design/ui/labellistdialog.h"

#include "design/cardpainter.h"
#include "design/ui/alignlabelsdialog.h"
#include "frame/notifier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qorid {

LabelListDialog::LabelListDialog(TemplateDesign &design, Notifier &notifier, LabelListCommands commands, QWidget *parent)
    : QDialog(parent), m_design(design), m_notifier(notifier), m_commands(std::move(commands)), m_list(labelRowsOf(design.card(), WithMagStripe::No)),
      m_lvLabels(new QTreeWidget(this)), m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_cmdReset(new QPushButton(QStringLiteral("&Reset Form"), this)), m_cmdMove(new QPushButton(QStringLiteral("Move Label"), this)),
      m_cmdChangeCaption(new QPushButton(QStringLiteral("Change Caption"), this)),
      m_cmdChangeFont(new QPushButton(QStringLiteral("Change Font"), this))
{
    setObjectName(QStringLiteral("frmedtLabels"));
    setWindowTitle(QStringLiteral("Edit Labels"));

    m_lvLabels->setObjectName(QStringLiteral("lvLabels"));
    m_lvLabels->setColumnCount(kLabelColumnCount);
    QStringList titles;
    for (int column = 0; column < kLabelColumnCount; ++column)
        titles << labelColumnTitle(LabelColumn(column));
    m_lvLabels->setHeaderLabels(titles);
    for (int column = 0; column < kLabelColumnCount; ++column)
        m_lvLabels->setColumnHidden(column, !isLabelColumnShown(LabelColumn(column)));
    m_lvLabels->setRootIsDecorated(false);
    m_lvLabels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvLabels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's sorting stays off and header clicks go to sortByColumn, so the order lives in m_list
    // and tree item i is always row i, which takeSelection depends on.
    m_lvLabels->setSortingEnabled(false);
    m_lvLabels->header()->setSectionsClickable(true);
    m_lvLabels->header()->setSortIndicatorShown(false);
    m_lvLabels->setMinimumSize(420, 260);

    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdReset->setObjectName(QStringLiteral("cmdReset"));
    m_cmdMove->setObjectName(QStringLiteral("cmdMove"));
    m_cmdChangeCaption->setObjectName(QStringLiteral("cmdChangeCaption"));
    m_cmdChangeFont->setObjectName(QStringLiteral("cmdChangeFont"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {m_cmdMove, m_cmdChangeCaption, m_cmdChangeFont, m_cmdReset})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_lvLabels, 1);
    layout->addLayout(buttons);

    connect(m_lvLabels->header(), &QHeaderView::sectionClicked, this, &LabelListDialog::sortByColumn);
    connect(m_lvLabels, &QTreeWidget::itemSelectionChanged, this, &LabelListDialog::takeSelection);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdReset, &QPushButton::clicked, this, &LabelListDialog::resetForm);
    connect(m_cmdMove, &QPushButton::clicked, this, &LabelListDialog::moveLabel);
    connect(m_cmdChangeCaption, &QPushButton::clicked, this, &LabelListDialog::changeCaption);
    connect(m_cmdChangeFont, &QPushButton::clicked, this, &LabelListDialog::changeFont);

    // Shown sorted by caption.
    m_list.sortByCaption();
    showRows();
}

void LabelListDialog::placeBeside(const QWidget &editor)
{
    // adjustSize runs first so the clamping below uses the dialog's laid-out size; the list starts
    // one pixel right of the editor, level with its top.
    adjustSize();
    QPoint corner(editor.frameGeometry().right() + 1, editor.frameGeometry().top());
    // Where the room right of the editor is too small, the list keeps to the
    // screen's right edge.
    if (const QScreen *screen = editor.screen()) {
        const QRect available = screen->availableGeometry();
        // Clamped so the frame fits the available area. E.g. with the screen's available area
        // ending at x=1919, a width of 500 and the editor ending at 1600: x = min(1601, 1920-500)
        // = 1420. A dialog wider than the screen is kept at the left edge by the max.
        corner.setX(std::max(available.left(), std::min(corner.x(), available.right() + 1 - frameGeometry().width())));
        corner.setY(std::max(available.top(), std::min(corner.y(), available.bottom() + 1 - frameGeometry().height())));
    }
    move(corner);
}

void LabelListDialog::showRows()
{
    // Blocked so that clearing and setSelected do not fire itemSelectionChanged; otherwise
    // takeSelection would run against a half-built tree and overwrite the rows' selection.
    const QSignalBlocker quiet(m_lvLabels);
    m_lvLabels->clear();
    for (const LabelRow &row : m_list.rows()) {
        auto *item = new QTreeWidgetItem(m_lvLabels);
        for (int column = 0; column < kLabelColumnCount; ++column)
            item->setText(column, row.text(LabelColumn(column)));
        item->setSelected(row.selected);
    }
    // Whole captions and numbers, without scrolling sideways.
    for (int column = 0; column < kLabelColumnCount; ++column) {
        if (isLabelColumnShown(LabelColumn(column)))
            m_lvLabels->resizeColumnToContents(column);
    }
}

void LabelListDialog::takeSelection()
{
    std::vector<LabelRow> &rows = m_list.rows();
    // Bounded by both counts; it relies on tree item i being row i, as showRows builds them.
    for (int i = 0; i < m_lvLabels->topLevelItemCount() && i < int(rows.size()); ++i)
        rows[std::size_t(i)].selected = m_lvLabels->topLevelItem(i)->isSelected();
}

void LabelListDialog::selectLabels(const QStringList &names)
{
    // Names match without regard to case; every other row is deselected.
    for (LabelRow &row : m_list.rows())
        row.selected = names.contains(row.name, Qt::CaseInsensitive);
    showRows();
}

void LabelListDialog::sortByColumn(int column)
{
    m_list.sortBy(LabelColumn(column));
    showRows();
}

// Captions and fonts change a label's size: the list measures the rows
// again from the canvas.
void LabelListDialog::measureRows()
{
    for (LabelRow &row : m_list.rows()) {
        const QRect area = m_design.labelRect(row.name);
        // A null rect leaves that row's numbers unchanged.
        if (area.isNull())
            continue;
        row.width = area.width();
        row.height = area.height();
        // Left and top stay where they are; right and bottom follow the new size, e.g. left 40 and
        // width 120 give right 160.
        row.right = row.left + row.width;
        row.bottom = row.top + row.height;
    }
}

void LabelListDialog::writeRows(const QString &what)
{
    // Every row, selected or not, goes to the design in one placeLabels call, with `what` passed
    // through.
    std::vector<LabelPlacement> placements;
    for (const LabelRow &row : m_list.rows())
        placements.push_back({row.name, row.caption, QPoint(row.left, row.top)});
    m_design.placeLabels(placements, what);
}

void LabelListDialog::restoreOldValues(const QString &what)
{
    std::vector<LabelPlacement> placements;
    for (const LabelRow &row : m_list.rows())
        placements.push_back({row.name, row.oldCaption, QPoint(row.oldLeft, row.oldTop)});
    m_design.placeLabels(placements, what);
}

void LabelListDialog::placeAlignDialog(AlignLabelsDialog &dialog, int selectedCount) const
{
    dialog.adjustSize();
    // For one selected label the align dialog is centred on the screen; for several it opens at
    // the list's top-left corner.
    if (selectedCount == 1) {
        if (const QScreen *screen = this->screen())
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
        return;
    }
    dialog.move(frameGeometry().topLeft());
    // At the list's corner, but wholly on the screen, so that its buttons
    // stay reachable: checked once it is shown, when its frame is known.
    QTimer::singleShot(0, &dialog, [&dialog] {
        const QScreen *screen = dialog.screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QRect frame = dialog.frameGeometry();
        QPoint corner = frame.topLeft();
        corner.setX(std::max(available.left(), std::min(corner.x(), available.right() + 1 - frame.width())));
        corner.setY(std::max(available.top(), std::min(corner.y(), available.bottom() + 1 - frame.height())));
        dialog.move(corner);
    });
}

void LabelListDialog::moveLabel()
{
    const int selected = int(m_list.selectedRows().size());
    // With nothing selected, the button does nothing.
    if (selected == 0)
        return;
    AlignLabelsDialog dialog(m_list.rows(), m_notifier, this);
    if (m_commands.translate)
        m_commands.translate(dialog);
    // Spacing is offered only when more than one label is selected.
    dialog.setSpacingOffered(selected > 1);
    placeAlignDialog(dialog, selected);
    // While the align dialog is open, each `applied` redraws the list from m_list.
    connect(&dialog, &AlignLabelsDialog::applied, this, &LabelListDialog::showRows);
    if (dialog.exec() == QDialog::Accepted)
        dialog.runOperation();
    // Whatever the result, the rows reach the canvas.
    writeRows(QStringLiteral("Align Labels"));
    showRows();
}

void LabelListDialog::changeCaption()
{
    if (m_list.selectedRows().empty() || !m_commands.editCaption)
        return;
    // Names are collected before any caption is edited. Afterwards every row's caption is read
    // again from the card; a row whose label is not found keeps its caption.
    QStringList names;
    for (const LabelRow *row : m_list.selectedRows())
        names << row->name;
    for (const QString &name : names)
        m_commands.editCaption(name);
    for (LabelRow &row : m_list.rows()) {
        if (const CardText *label = m_design.card().findText(row.name))
            row.caption = label->text;
    }
    measureRows();
    showRows();
}

void LabelListDialog::changeFont()
{
    if (m_list.selectedRows().empty() || !m_commands.chooseFont)
        return;
    // The user is asked first; answering no, or cancelling the font choice, leaves everything as
    // it was.
    if (!m_notifier.ask(kFontChangeQuestion))
        return;
    const std::optional<CardFont> font = m_commands.chooseFont();
    if (!font)
        return;
    QStringList names;
    for (const LabelRow *row : m_list.selectedRows())
        names << row->name;
    // One setFont call covers every selected label; measureRows then picks up the new sizes.
    m_design.setFont(names, *font);
    measureRows();
    showRows();
}

void LabelListDialog::resetForm()
{
    // Old values go back first, so the rebuilt rows read the restored card.
    restoreOldValues(QStringLiteral("Reset Labels"));
    // Every text label now, the magnetic-stripe label too, in canvas order.
    m_list.setRows(labelRowsOf(m_design.card(), WithMagStripe::Yes));
    showRows();
}

void LabelListDialog::reject()
{
    // Any reject (Cancel, Esc or closing the window) puts back the old captions and positions
    // before the dialog closes.
    restoreOldValues(QStringLiteral("Restore Labels"));
    QDialog::reject();
}

} // namespace qorid
