/*
 * The card template editor: a dialog with a front design and, when the store pairs one, a back
 * design, each shown on its own canvas in a tab and each with its own undo stack in one undo
 * group. A tool panel, a label menu, a canvas menu and a menu bar call into the design of the side
 * on show. Each push, undo or redo refreshes the canvases, refits the window and rewrites the
 * placement status. `open` must run first: it reads the front and stores the record that
 * `openBack` reuses. `syncBack` then adds or removes the back tab to follow the store's pairing.
 * Exiting asks one question and saves the front, then the back.
 */
#include "design/ui/templateeditor.h"

#include "design/barcodesettings.h"
#include "design/cardunits.h"
#include "design/fieldchoices.h"
#include "design/templatebackdesign.h"
#include "design/templatebacks.h"
#include "design/templatecommands.h"
#include "design/templatestore.h"
#include "design/ui/barcodesettingsdialog.h"
#include "design/ui/cardfontdialog.h"
#include "design/ui/dialogprompter.h"
#include "design/ui/editorcanvas.h"
#include "design/ui/fieldchooserdialog.h"
#include "design/ui/labellistdialog.h"
#include "design/ui/templatecommandrunner.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

namespace qorid {

namespace {

QString millimetres(int pixels) { return QString::number(CardPixels(pixels).toMm(), 'f', 1); }

// "Label1: left 100 px (26.5 mm), top 20 px (5.3 mm), 40 x 13 px (10.6 x 3.4 mm)"
QString placementStatus(const QString &what, const QRect &box)
{
    // Each single-argument .arg fills the lowest placeholder still left, so the calls must come in
    // the order %1 to %7; the last call fills %8 and %9 together.
    return QStringLiteral("%1: left %2 px (%3 mm), top %4 px (%5 mm), %6 x %7 px (%8 x %9 mm)")
        .arg(what)
        .arg(box.left())
        .arg(millimetres(box.left()))
        .arg(box.top())
        .arg(millimetres(box.top()))
        .arg(box.width())
        .arg(box.height())
        .arg(millimetres(box.width()), millimetres(box.height()));
}

// Gives the undo text that showDetails passes to changeRow. The photo group is captioned
// "Employee", like its tool button.
QString groupCaption(DetailsGroup group)
{
    switch (group) {
    case DetailsGroup::Size: return QStringLiteral("Size");
    case DetailsGroup::Background: return QStringLiteral("Background");
    case DetailsGroup::Photo: return QStringLiteral("Employee");
    case DetailsGroup::Logo: return QStringLiteral("Logo");
    case DetailsGroup::Signature: return QStringLiteral("Signature");
    }
    // Reached only for a value outside the enum; the caption is then empty.
    return {};
}

// A caption wholly in square brackets marks a data label in editCaption. The length check keeps
// mid(1, size - 2) from getting a negative length; "[]" yields an empty field name.
bool isBracketed(const QString &caption) { return caption.size() >= 2 && caption.startsWith(QLatin1Char('[')) && caption.endsWith(QLatin1Char(']')); }

} // namespace

// Order matters. The undo group must exist before buildMenus creates its undo and redo actions.
// m_canvasMenu must exist before its aboutToHide is connected. syncBack uses m_shortEdge,
// m_addBack and m_removeBack, which buildMenus creates, so it can only run after construction,
// from open.
TemplateEditor::TemplateEditor(AppContext &context, TemplateEditorServices services, QWidget *parent)
    : QDialog(parent), m_context(context), m_services(std::move(services)), m_design(context), m_backDesign(context),
      m_undoGroup(std::make_unique<QUndoGroup>()), m_prompter(std::make_unique<DialogPrompter>(this))
{
    setObjectName(QStringLiteral("frmEdttemp"));
    setWindowTitle(QStringLiteral("Edit Templates"));
    // Kept as a member so moveLabels, editBarcode and changeFont all use the same chooser.
    m_chooseFont = [this](const CardFont &preset) { return CardFontDialog::choose(this, preset, m_context.notifier()); };

    m_undoGroup->addStack(&m_design.undoStack());
    m_undoGroup->addStack(&m_backDesign.undoStack());
    // The front stack is active at first, to match the first and only tab.
    m_undoGroup->setActiveStack(&m_design.undoStack());
    buildSides();
    buildToolPanel();
    buildMenus();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("pnlPlacement"));
    // The window fits the card, not the status text: a long text wraps onto
    // a second line rather than widening the window (and with it the
    // canvas a label may be dropped on) whenever the selection changes.
    m_status->setWordWrap(true);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Two lines of text plus 4 pixels. The height is fixed, so wrapping never changes the window
    // height.
    m_status->setFixedHeight(2 * m_status->fontMetrics().lineSpacing() + 4);
    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("stbEditor"));
    // No grip, because fitToCard sets the window size.
    statusBar->setSizeGripEnabled(false);
    statusBar->addWidget(m_status, 1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_sides, 1);
    body->addWidget(m_toolPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar);

    // The back canvas is connected even while no back is paired, since syncBack may add it later.
    connectCanvas(m_canvas);
    connectCanvas(m_backCanvas);
    // The point belongs to that one opening of the menu: the same commands
    // from the menu bar add at the centre. The menu hides before its action
    // runs, so the point is forgotten only after the events of the moment.
    connect(m_canvasMenu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { m_menuPoint.reset(); }); });
    // Either side's history refreshes both canvases, because the status and window fit depend on
    // the side on show.
    connect(&m_design.undoStack(), &QUndoStack::indexChanged, this, &TemplateEditor::designChanged);
    connect(&m_backDesign.undoStack(), &QUndoStack::indexChanged, this, &TemplateEditor::designChanged);
    // Runs last, after every caption and object name it may look up has been set.
    translate(*this);
}

