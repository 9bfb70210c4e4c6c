#pragma once
// The template editor ("Edit Templates"): the current template's card on a
// canvas, with a tool panel on its right (Size, Background, Employee, Logo,
// Signature, Preferences, Barcode, Exit), a canvas menu (Add Label, Add Data
// Label, Move Labels, Print) and a label menu (Change Font, Delete, Edit).
// The "&Edit" menu undoes and redoes every change (Ctrl+Z, Ctrl+Shift+Z);
// the status bar shows where the selection lies, in pixels and millimetres.
//
// A template with a back paired shows "Front" and "Back" tabs, each side a
// design of its own with the same tools and its own undo history; the
// "&Card" menu's "Add Back" and "Remove Back" pair and unpair, as steps of
// the front's history. "Exit" saves both sides.
//
// The window gathers the operator's input and calls the template design;
// the issue preferences and the test print belong to card printing, which
// hands them in.

#include "design/templatebacks.h"
#include "design/templatedesign.h"
#include "design/ui/fieldchooserdialog.h"
#include "design/ui/templatedetailsdialog.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QUndoGroup;

namespace qorid {

class EditorCanvas;
class Prompter;

// The commands of other subsystems the editor offers.
struct TemplateEditorServices {
    // "Preferences": the issue preferences of the template.
    std::function<void(QWidget *parent, const QString &idName)> issuePreferences;
    // "Print": the test print of the canvas.
    std::function<void(const CardModel &canvas)> testPrint;
};

inline const QString kChangedElsewhereQuestion =
    QStringLiteral("The ID \"%1\" was saved on another workstation after it was opened here. Do you wish to replace that version with yours?");

class TemplateEditor : public QDialog {
    Q_OBJECT
public:
    TemplateEditor(AppContext &context, TemplateEditorServices services, QWidget *parent = nullptr);
    ~TemplateEditor() override;

    // Loads the template `idName`; `qrRecord` is the card-holder a QR code
    // is drawn from.
    Status open(const QString &idName, const QSqlRecord &qrRecord = QSqlRecord());

    // The side on show: the front, or the back while its tab is current.
    TemplateDesign &design() { return showsBack() ? m_backDesign : m_design; }
    EditorCanvas *canvas() const { return showsBack() ? m_backCanvas : m_canvas; }
    TemplateDesign &frontDesign() { return m_design; }
    TemplateDesign &backDesign() { return m_backDesign; }
    // Whether a back is paired (and its tab there).
    bool hasBack() const { return m_hasBack; }
    bool showsBack() const;
    void showSide(CardSide side);
    QTabWidget *sideTabs() const { return m_sides; }
    QAction *addBackAction() const { return m_addBack; }
    QAction *removeBackAction() const { return m_removeBack; }
    QAction *shortEdgeAction() const { return m_shortEdge; }
    QPushButton *toolButton(const QString &caption) const;
    QMenu *canvasMenu() const { return m_canvasMenu; }
    QMenu *labelMenu() const { return m_labelMenu; }
    QAction *menuAction(const QString &caption) const;
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QLabel *statusPanel() const { return m_status; }
    QString selectedLabel() const { return m_selectedLabel; }
    void setSelectedLabel(const QString &name) { m_selectedLabel = name; }

    // Dialog choices the tests answer.
    using FontChooser = std::function<std::optional<CardFont>(const CardFont &preset)>;
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    void setPrompter(std::unique_ptr<Prompter> prompter);

    // The commands.
    void addLabel();
    void addDataLabel();
    void moveLabels();
    void printTest();
    void changeFont();
    void deleteLabel();
    void editCaption();
    void showDetails(DetailsGroup group);
    void editPreferences();
    void editBarcode();
    // "Add Back": pairs a new, empty back of the front's size or a chosen
    // template; "Remove Back" unpairs (the back template stays).
    void addBack();
    void removeBack();
    void turnBackOnShortEdge(bool shortEdge);
    // "Exit": asks whether to save; Yes saves and closes unless the save
    // fails, No closes.
    void exitEditor();

protected:
    void keyPressEvent(QKeyEvent *event) override;

public:
    // The window's close button runs "Exit".
    void reject() override;

private:
    void buildToolPanel();
    void buildMenus();
    void buildSides();
    void connectCanvas(EditorCanvas *canvas);
    // Shows or hides the Back tab as the store pairs the front now.
    void syncBack();
    Status openBack(const QString &back);
    // Puts the form's translated texts in place, where the site has them.
    void translate(QWidget &form) const;
    void fitToCard();
    void designChanged();
    void showSelection();
    bool saveDesign(TemplateDesign &side);
    std::optional<FieldChoice> chooseField(const QString &preselected, bool offerAddLabel);

    AppContext &m_context;
    TemplateEditorServices m_services;
    TemplateDesign m_design;     // the front
    TemplateDesign m_backDesign; // the back, once one was opened
    bool m_hasBack = false;
    bool m_backOpen = false; // m_backDesign holds a back opened since open()
    std::unique_ptr<QUndoGroup> m_undoGroup;
    QSqlRecord m_qrRecord;
    std::unique_ptr<Prompter> m_prompter;
    FontChooser m_chooseFont;
    QString m_selectedLabel;
    bool m_closing = false;
    EditorCanvas *m_canvas = nullptr;
    EditorCanvas *m_backCanvas = nullptr;
    QTabWidget *m_sides = nullptr;
    QAction *m_addBack = nullptr;
    QAction *m_removeBack = nullptr;
    QAction *m_shortEdge = nullptr;
    QWidget *m_toolPanel = nullptr;
    QMenuBar *m_menuBar = nullptr;
    std::optional<QPoint> m_menuPoint; // where the canvas menu was opened
    QSize m_fittedCard;                // the card size the width was last set for
    QMenu *m_canvasMenu = nullptr;
    QMenu *m_labelMenu = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QLabel *m_status = nullptr;
    QList<QPushButton *> m_toolButtons;
    QList<QAction *> m_actions;
};

} // namespace qorid
