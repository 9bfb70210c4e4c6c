/*
 * Shows one row per card-holder from a query, through EmployeeFingerprintsModel, in a read-only
 * table with single-row selection and toolbar buttons that act on the current row. Nothing loads
 * until the first show: prepare translates the form, settles the site code, then loads the grid.
 * Every input box and every card-writer launch go through m_ask and m_openCardWriter. The
 * constructor sets both, and the setters can replace them. Two flags decide whether the finger and
 * card-ID columns are shown, and applyColumnWidths reapplies them and retitles the toggle buttons.
 */
#include "biometrics/ui/employeefingerprintswindow.h"

#include "biometrics/cardwriter/writersettings.h"
#include "biometrics/ui/fingerprintupdateswindow.h"
#include "biometrics/ui/proxcardwindows.h"
#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/gridprinting.h"
#include "frame/ui/rolecommands.h"
#include "frame/ui/spreadsheetexportdialog.h"
#include "frame/ui/waitcursor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qorid {

using namespace terminals;

namespace {

// Key under which editPrintSettings stores, and print reads, this grid's print settings.
const QString kPrintName = QStringLiteral("frmfpEmp");
const QString kRegenerateQuestion = QStringLiteral("This routine should only be run if you are absolutely sure - Do you wish to continue?");

// Modal input box preset with the given text; cancel gives nullopt, OK gives the text as typed,
// possibly empty.
std::optional<QString> askWithInputBox(QWidget *parent, const QString &caption, const QString &prompt, const QString &preset)
{
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(preset);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace

EmployeeFingerprintsWindow::EmployeeFingerprintsWindow(AppContext &context, SqlQuery cardHolders, QWidget *parent)
    : QDialog(parent), m_context(context), m_cardHolders(std::move(cardHolders)), m_model(new EmployeeFingerprintsModel(this)),
      m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("frmFPEmp"));
    setWindowTitle(QStringLiteral("Employee Fingerprints"));
    // Defaults that the two setters can replace before the window is shown.
    m_ask = [this](const QString &caption, const QString &prompt, const QString &preset) { return askWithInputBox(this, caption, prompt, preset); };
    m_openCardWriter = [this](const cardwriter::CardWriterRequest &request) { openCardWriter(m_context, this, request); };

    m_grid->setObjectName(QStringLiteral("grdFingers"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; changes go through the buttons.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();

    auto *buttons = new QHBoxLayout;
    // Each button gets an object name, which button() and the rights filter below use to find it.
    const auto add = [&](const char *name, const char *caption, void (EmployeeFingerprintsWindow::*handler)()) {
        buttons->addWidget(addButton(QLatin1String(name), QLatin1String(caption), handler));
    };
    // Captions start as "Show", matching both flags being false; applyColumnWidths sets them again
    // after loading.
    add("cmdHideFPs", "Show FPs", &EmployeeFingerprintsWindow::toggleFingers);
    add("cmdHideCardID", "Show Card ID", &EmployeeFingerprintsWindow::toggleCardIds);
    add("cmdShowAll", "Show All", &EmployeeFingerprintsWindow::showAll);
    add("cmdSetBioID", "Set Bio ID", &EmployeeFingerprintsWindow::setBioId);
    add("cmdWriteCard", "Write Card", &EmployeeFingerprintsWindow::writeCard);
    // A check box rather than a button, so it is made directly instead of through add.
    m_quickWrite = new QCheckBox(QStringLiteral("Quick Write"), this);
    m_quickWrite->setObjectName(QStringLiteral("cbxQuickWrite"));
    buttons->addWidget(m_quickWrite);
    add("cmdRegenerate", "Regenerate IDs", &EmployeeFingerprintsWindow::regenerateIds);
    add("cmdFPReport", "FP Report", &EmployeeFingerprintsWindow::openChangeReport);
    add("cmdExcel", "Excel", &EmployeeFingerprintsWindow::exportToExcel);
    add("cmdPrintSettings", "Print Settings", &EmployeeFingerprintsWindow::editPrintSettings);
    add("cmdPrint", "Print", &EmployeeFingerprintsWindow::print);
    buttons->addStretch(1);
    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    // These names must match the object names given above, since they are the only link to the
    // controls.
    hideCommandsWithout(
        context, Right::BiometricUnits, *this,
        {QStringLiteral("cmdSetBioID"), QStringLiteral("cmdWriteCard"), QStringLiteral("cbxQuickWrite"), QStringLiteral("cmdRegenerate")});
    resize(1100, 600);
}

EmployeeFingerprintsWindow::~EmployeeFingerprintsWindow() = default;

// Parented to the window, so Qt owns and deletes it; also kept in m_buttons.
QPushButton *EmployeeFingerprintsWindow::addButton(const QString &objectName, const QString &caption, void (EmployeeFingerprintsWindow::*handler)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, handler);
    m_buttons << button;
    return button;
}

// Searches all descendants by object name and returns null when none matches.
QPushButton *EmployeeFingerprintsWindow::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

void EmployeeFingerprintsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Prevents a second show from prompting for the site code again or reloading the grid.
    if (!m_prepared)
        prepare();
}

