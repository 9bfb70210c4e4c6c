#pragma once
// "Edit Standard Pages": one page definition's name, paper, unit and
// measures. The rules live in PageEditor; OK saves the row and closes, a
// failed save is told and the dialog stays open.

#include "printing/pageeditor.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qorid {

class AppContext;

// The message before the text of a failed save.
inline const QString kPageUpdateProblem = QStringLiteral("A Problem has occured while trying to update the ID table");

class PageEditorDialog : public QDialog {
    Q_OBJECT
public:
    PageEditorDialog(AppContext &context, PageEditor editor, QWidget *parent = nullptr);

    QLineEdit *edtPageName() const { return m_edtPageName; }
    QComboBox *cboPaper() const { return m_cboPaper; }
    QComboBox *cboUnits() const { return m_cboUnits; }
    QLineEdit *box(PageBox which) const { return m_boxes[static_cast<int>(which)]; }
    QPushButton *cmdStandard() const { return m_cmdStandard; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // The handlers of the lists and buttons.
    void choosePaper(const QString &paper);
    void chooseUnit(const QString &unit);
    void chooseStandardLabel();
    void saveAndClose();

private:
    void buildForm();
    void takeBoxes();
    void showEditor();
    void tellErrors(const QStringList &errors);

    AppContext &m_context;
    PageDefinitionStore m_store;
    PageEditor m_editor;
    QLineEdit *m_edtPageName = nullptr;
    QComboBox *m_cboPaper = nullptr;
    QComboBox *m_cboUnits = nullptr;
    std::array<QLineEdit *, kPageBoxCount> m_boxes{};
    QPushButton *m_cmdStandard = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};

} // namespace qorid