void TemplateEditor::buildSides()
{
    // The back canvas is built at once but is hidden and kept out of the tabs until syncBack finds
    // a pairing; it then becomes tab index 1.
    m_canvas = new EditorCanvas(m_design, this);
    m_backCanvas = new EditorCanvas(m_backDesign, this);
    m_backCanvas->setObjectName(QStringLiteral("pnlBackCanvas"));
    m_backCanvas->hide();
    m_sides = new QTabWidget(this);
    m_sides->setObjectName(QStringLiteral("tabSides"));
    m_sides->setAccessibleName(QStringLiteral("Card sides"));
    // Without a back there is one side and no tab bar; the canvas fills
    // the area as it always has.
    m_sides->setDocumentMode(true);
    m_sides->setTabBarAutoHide(true);
    m_sides->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_sides->addTab(m_canvas, QStringLiteral("Front"));
    // Ctrl+Z acts on the side on show because the undo group follows the tab. The selected label's
    // name belongs to the other side, so it is cleared.
    connect(m_sides, &QTabWidget::currentChanged, this, [this] {
        m_undoGroup->setActiveStack(&design().undoStack());
        m_selectedLabel.clear();
        designChanged();
        canvas()->setFocus();
    });
}

void TemplateEditor::connectCanvas(EditorCanvas *canvas)
{
    // Change Font, Delete and Edit in the label menu act on the name recorded here.
    connect(canvas, &EditorCanvas::labelMenuRequested, this, [this](const QString &name, const QPoint &at) {
        m_selectedLabel = name;
        m_labelMenu->popup(at);
    });
    // `at` places the popup on the screen; `onCanvas` is kept so addLabel and addDataLabel place
    // the new label where the click was.
    connect(canvas, &EditorCanvas::canvasMenuRequested, this, [this](const QPoint &at, const QPoint &onCanvas) {
        m_menuPoint = onCanvas;
        m_canvasMenu->popup(at);
    });
    connect(canvas, &EditorCanvas::selectionChanged, this, &TemplateEditor::showSelection);
}

// Index 1 counts as the back only while a back is paired.
bool TemplateEditor::showsBack() const { return m_hasBack && m_sides->currentIndex() == 1; }