void EmployeeFingerprintsWindow::prepare()
{
    // Set first, so a show after a direct call to prepare does not repeat it.
    m_prepared = true;
    translateForm(*this, m_context, UntranslatedForm::KeepTexts);
    settleSiteCodeOnOpening();
    loadGrid(m_cardHolders);
}

void EmployeeFingerprintsWindow::showProblem(const QString &text) { m_context.notifier().inform(text); }

void EmployeeFingerprintsWindow::settleSiteCodeOnOpening()
{
    // Either an error, which is reported without prompting, or a flag; false means the stored code
    // needs no prompt.
    const auto needed = storedSiteCodeNeedsPrompt(cardwriter::siteCode(m_context.settings()));
    if (!needed) {
        m_context.notifier().reportError(needed.error());
        return;
    }
    if (!*needed)
        return;
    // Cancel ends the loop. A rejected code asks again. An acceptable code is stored and ends the
    // loop even when storing fails.
    while (const auto typed = m_ask(kSiteCodeCaption, kOpeningSiteCodePrompt, QString())) {
        if (const auto problem = cardwriter::typedSiteCodeProblem(typed->trimmed())) {
            showProblem(*problem); // says why the prompt comes back
            continue;
        }
        if (Status stored = cardwriter::setSiteCode(m_context.settings(), typed->trimmed()); !stored)
            showProblem(stored.error());
        return;
    }
    // Cancelled: the window opens without a code; "Write Card" asks again.
}

void EmployeeFingerprintsWindow::loadGrid(const SqlQuery &cardHolders)
{
    // A 0..0 range shows a busy indicator until the callback sets a maximum. The null cancel text
    // gives no cancel button, and short loads under 500 ms never show the dialog.
    QProgressDialog progress(QStringLiteral("Loading Employees"), QString(), 0, 0, this);
    progress.setObjectName(QStringLiteral("frmProgress"));
    progress.setWindowTitle(QStringLiteral("Loading Employees"));
    progress.setMinimumDuration(500);
    WaitCursor wait;
    auto loaded =
        loadEmployeeFingerprints(m_context.global().connection(ConnectionId::EmployeeID), m_context.global().connection(ConnectionId::GlobalProd),
                                 cardHolders, [&progress](int index, int total, const QString &caption) {
                                     // Each step updates the maximum, position and label; the
                                     // callback always returns true.
                                     progress.setMaximum(total);
                                     progress.setValue(index);
                                     progress.setLabelText(caption);
                                     return true;
                                 });
    // Hides the progress dialog before any error message appears.
    progress.reset();
    // On failure the model keeps its previous grid.
    if (!loaded) {
        showProblem(loaded.error());
        return;
    }
    m_model->setGrid(std::move(loaded.value()));
    // Widths must be set again because the terminal columns may have changed.
    fillGrid();
}

void EmployeeFingerprintsWindow::fillGrid()
{
    // Every terminal column gets the same fixed width.
    for (int column = kFirstTerminalColumn; column < m_model->columnCount(); ++column)
        m_grid->setColumnWidth(column, kTerminalWidth);
    applyColumnWidths();
}

