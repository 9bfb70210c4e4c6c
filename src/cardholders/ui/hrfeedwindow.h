#pragma once
// File ▸ "HR Feed…": the nightly HR feed run by hand. Choose the CSV file
// and "Load" lists its columns; choose for each the card-holder field it
// feeds (by caption) and which column holds the staff number; "Plan" lists
// what the run would do (added / changed with the fields / leaver) without
// changing anything, and "Apply" applies that plan as qoridctl hr-sync does.

#include "cardholders/hrsync.h"
#include "frame/appcontext.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace qorid {

class HrFeedWindow : public QDialog {
    Q_OBJECT
public:
    explicit HrFeedWindow(AppContext &context, QWidget *parent = nullptr);

    // Asks for the feed file; empty when cancelled. The file dialogue unless
    // replaced (tests).
    using FileChooser = std::function<QString(QWidget *parent)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    void browse();
    // Reads the file named in the path box and lists its columns.
    void load();
    // Computes the plan of the mapping and shows it; nothing is changed.
    void showPlan();
    // Applies the plan shown (the guard is checked again).
    void apply();

    QLineEdit *pathBox() const { return m_path; }
    QTableWidget *mappingList() const { return m_mapping; }
    QComboBox *keyBox() const { return m_key; }
    QComboBox *leaversBox() const { return m_leavers; }
    QDoubleSpinBox *maxLeaversBox() const { return m_maxLeavers; }
    QTreeWidget *planList() const { return m_plan; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *applyButton() const { return m_apply; }
    // The captions offered for a column; the first entry, empty, leaves the
    // column out.
    QStringList captionChoices() const { return m_captions; }
    // Chooses the caption of a column of the list (tests and scripts of the
    // window).
    void mapColumn(const QString &column, const QString &caption);

private:
    HrSyncOptions options() const;
    void clearPlan();

    AppContext &m_context;
    FileChooser m_chooseFile;
    std::optional<CsvTable> m_feed;
    std::optional<HrSyncPlan> m_shownPlan;
    QStringList m_captions;
    QLineEdit *m_path;
    QTableWidget *m_mapping;
    QComboBox *m_key;
    QComboBox *m_leavers;
    QDoubleSpinBox *m_maxLeavers;
    QTreeWidget *m_plan;
    QLabel *m_summary;
    QPushButton *m_apply;
};

} // namespace qorid