void TemplateEditor::showSide(CardSide side)
{
    // Asking for the back of an unpaired card leaves the current tab as it is.
    if (side == CardSide::Back && !m_hasBack)
        return;
    m_sides->setCurrentIndex(side == CardSide::Back ? 1 : 0);
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::setPrompter(std::unique_ptr<Prompter> prompter) { m_prompter = std::move(prompter); }

Status TemplateEditor::open(const QString &idName, const QSqlRecord &qrRecord)
{
    WaitCursor wait;
    // If the front cannot be opened, nothing else in the editor changes and the error goes to the
    // caller.
    if (Status opened = m_design.open(idName, qrRecord); !opened)
        return opened;
    // Kept for openBack, which opens the back with the same record.
    m_qrRecord = qrRecord;
    // Lets exitEditor ask again for this opening after an earlier accept.
    m_closing = false;
    m_selectedLabel.clear();
    m_canvas->select({});
    showSide(CardSide::Front);
    // The back is read afresh with the front.
    m_backOpen = false;
    syncBack();
    // Refits the window to the newly opened card and shows the "Card" status.
    designChanged();
    return Status::success();
}

Status TemplateEditor::openBack(const QString &back)
{
    // The back unpaired and paired again keeps what was designed on it.
    if (m_backOpen && m_backDesign.idName().compare(back, Qt::CaseInsensitive) == 0)
        return Status::success();
    // On failure m_backOpen is left unset, so the next syncBack tries to open the back again.
    if (Status opened = m_backDesign.open(back, m_qrRecord); !opened)
        return opened;
    m_backOpen = true;
    m_backCanvas->select({});
    return Status::success();
}

// The tabs follow the store: a pairing made, undone or redone shows or
// hides the back. A paired back that cannot be opened is told, and the
// front is designed alone.
void TemplateEditor::syncBack()
{
    // The lookup has three outcomes. A read error is reported and counts as no back. An empty
    // result means no back. Otherwise the named back is opened.
    const auto pairing = TemplateBacks(TemplateStore(m_context).database()).backOf(m_design.idName());
    bool paired = false;
    if (!pairing) {
        m_context.notifier().inform(pairing.error());
    } else if (pairing->has_value()) {
        const Status opened = openBack((*pairing)->back);
        if (!opened)
            m_context.notifier().inform(opened.error());
        paired = opened.ok();
    }
    // The tick is only set from the store's value while a back is open; otherwise it is cleared
    // and disabled.
    m_shortEdge->setChecked(paired && (*pairing)->shortEdge);
    m_shortEdge->setEnabled(paired);
    // When the pairing state has not changed, the tabs and the Add/Remove actions already match
    // it.
    if (paired == m_hasBack)
        return;
    // This is set before the index changes, so the currentChanged handler already treats the card
    // as front only.
    m_hasBack = paired;
    if (paired) {
        m_sides->addTab(m_backCanvas, QStringLiteral("Back"));
    } else {
        // The front is selected before tab 1 is removed. The tab change then makes the front's
        // undo stack active and clears the selection.
        m_sides->setCurrentIndex(0);
        m_sides->removeTab(1);
        // removeTab does not delete the page, so the same canvas is added back on the next
        // pairing; until then it stays hidden.
        m_backCanvas->hide();
    }
    m_addBack->setEnabled(!paired);
    m_removeBack->setEnabled(paired);
}

void TemplateEditor::buildToolPanel()
{
    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QStringLiteral("pnlTools"));
    auto *layout = new QVBoxLayout(m_toolPanel);
    const struct {
        const char *caption;
        const char *name;
        std::function<void()> command;
    } tools[] = {
        {"Size", "cmdSize", [this] { showDetails(DetailsGroup::Size); }},
        {"Background", "cmdBackground", [this] { showDetails(DetailsGroup::Background); }},
        {"Employee", "cmdEmployee", [this] { showDetails(DetailsGroup::Photo); }},
        {"Logo", "cmdLogo", [this] { showDetails(DetailsGroup::Logo); }},
        {"Signature", "cmdSignature", [this] { showDetails(DetailsGroup::Signature); }},
        {"Preferences", "cmdPreferences", [this] { editPreferences(); }},
        {"Barcode", "cmdBarcode", [this] { editBarcode(); }},
        {"Exit", "cmdExit", [this] { exitEditor(); }},
    };
    // Each entry's command is copied into its connection, so the local table can end with this
    // function.
    for (const auto &tool : tools) {
        auto *button = new QPushButton(QString::fromLatin1(tool.caption), m_toolPanel);
        button->setObjectName(QString::fromLatin1(tool.name));
        // The canvas keeps the keyboard for the arrow keys; Enter clicks nothing.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, tool.command);
        layout->addWidget(button);
        // Kept so toolButton can find a button by its caption.
        m_toolButtons << button;
    }
    layout->addStretch();
}