void EmployeeFingerprintsWindow::applyColumnWidths()
{
    // Widths are only set while shown, so showing again restores the fixed width.
    for (int finger = 0; finger < kFingerCount; ++finger) {
        m_grid->setColumnHidden(kFirstFingerColumn + finger, !m_fingersShown);
        if (m_fingersShown)
            m_grid->setColumnWidth(kFirstFingerColumn + finger, kFingerWidth);
    }
    // Standard ID and Wiegand ID are shown and hidden together.
    for (const int column : {int(kStandardIdColumn), int(kWiegandIdColumn)}) {
        m_grid->setColumnHidden(column, !m_cardIdsShown);
        if (m_cardIdsShown)
            m_grid->setColumnWidth(column, kCardIdWidth);
    }
    // Captions name the next action: while shown, the button offers "Hide".
    button(QStringLiteral("cmdHideFPs"))->setText(m_fingersShown ? QStringLiteral("Hide FPs") : QStringLiteral("Show FPs"));
    button(QStringLiteral("cmdHideCardID"))->setText(m_cardIdsShown ? QStringLiteral("Hide Card ID") : QStringLiteral("Show Card ID"));
}

std::optional<int> EmployeeFingerprintsWindow::currentRow() const
{
    // With no current index the row is -1, so row actions quietly do nothing without a selection.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    return row;
}

void EmployeeFingerprintsWindow::toggleFingers()
{
    m_fingersShown = !m_fingersShown;
    applyColumnWidths();
}

void EmployeeFingerprintsWindow::toggleCardIds()
{
    m_cardIdsShown = !m_cardIdsShown;
    applyColumnWidths();
}

// Only the grid changes; m_cardHolders stays as given, so the FP Report still uses the original
// query.
void EmployeeFingerprintsWindow::showAll() { loadGrid(allCardHoldersQuery()); }

void EmployeeFingerprintsWindow::setBioId()
{
    const auto row = currentRow();
    if (!row)
        return;
    const EmployeeFingerprintRow &person = m_model->grid().rows.at(static_cast<std::size_t>(*row));
    // The current identifier pre-fills the box.
    const auto typed = m_ask(QStringLiteral("New ID Num"), QStringLiteral("Please Enter an ID Num"), person.bioId);
    if (!typed)
        return;
    // checkedBioId's result, not the raw typed text, is what gets stored and shown.
    const auto bioId = checkedBioId(*typed);
    if (!bioId) {
        showProblem(bioId.error());
        return;
    }
    // Stored before the model changes, so the grid never shows an identifier that was not stored.
    if (Status stored = storeBioId(m_context, m_model->grid(), person.staffNo, *bioId); !stored) {
        showProblem(stored.error());
        return;
    }
    m_model->setBioId(*row, *bioId);
}

void EmployeeFingerprintsWindow::writeCard()
{
    const auto row = currentRow();
    if (!row)
        return;
    QString code = cardwriter::siteCode(m_context.settings());
    // Unlike at opening, the code is asked for once. Cancel or blank text ends silently, and a
    // rejected code shows why and ends. A valid code is stored for later writes.
    if (code.isEmpty()) {
        const auto typed = m_ask(kSiteCodeCaption, kWriteSiteCodePrompt, QString());
        if (!typed || typed->trimmed().isEmpty())
            return;
        code = typed->trimmed();
        if (const auto problem = writeSiteCodeProblem(code)) {
            showProblem(*problem);
            return;
        }
        if (Status stored = cardwriter::setSiteCode(m_context.settings(), code); !stored) {
            showProblem(stored.error());
            return;
        }
    }
    // With Quick Write ticked, the method stops here, after the site-code check, without opening
    // the writer.
    if (m_quickWrite->isChecked())
        return;
    showProblem(QStringLiteral("Please place the card on the writer"));
    // The request carries the row's identifier and the site code.
    m_openCardWriter({m_model->grid().rows.at(static_cast<std::size_t>(*row)).bioId, code});
}

void EmployeeFingerprintsWindow::regenerateIds()
{
    // After confirmation it only repeats the opening site-code check.
    if (!m_context.notifier().ask(kRegenerateQuestion))
        return;
    settleSiteCodeOnOpening();
}

void EmployeeFingerprintsWindow::openChangeReport()
{
    // Modal, and given the original card-holder query, not the "Show All" one.
    FingerprintUpdatesWindow report(m_context, m_cardHolders, this);
    report.exec();
}

// Passes the view itself, not the model.
void EmployeeFingerprintsWindow::exportToExcel() { exportGridToSpreadsheet(m_context, *m_grid, this); }

void EmployeeFingerprintsWindow::editPrintSettings()
{
    if (Status edited = editGridPrintSettings(m_context.settings(), kPrintName, this); !edited)
        showProblem(edited.error());
}

// The window title becomes the printout's title.
void EmployeeFingerprintsWindow::print() { printGrid(m_context.settings(), kPrintName, windowTitle(), *m_grid, this); }

} // namespace qorid
