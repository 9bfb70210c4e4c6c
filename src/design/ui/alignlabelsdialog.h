#pragma once
// The alignment dialog ("Align Labels"): sets one edge of the label list's
// selected rows to a value, or spaces them equally, or at a fixed pitch.
// It works only on the label list's rows; the label list writes them back
// to the canvas.

#include "design/labellist.h"

#include <QDialog>

class QButtonGroup;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qorid {

class Notifier;

class AlignLabelsDialog : public QDialog {
    Q_OBJECT
public:
    AlignLabelsDialog(std::vector<LabelRow> &rows, Notifier &notifier, QWidget *parent = nullptr);

    AlignParameters parameters() const;
    // "Space Equally" and "Space out" are offered only for more than one row.
    void setSpacingOffered(bool offered);

    // Runs the chosen operation on the rows; an error is shown with its text.
    void runOperation();

    QRadioButton *edgeButton(AlignEdge edge) const;
    QRadioButton *operationButton(AlignOperation operation) const;
    QSpinBox *spnSetEqual() const { return m_spnSetEqual; }
    QSpinBox *spnStartAt() const { return m_spnStartAt; }
    QSpinBox *spnRepeat() const { return m_spnRepeat; }
    QListWidget *lstWorkingOn() const { return m_lstWorkingOn; }
    QPushButton *cmdApply() const { return m_cmdApply; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

signals:
    // The rows were changed by "&Apply".
    void applied();

private:
    void showSmallestValue();
    void enableBoxes();

    std::vector<LabelRow> &m_rows;
    Notifier &m_notifier;
    QButtonGroup *m_edges;
    QButtonGroup *m_operations;
    QSpinBox *m_spnSetEqual;
    QSpinBox *m_spnStartAt;
    QSpinBox *m_spnRepeat;
    QListWidget *m_lstWorkingOn;
    QPushButton *m_cmdApply;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