void TemplateEditor::buildMenus()
{
    // Every action made here is also recorded in m_actions for menuAction.
    const auto add = [this](QMenu *menu, const QString &caption, const QString &name, void (TemplateEditor::*command)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, command);
        m_actions << action;
        return action;
    };
    m_canvasMenu = new QMenu(this);
    m_canvasMenu->setObjectName(QStringLiteral("popCanvas"));
    add(m_canvasMenu, QStringLiteral("Add Label"), QStringLiteral("mnuAddLabel"), &TemplateEditor::addLabel);
    add(m_canvasMenu, QStringLiteral("Add Data Label"), QStringLiteral("mnuAddDataLabel"), &TemplateEditor::addDataLabel);
    add(m_canvasMenu, QStringLiteral("Move Labels"), QStringLiteral("mnuMoveLabels"), &TemplateEditor::moveLabels);
    add(m_canvasMenu, QStringLiteral("Print"), QStringLiteral("mnuPrint"), &TemplateEditor::printTest);

    m_labelMenu = new QMenu(this);
    m_labelMenu->setObjectName(QStringLiteral("popLabel"));
    add(m_labelMenu, QStringLiteral("Change Font"), QStringLiteral("mnuChangeFont"), &TemplateEditor::changeFont);
    add(m_labelMenu, QStringLiteral("Delete"), QStringLiteral("mnuDelete"), &TemplateEditor::deleteLabel);
    add(m_labelMenu, QStringLiteral("Edit"), QStringLiteral("mnuEdit"), &TemplateEditor::editCaption);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuEditor"));
    QMenu *edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEditMenu"));
    m_undo = m_undoGroup->createUndoAction(this, QStringLiteral("&Undo"));
    m_undo->setObjectName(QStringLiteral("mnuUndo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = m_undoGroup->createRedoAction(this, QStringLiteral("&Redo"));
    m_redo->setObjectName(QStringLiteral("mnuRedo"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addAction(m_undo);
    edit->addAction(m_redo);
    // The shortcuts work wherever the focus is in the editor.
    addAction(m_undo);
    addAction(m_redo);
    edit->addSeparator();
    // The Edit menu shares the canvas menu's action objects. From the menu bar they run with no
    // m_menuPoint set.
    for (QAction *action : m_canvasMenu->actions())
        edit->addAction(action);

    QMenu *card = m_menuBar->addMenu(QStringLiteral("&Card"));
    card->setObjectName(QStringLiteral("mnuCardMenu"));
    // Both are kept so syncBack can enable whichever one applies.
    m_addBack = add(card, QStringLiteral("Add Back"), QStringLiteral("mnuAddBack"), &TemplateEditor::addBack);
    m_removeBack = add(card, QStringLiteral("Remove Back"), QStringLiteral("mnuRemoveBack"), &TemplateEditor::removeBack);
    m_removeBack->setEnabled(false);
    card->addSeparator();
    // For cards printed on both sides whose back is turned over the short
    // edge, as a printer's duplex "flip on short edge".
    m_shortEdge = card->addAction(QStringLiteral("Back Flips on Short Edge"));
    m_shortEdge->setObjectName(QStringLiteral("mnuShortEdge"));
    m_shortEdge->setCheckable(true);
    m_shortEdge->setEnabled(false);
    // triggered passes the new checked state as the shortEdge argument.
    connect(m_shortEdge, &QAction::triggered, this, &TemplateEditor::turnBackOnShortEdge);
    m_actions << m_shortEdge;
}

void TemplateEditor::translate(QWidget &form) const
{
    // A site without translations shows the captions as built.
    translateForm(form, m_context, UntranslatedForm::KeepTexts);
}

// Compares the current text, so after translation the translated caption must be given. Gives the
// first match, or nullptr when none matches.
QPushButton *TemplateEditor::toolButton(const QString &caption) const
{
    for (QPushButton *button : m_toolButtons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Same lookup as toolButton, over the menu and popup actions and the short-edge toggle.
QAction *TemplateEditor::menuAction(const QString &caption) const
{
    for (QAction *action : m_actions) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// The window fits the card: the canvas at least the card and 8 pixels, the
// width the tool panel and the canvas.
//
// Only a change of the card's size sets the width again: adding, moving or
// deleting a label keeps the width the window has (it grows only when the
// card would not fit).
void TemplateEditor::fitToCard()
{
    // The canvas lies in the tabs' page stack: each level's size is asked
    // again.
    for (QWidget *level = canvas(); level && level != this; level = level->parentWidget())
        level->updateGeometry();
    if (QLayout *box = layout())
        box->activate();
    const QSize hint = sizeHint();
    setMinimumSize(minimumSizeHint());
    const QSize card = design().card().size;
    // If the card's size is unchanged since the last fit, the width never shrinks below the
    // current width. After a size change, the width becomes the hint's width even when that is
    // narrower. The height never shrinks.
    const int width = card == m_fittedCard ? std::max(this->width(), hint.width()) : hint.width();
    m_fittedCard = card;
    resize(width, std::max(height(), hint.height()));
}

void TemplateEditor::designChanged()
{
    m_canvas->refresh();
    if (m_hasBack)
        m_backCanvas->refresh();
    fitToCard();
    showSelection();
}

void TemplateEditor::showSelection()
{
    // The selection and its bounding box come from the canvas on show.
    const std::vector<CanvasElement> &selection = canvas()->selection();
    const QRect box = canvas()->selectionRect();
    if (selection.empty()) {
        const QSize card = design().card().size;
        // With nothing selected, the whole card is reported from (0, 0).
        m_status->setText(placementStatus(QStringLiteral("Card"), QRect(QPoint(0, 0), card)));
        return;
    }
    const CanvasElement &first = selection.front();
    QString what;
    // Several elements are reported by count, for example "3 selected", with their joint box.
    if (selection.size() > 1)
        what = QStringLiteral("%1 selected").arg(selection.size());
    else if (first.isLabel())
        what = first.label;
    else if (first.isCode())
        what = design().card().codes.qr ? QStringLiteral("QR Code") : QStringLiteral("Barcode");
    else
        what = first.frame == CardFrameKind::Photo ? QStringLiteral("Employee")
            : first.frame == CardFrameKind::Logo   ? QStringLiteral("Logo")
                                                   : QStringLiteral("Signature");
    m_status->setText(placementStatus(what, box));
}

// ---------------------------------------------------------------------------
// Canvas and label menus

void TemplateEditor::addLabel()
{
    // Taken before the input box, whose event loop forgets it.
    const std::optional<QPoint> at = m_menuPoint;
    const std::optional<QString> caption = m_prompter->askText(kLabelInputCaption, kLabelInputPrompt, QString());
    // Cancel adds nothing; OK with an empty box adds an empty label.
    if (!caption)
        return;
    // `at` is empty when the command came from the menu bar. The name the design gives back
    // selects the new label.
    const QString name = design().addLabel(*caption, at);
    canvas()->select({CanvasElement{name, CardFrameKind::Photo}});
}

std::optional<FieldChoice> TemplateEditor::chooseField(const QString &preselected, bool offerAddLabel)
{
    const auto choices = dataLabelChoices(m_context);
    // A failure to read the field list is reported and counts as a cancel.
    if (!choices) {
        m_context.notifier().inform(choices.error());
        return std::nullopt;
    }
    FieldChooserDialog dialog(*choices, preselected, m_context.notifier(), this);
    translate(dialog);
    // The "add label" box is offered only when a data label is being added, not when one is
    // changed.
    dialog.cbxAddLabel()->setVisible(offerAddLabel);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

void TemplateEditor::addDataLabel()
{
    // Taken before the field chooser, whose event loop forgets it.
    const std::optional<QPoint> at = m_menuPoint;
    const std::optional<FieldChoice> choice = chooseField(QString(), true);
    if (!choice)
        return;
    const QString name = design().addDataLabel(choice->caption, choice->addLabel ? WithStaticLabel::Yes : WithStaticLabel::No, at);
    canvas()->select({CanvasElement{name, CardFrameKind::Photo}});
}

void TemplateEditor::editCaption()
{
    // m_selectedLabel is set by the label menu or by moveLabels' edit command; an unknown name
    // does nothing.
    const CardText *label = design().card().findText(m_selectedLabel);
    if (!label)
        return;
    // The name and text are copied out before any dialog opens, and the pointer is not read after
    // that.
    const QString name = label->name;
    const QString caption = label->text;
    if (isBracketed(caption)) {
        // For example, "[Surname]" preselects "Surname", and the chosen field goes back into
        // brackets. Cancelling leaves the caption unchanged.
        if (const std::optional<FieldChoice> choice = chooseField(caption.mid(1, caption.size() - 2), false))
            design().setCaption(name, QLatin1Char('[') + choice->caption + QLatin1Char(']'));
        return;
    }
    // Cancel keeps the caption. OK with an empty box sets an empty caption.
    if (const std::optional<QString> answer = m_prompter->askText(kLabelInputCaption, kLabelInputPrompt, caption))
        design().setCaption(name, *answer);
}

void TemplateEditor::changeFont()
{
    const CardText *label = design().card().findText(m_selectedLabel);
    if (!label)
        return;
    const QString name = label->name;
    if (const std::optional<CardFont> font = m_chooseFont(label->font))
        design().setFont({name}, *font);
}

void TemplateEditor::deleteLabel()
{
    // The recorded name is cleared only when the design reports that it deleted the label.
    if (design().deleteLabel(m_selectedLabel))
        m_selectedLabel.clear();
}

void TemplateEditor::moveLabels()
{
    LabelListCommands commands;
    // Goes through m_selectedLabel, so a caption edit from the list takes the same path as the
    // label menu.
    commands.editCaption = [this](const QString &name) {
        m_selectedLabel = name;
        editCaption();
    };
    // The list's font chooser starts from a default CardFont rather than from any label's font.
    commands.chooseFont = [this] { return m_chooseFont(CardFont{}); };
    commands.translate = [this](QWidget &form) { translate(form); };
    LabelListDialog dialog(design(), m_context.notifier(), std::move(commands), this);
    translate(dialog);
    dialog.placeBeside(*this);
    dialog.exec();
}

void TemplateEditor::printTest()
{
    // Test printing does nothing unless the caller supplied the service.
    if (m_services.testPrint)
        m_services.testPrint(design().card());
}

// ---------------------------------------------------------------------------
// Tool panel

void TemplateEditor::showDetails(DetailsGroup group)
{
    // The dialog starts from the frames as they are on the canvas.
    design().copyFramesIntoRow();
    // The dialog edits a copy of the row. Cancelling leaves the design untouched, and changeRow
    // applies the accepted row as one undo step.
    TemplateRow row = design().row();
    TemplateDetailsDialog dialog(m_context, row, this);
    translate(dialog);
    dialog.setNameVisible(false);
    // Only the group whose tool button was pressed is shown.
    for (const DetailsGroup each : {DetailsGroup::Size, DetailsGroup::Background, DetailsGroup::Photo, DetailsGroup::Logo, DetailsGroup::Signature})
        dialog.setGroupVisible(each, each == group);
    const bool pictureGroup = group == DetailsGroup::Background || group == DetailsGroup::Logo;
    // Edit appears only for the background and logo groups, and only when the EmployeeID
    // connection is not an MsSql backend.
    dialog.cmdEdit()->setVisible(pictureGroup && m_context.global().connection(ConnectionId::EmployeeID).kind() != BackendKind::MsSql);
    // Shrinks the dialog to the single group still shown.
    dialog.adjustSize();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A failed save was told to the operator by the design.
    if (!design().changeRow(row, groupCaption(group)))
        return;
}

void TemplateEditor::editPreferences()
{
    if (m_services.issuePreferences)
        m_services.issuePreferences(this, design().idName());
}

void TemplateEditor::editBarcode()
{
    const auto fields = cardHolderFieldCaptions(m_context);
    // The error is reported, but the dialog still opens with an empty field list.
    if (!fields)
        m_context.notifier().inform(fields.error());
    design().copyFramesIntoRow();
    TemplateRow row = design().row();
    BarcodeSettingsDialog dialog(readBarcodeSettings(row), fields ? *fields : QStringList(), design().card().size, m_context.notifier(), this);
    dialog.setFontChooser([this](const CardFont &preset) { return m_chooseFont(preset); });
    translate(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Settings reach the design only through the row copy and one changeRow undo step.
    writeBarcodeSettings(row, dialog.settings());
    // A failed save was told to the operator by the design.
    if (!design().changeRow(row, QStringLiteral("Barcode Settings")))
        return;
}

bool TemplateEditor::saveDesign(TemplateDesign &side)
{
    Notifier &notifier = m_context.notifier();
    const auto elsewhere = side.changedElsewhere();
    // If the check itself fails, the error is reported and nothing is saved.
    if (!elsewhere) {
        notifier.inform(elsewhere.error());
        return false;
    }
    // When the template was changed elsewhere, answering No keeps that version and the editor
    // stays open.
    if (*elsewhere && !notifier.ask(kChangedElsewhereQuestion.arg(side.idName())))
        return false;
    WaitCursor wait;
    if (const Status saved = side.save(); !saved) {
        notifier.inform(saved.error());
        return false;
    }
    return true;
}

// The one question covers both sides: Yes saves the front, then the back
// when one is paired or was changed before it was unpaired.
void TemplateEditor::exitEditor()
{
    // After an accept, a second close request, including reject, does nothing until open runs
    // again.
    if (m_closing)
        return;
    // A drag in progress on either side is ended before the question is asked.
    for (EditorCanvas *each : {m_canvas, m_backCanvas}) {
        if (each->isDragging())
            each->cancelDrag();
    }
    // Answering No closes the editor without saving either side.
    if (m_context.notifier().ask(kSaveChangesQuestion)) {
        if (!saveDesign(m_design))
            return; // the editor stays open with the error shown
        // A back that was opened is saved while it is still paired, or when it was changed before
        // being unpaired; an unmodified, unpaired back is skipped.
        const bool backToSave = m_backOpen && (m_hasBack || m_backDesign.isModified());
        if (backToSave && !saveDesign(m_backDesign))
            return;
    }
    m_closing = true;
    QDialog::done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------
// The back

void TemplateEditor::addBack()
{
    if (m_hasBack)
        return;
    // The front's name comes from m_design, not from the side on show.
    const QString front = m_design.idName();
    TemplateStore store(m_context);
    const auto names = store.templateNames();
    if (!names) {
        m_context.notifier().inform(names.error());
        return;
    }
    QStringList choices{kNewBackChoice};
    for (const QString &name : *names) {
        // The front itself is left out of the choices, whatever its case.
        if (name.compare(front, Qt::CaseInsensitive) != 0)
            choices << name;
    }
    const std::optional<QString> chosen = m_prompter->chooseName(kChooseBackPrompt, choices);
    if (!chosen)
        return;
    QString back = *chosen;
    if (back == kNewBackChoice) {
        // The new back is named from the front and the existing names. It is built from the
        // front's row at the screen's pixels per inch, and saved before any pairing is attempted.
        back = newBackName(front, *names);
        TemplateRow row = emptyBackRow(m_design.row(), back, screenPixelsPerInch(this));
        if (const Status saved = store.save(row); !saved) {
            m_context.notifier().inform(kUpdateProblem + saved.error());
            return;
        }
    }
    // The store refuses a back of another size, naming both sizes.
    if (const Status paired = changePairing(m_context, front, back, PairingChange::Pair); !paired) {
        m_context.notifier().inform(paired.error());
        return;
    }
    // The store is changed first. Only on success is the step pushed onto the front's stack, which
    // takes ownership of it; its callback re-syncs the tabs when undone or redone.
    m_design.undoStack().push(pairingStep(m_context, front, back, PairingChange::Pair, [this] { syncBack(); }).release());
    // Opens the back and adds its tab before the editor switches to it.
    syncBack();
    showSide(CardSide::Back);
}

void TemplateEditor::removeBack()
{
    if (!m_hasBack)
        return;
    const QString front = m_design.idName();
    const QString back = m_backDesign.idName();
    // As in addBack, the store is changed before the undo step is recorded.
    if (const Status unpaired = changePairing(m_context, front, back, PairingChange::Unpair); !unpaired) {
        m_context.notifier().inform(unpaired.error());
        return;
    }
    m_design.undoStack().push(pairingStep(m_context, front, back, PairingChange::Unpair, [this] { syncBack(); }).release());
    syncBack();
}

void TemplateEditor::turnBackOnShortEdge(bool shortEdge)
{
    // The setting is written to the store at once and is not an undo step.
    if (const Status turned = setBackTurnsOnShortEdge(m_context, m_design.idName(), shortEdge); !turned) {
        m_context.notifier().inform(turned.error());
        // The tick shows what is stored.
        m_shortEdge->setChecked(!shortEdge);
    }
}

// The window's close button and reject therefore go through the same save question as Exit.
void TemplateEditor::reject() { exitEditor(); }

void TemplateEditor::keyPressEvent(QKeyEvent *event)
{
    // Escape ends a drag; it never closes the editor unasked.
    if (event->key() == Qt::Key_Escape) {
        // With no drag in progress, Escape is still consumed.
        if (canvas()->isDragging())
            canvas()->cancelDrag();
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling.
    QDialog::keyPressEvent(event);
}

} // namespace qorid
