/*
 * Lists each unit read from InstalledUnits in a grid, lets the operator tick Installed and edit
 * Display Name, and writes the result back on leaving. The grid rows stay in the order of
 * m_listed. gridUnits copies m_listed and overlays the two editable columns row by row, and
 * storeUnits passes both the listed and the edited lists to InstalledUnits::store. Exit and
 * closing the window both store, but only Exit keeps the dialog open when the store fails.
 */
#include "access/ui/installedunitseditor.h"

#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Column order of the grid, with ColumnCount sizing it. The clock id and clock number stay in
// every row in hidden columns.
enum Column {
    UnitName,
    Side,
    Installed,
    DisplayName,
    ClockId,
    ClockNumber,
    ColumnCount
};

} // namespace

InstalledUnitsEditor::InstalledUnitsEditor(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_units(context), m_grid(new QTableWidget(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("frmInstalledUnits"));
    setWindowTitle(QStringLiteral("Installed Units"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("List of Units."), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(caption);
    m_grid->setObjectName(QStringLiteral("grdUnits"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Unit Name"), QStringLiteral("Side"), QStringLiteral("Installed"),
                                       QStringLiteral("Display Name"), QStringLiteral("ICLOCKID"), QStringLiteral("CLOCK_NUMBER")});
    m_grid->setColumnHidden(ClockId, true);
    m_grid->setColumnHidden(ClockNumber, true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(exit, &QPushButton::clicked, this, &InstalledUnitsEditor::exitEditor);
    layout->addWidget(exit, 0, Qt::AlignRight);
    resize(640, 420);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
    loadUnits();
}

void InstalledUnitsEditor::loadUnits()
{
    // When the open fails, the error is shown and both the grid and m_listed stay empty.
    WaitCursor wait;
    auto units = m_units.open();
    if (!units) {
        m_context.notifier().reportError(units.error());
        return;
    }
    m_listed = std::move(units).value();
    showUnits();
}

void InstalledUnitsEditor::showUnits()
{
    m_grid->setRowCount(int(m_listed.size()));
    for (int row = 0; row < int(m_listed.size()); ++row) {
        const ListedUnit &unit = m_listed[size_t(row)];
        m_grid->setItem(row, UnitName, readOnlyItem(unit.unitName));
        m_grid->setItem(row, Side, readOnlyItem(unit.side));
        auto *installed = new QTableWidgetItem;
        // Biometric units are shown, not switched here.
        installed->setFlags(unit.biometric ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        installed->setCheckState(unit.installed ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, Installed, installed);
        // Display names are editable only for units that are not biometric.
        auto *name = unit.biometric ? readOnlyItem(unit.displayName) : new QTableWidgetItem(unit.displayName);
        m_grid->setItem(row, DisplayName, name);
        m_grid->setItem(row, ClockId, readOnlyItem(QString::number(unit.clockId)));
        m_grid->setItem(row, ClockNumber, readOnlyItem(QString::number(unit.clockNumber)));
    }
    m_grid->resizeColumnsToContents();
}

std::vector<ListedUnit> InstalledUnitsEditor::gridUnits() const
{
    std::vector<ListedUnit> units = m_listed;
    // Stops at the shorter of the grid and the list. Only the installed flag and the display name
    // come from the grid; every other field is copied from m_listed.
    for (int row = 0; row < m_grid->rowCount() && row < int(units.size()); ++row) {
        units[size_t(row)].installed = m_grid->item(row, Installed)->checkState() == Qt::Checked;
        units[size_t(row)].displayName = m_grid->item(row, DisplayName)->text();
    }
    return units;
}

bool InstalledUnitsEditor::storeUnits()
{
    // An edit still open in the grid counts.
    m_grid->setCurrentItem(nullptr);
    WaitCursor wait;
    const std::vector<ListedUnit> edited = gridUnits();
    // store receives the last listed state along with the edited one. After a success the edited
    // list becomes m_listed, the baseline passed to the next store.
    if (Status stored = m_units.store(m_listed, edited); !stored) {
        m_context.notifier().reportError(stored.error());
        return false;
    }
    m_listed = edited;
    return true;
}

void InstalledUnitsEditor::exitEditor()
{
    // accept closes without going through reject, so a successful Exit stores only once.
    if (storeUnits())
        accept();
}

void InstalledUnitsEditor::reject()
{
    // Closing the window stores like Exit; a failure has been shown.
    (void)storeUnits();
    // The window closes even when the store failed.
    QDialog::reject();
}

} // namespace qorid
