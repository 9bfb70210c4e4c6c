#pragma once
// The "Employee Fingerprints" window (form frmFPEmp): one row per
// card-holder with the fingerprint server's record (identifier, Wiegand
// card, fingers, administrator), the access card and PIN, and the access on
// every online terminal. Sets identifiers, writes them onto proximity cards
// through the card writer and opens the change report "FP Updates".

#include "biometrics/cardwriter/proxcommands.h"
#include "biometrics/terminals/employeefingerprints.h"
#include "biometrics/ui/employeefingerprintsmodel.h"
#include "platform/db/sqlquery.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class QTableView;

namespace qorid {

class AppContext;

// An input box: caption, prompt, preset; nothing when cancelled.
using TextQuestion = std::function<std::optional<QString>(const QString &caption, const QString &prompt, const QString &preset)>;
// Opens the card writer with the value to write.
using CardWriterOpener = std::function<void(const cardwriter::CardWriterRequest &request)>;

class EmployeeFingerprintsWindow : public QDialog {
    Q_OBJECT

public:
    using enum EmployeeFingerprintsModel::Column;
    static constexpr int kFingerWidth = 100;
    static constexpr int kCardIdWidth = 80;
    static constexpr int kTerminalWidth = 100;

    // `cardHolders`: the main window's card-holder query.
    EmployeeFingerprintsWindow(AppContext &context, SqlQuery cardHolders, QWidget *parent = nullptr);
    ~EmployeeFingerprintsWindow() override;

    // For the tests: input boxes and the card writer stand-ins.
    void setTextQuestion(TextQuestion ask) { m_ask = std::move(ask); }
    void setCardWriterOpener(CardWriterOpener open) { m_openCardWriter = std::move(open); }

    QTableView *grid() const { return m_grid; }
    const EmployeeFingerprintsModel &model() const { return *m_model; }
    QPushButton *button(const QString &objectName) const;
    QCheckBox *quickWriteBox() const { return m_quickWrite; }
    const terminals::EmployeeFingerprintGrid &data() const { return m_model->grid(); }

    // Opening: the site code, then the grid.
    void prepare();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *addButton(const QString &objectName, const QString &caption, void (EmployeeFingerprintsWindow::*handler)());
    void loadGrid(const SqlQuery &cardHolders);
    void fillGrid();
    void applyColumnWidths();
    std::optional<int> currentRow() const;
    void showProblem(const QString &text);
    // Asks until an acceptable code is typed or the operator cancels.
    void settleSiteCodeOnOpening();

    void toggleFingers();
    void toggleCardIds();
    void showAll();
    void setBioId();
    void writeCard();
    void regenerateIds();
    void openChangeReport();
    void exportToExcel();
    void editPrintSettings();
    void print();

    AppContext &m_context;
    SqlQuery m_cardHolders;
    TextQuestion m_ask;
    CardWriterOpener m_openCardWriter;
    bool m_fingersShown = false;
    bool m_cardIdsShown = false;
    bool m_prepared = false;

    EmployeeFingerprintsModel *m_model;
    QTableView *m_grid;
    QCheckBox *m_quickWrite = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace qorid
