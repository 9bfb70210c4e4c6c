#pragma once
// "Door Control": the timed door modes of the controllers, and the "Add
// Door Mode" dialog that adds them.

#include "access/doormodes.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QTimeEdit;

namespace qorid {

class AppContext;

// Opens "Door Control" modally (console function 8).
void openDoorControl(AppContext &context, QWidget *parent);

class DoorControlEditor : public QDialog {
    Q_OBJECT
public:
    explicit DoorControlEditor(AppContext &context, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    std::vector<DoorModeRow> gridRows() const;

    void addDoorModes();
    void deleteDoorMode();
    // Exit: stores the selected row and closes.
    void exitEditor();
    void reject() override;

private:
    void loadRows();
    void showRow(int row, const DoorModeRow &mode);
    void saveRow(int row);
    void revertRow(int row);
    void selectionMoved(int currentRow, int previousRow);

    AppContext &m_context;
    DoorModes m_modes;
    QTableWidget *m_grid;
};

// "Add Door Mode": gathers a unit, a period, a type and the days.
class AddDoorModeDialog : public QDialog {
    Q_OBJECT
public:
    AddDoorModeDialog(AppContext &context, const std::vector<DoorController> &controllers, QWidget *parent = nullptr);

    NewDoorMode mode() const;
    void accept() override;

private:
    AppContext &m_context;
    QComboBox *m_unit;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
    QComboBox *m_type;
    std::vector<QCheckBox *> m_days;
};

} // namespace qorid
