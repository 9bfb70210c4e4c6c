/*
 * Puts one PageEditor on screen and keeps the rules in it. Each handler runs the same cycle:
 * takeBoxes copies the typed text into the editor, the editor applies the change, and showEditor
 * rewrites every widget from the editor. Because of that cycle the form always shows the editor's
 * state. saveAndClose builds the definition, lets the operator overrule its doubts, and saves it
 * through m_store.
 */
#include "printing/ui/pageeditordialog.h"

#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"
#include "printing/ui/labelchoicedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

namespace {

// "Max Width" -> "edtMaxWidth".
QString boxObjectName(PageBox box) { return QStringLiteral("edt") + pageBoxCaption(box).remove(QLatin1Char(' ')); }

} // namespace

// buildForm must run before showEditor, which writes into the widgets it creates.
PageEditorDialog::PageEditorDialog(AppContext &context, PageEditor editor, QWidget *parent)
    : QDialog(parent), m_context(context), m_store(context), m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("frmEditPages"));
    setWindowTitle(QStringLiteral("Edit Standard Pages"));
    buildForm();
    showEditor();
}

void PageEditorDialog::buildForm()
{
    m_edtPageName = new QLineEdit(this);
    m_edtPageName->setObjectName(QStringLiteral("edtPageName"));
    m_edtPageName->setMaxLength(50);
    m_cboPaper = new QComboBox(this);
    m_cboPaper->setObjectName(QStringLiteral("cboPaper"));
    // The custom paper comes first, then the editor's papers in order; showEditor finds entries by
    // text, not by position.
    m_cboPaper->addItem(kCustomPaper);
    for (const PaperType &paper : m_editor.papers())
        m_cboPaper->addItem(paper.name);
    m_cboUnits = new QComboBox(this);
    m_cboUnits->setObjectName(QStringLiteral("cboUnits"));
    // The unit text chosen here is what chooseUnit passes to the editor.
    for (PageUnit unit : {PageUnit::Inches, PageUnit::Millimetres, PageUnit::Pixels})
        m_cboUnits->addItem(pageUnitText(unit));

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Page Name"), m_edtPageName);
    top->addRow(QStringLiteral("Paper"), m_cboPaper);
    top->addRow(QStringLiteral("Units"), m_cboUnits);

    auto *pageGroup = new QGroupBox(QStringLiteral("Page"), this);
    pageGroup->setObjectName(QStringLiteral("grpPage"));
    auto *labelGroup = new QGroupBox(QStringLiteral("Labels"), this);
    labelGroup->setObjectName(QStringLiteral("grpLabels"));
    auto *pageForm = new QFormLayout(pageGroup);
    auto *labelForm = new QFormLayout(labelGroup);
    // Each box's edit is stored at its enum value, and enum order sorts the boxes: those before
    // LabelTop go to the Page group, LabelTop and the rest to Labels.
    for (PageBox box : kAllPageBoxes) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(boxObjectName(box));
        m_boxes[static_cast<int>(box)] = edit;
        auto *caption = new QLabel(pageBoxCaption(box), this);
        // "edtMaxWidth".mid(3) gives "MaxWidth", so the caption becomes "lblMaxWidth".
        caption->setObjectName(QStringLiteral("lbl") + boxObjectName(box).mid(3));
        (static_cast<int>(box) < static_cast<int>(PageBox::LabelTop) ? pageForm : labelForm)->addRow(caption, edit);
    }
    m_cmdStandard = new QPushButton(QStringLiteral("Choose a Standard Page"), labelGroup);
    m_cmdStandard->setObjectName(QStringLiteral("cmdStandard"));
    labelForm->addRow(m_cmdStandard);

    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cmdCancel, QDialogButtonBox::RejectRole);

    auto *groups = new QGridLayout;
    groups->addWidget(pageGroup, 0, 0, Qt::AlignTop);
    groups->addWidget(labelGroup, 0, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addWidget(buttons);

    // textActivated fires only on the operator's choice, not on the setCurrentIndex calls in
    // showEditor, so redrawing never re-enters these handlers.
    connect(m_cboPaper, &QComboBox::textActivated, this, &PageEditorDialog::choosePaper);
    connect(m_cboUnits, &QComboBox::textActivated, this, &PageEditorDialog::chooseUnit);
    connect(m_cmdStandard, &QPushButton::clicked, this, &PageEditorDialog::chooseStandardLabel);
    connect(m_cmdOK, &QPushButton::clicked, this, &PageEditorDialog::saveAndClose);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PageEditorDialog::takeBoxes()
{
    // The paper and unit lists are not copied here; they reach the editor only through choosePaper
    // and chooseUnit.
    m_editor.setName(m_edtPageName->text());
    for (PageBox box : kAllPageBoxes)
        m_editor.setBoxText(box, m_boxes[static_cast<int>(box)]->text());
}

void PageEditorDialog::showEditor()
{
    m_edtPageName->setText(m_editor.name());
    // A paper or unit that is not listed shows as an empty choice.
    m_cboPaper->setCurrentIndex(m_cboPaper->findText(m_editor.paper(), Qt::MatchFixedString));
    m_cboUnits->setCurrentIndex(m_cboUnits->findText(m_editor.unit(), Qt::MatchFixedString));
    for (PageBox box : kAllPageBoxes)
        m_boxes[static_cast<int>(box)]->setText(m_editor.boxText(box));
    // The page width and height can be typed in only while the editor does not lock the size.
    for (PageBox box : {PageBox::PageWidth, PageBox::PageHeight})
        m_boxes[static_cast<int>(box)]->setEnabled(!m_editor.sizeLocked());
}

void PageEditorDialog::tellErrors(const QStringList &errors)
{
    // An empty list tells nothing; several errors go in one message, one per line.
    if (!errors.isEmpty())
        m_context.notifier().inform(errors.join(QLatin1Char('\n')));
}

void PageEditorDialog::choosePaper(const QString &paper)
{
    // The typed text is taken first so that showEditor's rewrite does not lose edits that were not
    // yet stored.
    takeBoxes();
    if (Status chosen = m_editor.choosePaper(paper); !chosen)
        tellErrors({chosen.error()});
    showEditor();
}

void PageEditorDialog::chooseUnit(const QString &unit)
{
    takeBoxes();
    tellErrors(m_editor.changeUnit(unit));
    showEditor();
}

void PageEditorDialog::chooseStandardLabel()
{
    LabelChoiceDialog dialog(m_store, m_context.notifier(), this);
    translateForm(dialog, m_context, UntranslatedForm::Tell);
    // Cancelling, or accepting without a sheet, leaves the editor and the boxes untouched.
    if (dialog.exec() != QDialog::Accepted || !dialog.chosenSheet())
        return;
    takeBoxes();
    tellErrors(m_editor.applyLabelSheet(*dialog.chosenSheet()));
    showEditor();
}

void PageEditorDialog::saveAndClose()
{
    takeBoxes();
    // A definition that cannot be built is reported, and the dialog stays open for correction.
    const auto page = m_editor.definition();
    if (!page) {
        m_context.notifier().inform(page.error());
        return;
    }
    // Doubts are only warnings: the operator can save anyway or return to the form.
    if (const QStringList doubts = pageDoubts(*page); !doubts.isEmpty()) {
        if (!m_context.notifier().ask(doubts.join(QLatin1Char('\n')) + QStringLiteral("\nSave the page anyway?")))
            return;
    }
    // The name the page was loaded under goes to the store along with the new definition.
    if (Status saved = m_store.save(*page, m_editor.originalName()); !saved) {
        m_context.notifier().inform(kPageUpdateProblem + QLatin1Char('\n') + saved.error());
        return;
    }
    accept();
}

} // namespace qorid
