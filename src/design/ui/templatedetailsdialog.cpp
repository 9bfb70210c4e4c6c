/*
 * Edits one template row in "ID Details": its name, size, background placement and file, and the
 * photo, logo and signature frames. Spin boxes and check boxes are bound to row columns through
 * m_integers and m_flags, and each binding keeps the value first shown, so OK writes back only
 * columns that changed. Picture files are checked and loaded on OK, stored through m_pictures, and
 * may then be edited. A logo frame of no size takes its picture's size. The file, colour and
 * picture-editor dialogs are reached through callables set in the constructor.
 */
#include "design/ui/templatedetailsdialog.h"

#include "design/templatetables.h"
#include "design/ui/imageeditor.h"
#include "frame/appcontext.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Every bound spin box accepts -99999 to 99999.
constexpr int kMeasureLimit = 99999;

// The group arrays (m_groups, m_frames, m_sizeButtons, m_browseButtons) are indexed by the enum's
// value.
int indexOf(DetailsGroup group) { return int(group); }

double logicalPixelsPerInch(const QWidget *widget)
{
    // Falls back to 96 when the widget has no screen.
    const QScreen *screen = widget->screen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

// ---------------------------------------------------------------------------
// ColourBox

ColourBox::ColourBox(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setMinimumSize(40, 20);
    setCursor(Qt::PointingHandCursor);
    // Paints the default colour, so an unbound box still shows its colour.
    setColour(m_colour);
}

void ColourBox::setColour(TemplateColour colour)
{
    m_colour = colour;
    QPalette shown = palette();
    shown.setColor(QPalette::Window, colour.toColor());
    setPalette(shown);
}

void ColourBox::mousePressEvent(QMouseEvent *event)
{
    // A disabled box (transparency off) ignores clicks; the press still reaches QFrame.
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked();
    QFrame::mousePressEvent(event);
}

// ---------------------------------------------------------------------------
// TemplateDetailsDialog

TemplateDetailsDialog::TemplateDetailsDialog(AppContext &context, TemplateRow &row, QWidget *parent)
    : QDialog(parent), m_context(context), m_notifier(context.notifier()), m_row(row),
      m_pictures(context.global().connection(ConnectionId::EmployeeID).kind(), context.settings().globalSystemDirectory()), m_pixelsPerInch(0.0)
{
    setObjectName(QStringLiteral("frmIDDetails"));
    setWindowTitle(QStringLiteral("ID Details"));
    // Returns an empty text on cancel, which browse() treats as no choice.
    m_chooseFile = [this](const QString &current) { return QFileDialog::getOpenFileName(this, QString(), current, kPictureFileFilter); };
    m_chooseColour = [this](const QColor &current) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, this);
        // An invalid colour means the colour dialog was cancelled.
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    m_editPicture = [this](const QImage &picture) -> std::optional<QImage> {
        ImageEditor editor(m_context, picture, this);
        return editor.exec() == QDialog::Accepted ? std::optional<QImage>(editor.editedPicture()) : std::nullopt;
    };

    m_edtName = new QLineEdit(this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    // Kept so that writeBoundFields writes the name only when it was changed.
    m_shownName = m_row.idName();
    m_edtName->setText(m_shownName);
    m_nameRow = new QFormLayout;
    m_nameRow->addRow(QStringLiteral("Name"), m_edtName);

    // Each builder also fills its group's slots in m_frames and m_sizeButtons, and for the
    // background and logo groups m_browseButtons.
    m_groups[indexOf(DetailsGroup::Size)] = buildSizeGroup();
    m_groups[indexOf(DetailsGroup::Background)] = buildBackgroundGroup();
    m_groups[indexOf(DetailsGroup::Photo)] = buildFrameGroup(DetailsGroup::Photo, QStringLiteral("Employee Image"), QStringLiteral("Emp"));
    m_groups[indexOf(DetailsGroup::Logo)] = buildFrameGroup(DetailsGroup::Logo, QStringLiteral("Logo Image"), QStringLiteral("Logo"));
    m_groups[indexOf(DetailsGroup::Signature)] = buildFrameGroup(DetailsGroup::Signature, QStringLiteral("Signature"), QStringLiteral("Sig"));
    // The signature group is built and bound but hidden; its columns are written back only if its
    // boxes change.
    setGroupVisible(DetailsGroup::Signature, false);

    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdEdit = new QPushButton(QStringLiteral("Edit"), this);
    m_cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdEdit);
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto *grid = new QGridLayout;
    grid->addWidget(m_groups[indexOf(DetailsGroup::Size)], 0, 0);
    grid->addWidget(m_groups[indexOf(DetailsGroup::Background)], 0, 1);
    grid->addWidget(m_groups[indexOf(DetailsGroup::Photo)], 1, 0);
    grid->addWidget(m_groups[indexOf(DetailsGroup::Logo)], 1, 1);
    grid->addWidget(m_groups[indexOf(DetailsGroup::Signature)], 2, 0);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_nameRow);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &TemplateDetailsDialog::acceptValues);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdEdit, &QPushButton::clicked, this, &TemplateDetailsDialog::editStoredPicture);
    m_edtName->setFocus();
}

QSpinBox *TemplateDetailsDialog::boundSpin(const QString &column, const QString &name)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(-kMeasureLimit, kMeasureLimit);
    // The value read here becomes the binding's `shown` baseline on the next line.
    box->setValue(m_row.integer(column, 0));
    m_integers.push_back({box, column, box->value()});
    return box;
}

QCheckBox *TemplateDetailsDialog::boundCheck(const QString &caption, const QString &column, const QString &name)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setChecked(m_row.flag(column));
    m_flags.push_back({box, column, box->isChecked()});
    return box;
}

ColourBox *TemplateDetailsDialog::colourBox(const QString &column, const QString &name)
{
    auto *box = new ColourBox(this);
    box->setObjectName(name);
    // A text that is not a colour leaves the box as it is.
    if (const auto colour = m_row.colour(column))
        box->setColour(*colour);
    // Each box opens the colour dialog for itself.
    connect(box, &ColourBox::clicked, this, [this, box] { chooseColour(box); });
    return box;
}

void TemplateDetailsDialog::bindTransparency(QCheckBox *transparent, QLabel *label, ColourBox *box)
{
    // The label and colour box are enabled only while "Transparent" is checked; calling it once at
    // once sets the starting state.
    const auto follow = [label, box](bool on) {
        label->setEnabled(on);
        box->setEnabled(on);
    };
    follow(transparent->isChecked());
    connect(transparent, &QCheckBox::toggled, this, follow);
}

QGroupBox *TemplateDetailsDialog::buildSizeGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Template Size( in pixels)"), this);
    m_edtWidth = boundSpin(tid::ILENGTH, QStringLiteral("edtWidth"));
    m_edtHeight = boundSpin(tid::IHEIGHT, QStringLiteral("edtHeight"));
    // The size group has no Left or Top box, so changeSize offers size only for it.
    m_frames[indexOf(DetailsGroup::Size)] = {nullptr, nullptr, m_edtWidth, m_edtHeight};
    auto *button = new QPushButton(QStringLiteral("Change Size"), group);
    button->setObjectName(QStringLiteral("cmdSizeChange"));
    m_sizeButtons[indexOf(DetailsGroup::Size)] = button;
    connect(button, &QPushButton::clicked, this, [this] { changeSize(DetailsGroup::Size); });
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Width"), m_edtWidth);
    form->addRow(QStringLiteral("Height"), m_edtHeight);
    form->addRow(button);
    return group;
}

QGroupBox *TemplateDetailsDialog::buildBackgroundGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Background Image"), this);
    m_cboPlacement = new QComboBox(group);
    m_cboPlacement->setObjectName(QStringLiteral("cboPlacement"));
    for (const Placement placement : {Placement::Centre, Placement::Normal, Placement::Proportional, Placement::Stretch})
        m_cboPlacement->addItem(placementText(placement));
    // Gives -1 when the row's placement text is not listed. The drop-down then shows nothing, and
    // placement is written back only if a listed entry is picked.
    m_shownPlacement = m_cboPlacement->findText(m_row.text(tid::APLACEMENT), Qt::MatchFixedString);
    m_cboPlacement->setCurrentIndex(m_shownPlacement);

    m_edtBackFile = new QLineEdit(group);
    m_edtBackFile->setObjectName(QStringLiteral("edtBackFile"));
    auto *browse = new QPushButton(QStringLiteral("..."), group);
    browse->setObjectName(QStringLiteral("cmdBackBrowse"));
    m_browseButtons[indexOf(DetailsGroup::Background)] = browse;
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(m_edtBackFile); });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_edtBackFile);
    fileRow->addWidget(browse);

    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Image Placement"), m_cboPlacement);
    form->addRow(QStringLiteral("Load Image from"), fileRow);
    return group;
}

QGroupBox *TemplateDetailsDialog::buildFrameGroup(DetailsGroup which, const QString &caption, const QString &prefix)
{
    struct Columns {
        QString visible, left, top, width, height, transparent, colour;
    };
    Columns columns;
    switch (which) {
    case DetailsGroup::Photo:
        // The photo and logo columns include transparency; the signature (default case) has none
        // and returns before they would be used.
        columns = {tid::LEMPIMGOFF, tid::IEMPLEFT, tid::IEMPTOP, tid::IEMPWIDTH, tid::IEMPHEIGHT, tid::ATRANSPARENT, tid::TRANCOLOUR};
        break;
    case DetailsGroup::Logo:
        columns = {tid::LLOGOIMGOFF, tid::ILOGOLEFT, tid::ILOGOTOP, tid::ILOGOWIDTH, tid::ILOGOHEIGHT, tid::ALOGOTRANSPARENT, tid::ALOGOTRANCOLOUR};
        break;
    default: columns = {tid::ASIGVISIBLE, tid::ASIGLEFT, tid::ASIGTOP, tid::ASIGWIDTH, tid::ASIGHEIGHT, {}, {}}; break;
    }

    auto *group = new QGroupBox(caption, this);
    auto *form = new QFormLayout(group);
    QCheckBox *visible = boundCheck(QStringLiteral("Visible"), columns.visible, QStringLiteral("cbx%1Visible").arg(prefix));
    form->addRow(visible);
    // Taken by reference so that the boxes made below fill this group's slot.
    FrameBoxes &boxes = m_frames[indexOf(which)];
    boxes.left = boundSpin(columns.left, QStringLiteral("edt%1Left").arg(prefix));
    boxes.top = boundSpin(columns.top, QStringLiteral("edt%1Top").arg(prefix));
    boxes.width = boundSpin(columns.width, QStringLiteral("edt%1Width").arg(prefix));
    boxes.height = boundSpin(columns.height, QStringLiteral("edt%1Height").arg(prefix));
    form->addRow(QStringLiteral("Left"), boxes.left);
    form->addRow(QStringLiteral("Top"), boxes.top);
    form->addRow(QStringLiteral("Width"), boxes.width);
    form->addRow(QStringLiteral("Height"), boxes.height);
    auto *sizeButton = new QPushButton(QStringLiteral("Change Size"), group);
    sizeButton->setObjectName(QStringLiteral("cmd%1Size").arg(prefix));
    m_sizeButtons[indexOf(which)] = sizeButton;
    connect(sizeButton, &QPushButton::clicked, this, [this, which] { changeSize(which); });
    form->addRow(sizeButton);

    // The signature group ends here, with no transparency or file row.
    if (which == DetailsGroup::Signature) {
        m_cbxSigVisible = visible;
        return group;
    }
    QCheckBox *transparent = boundCheck(QStringLiteral("Transparent"), columns.transparent, QStringLiteral("cbx%1Transparent").arg(prefix));
    auto *colourLabel = new QLabel(QStringLiteral("Transparent colour"), group);
    ColourBox *colour = colourBox(columns.colour, QStringLiteral("shp%1Colour").arg(prefix));
    bindTransparency(transparent, colourLabel, colour);
    form->addRow(transparent);
    form->addRow(colourLabel, colour);

    // The photo group has transparency but no file row; only the logo group continues past this
    // point.
    if (which == DetailsGroup::Photo) {
        m_cbxEmpVisible = visible;
        m_cbxEmpTransparent = transparent;
        m_shpEmpColour = colour;
        return group;
    }
    m_cbxLogoVisible = visible;
    m_cbxLogoTransparent = transparent;
    m_shpLogoColour = colour;
    m_edtLogoFile = new QLineEdit(group);
    m_edtLogoFile->setObjectName(QStringLiteral("edtLogoFile"));
    auto *browse = new QPushButton(QStringLiteral("..."), group);
    browse->setObjectName(QStringLiteral("cmdLogoBrowse"));
    m_browseButtons[indexOf(DetailsGroup::Logo)] = browse;
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(m_edtLogoFile); });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_edtLogoFile);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Load Image from"), fileRow);
    return group;
}

void TemplateDetailsDialog::setGroupVisible(DetailsGroup group, bool visible) { m_groups[indexOf(group)]->setVisible(visible); }

void TemplateDetailsDialog::setNameVisible(bool visible) { m_nameRow->setRowVisible(m_edtName, visible); }

bool TemplateDetailsDialog::isGroupVisible(DetailsGroup group) const { return !m_groups[indexOf(group)]->isHidden(); }

QPushButton *TemplateDetailsDialog::sizeButton(DetailsGroup group) const { return m_sizeButtons[indexOf(group)]; }

QPushButton *TemplateDetailsDialog::browseButton(DetailsGroup group) const { return m_browseButtons[indexOf(group)]; }

// Matches the exact captions "Left", "Top", "Width" and "Height"; any other caption, or Left/Top
// of the size group, gives null.
QSpinBox *TemplateDetailsDialog::measureBox(DetailsGroup group, const QString &caption) const
{
    const FrameBoxes &boxes = m_frames[indexOf(group)];
    if (caption == QLatin1String("Left"))
        return boxes.left;
    if (caption == QLatin1String("Top"))
        return boxes.top;
    if (caption == QLatin1String("Width"))
        return boxes.width;
    if (caption == QLatin1String("Height"))
        return boxes.height;
    return nullptr;
}

void TemplateDetailsDialog::chooseColour(ColourBox *box)
{
    // A cancelled colour dialog leaves the box unchanged.
    if (const std::optional<QColor> chosen = m_chooseColour(box->colour().toColor()))
        box->setColour(TemplateColour::fromRgb(*chosen));
}

void TemplateDetailsDialog::browse(QLineEdit *fileBox)
{
    const QString chosen = m_chooseFile(fileBox->text());
    if (!chosen.isEmpty())
        fileBox->setText(chosen);
}

void TemplateDetailsDialog::changeSize(DetailsGroup group)
{
    const FrameBoxes &boxes = m_frames[indexOf(group)];
    // Only the size group lacks a Left box, so only it opens the size dialog without position.
    const bool position = boxes.left != nullptr;
    PixelMeasures measures{boxes.height->value(), boxes.width->value(), position ? boxes.left->value() : 0, position ? boxes.top->value() : 0};
    // A pixels-per-inch of zero (as constructed) or less means the screen's logical dpi is used.
    SizeDialog dialog(m_notifier, m_pixelsPerInch > 0 ? m_pixelsPerInch : logicalPixelsPerInch(this), this);
    dialog.showPixels(measures, position ? SizeBoxes::SizeAndPosition : SizeBoxes::SizeOnly);
    // On Cancel the spin boxes keep their values; on OK the row itself is not touched until
    // acceptValues.
    if (dialog.exec() != QDialog::Accepted)
        return;
    measures = dialog.pixels();
    boxes.height->setValue(measures.height);
    boxes.width->setValue(measures.width);
    if (position) {
        boxes.left->setValue(measures.left);
        boxes.top->setValue(measures.top);
    }
}

bool TemplateDetailsDialog::checkPictureFile(QLineEdit *fileBox, const QString &missingMessage, std::optional<QImage> &held)
{
    const QString path = fileBox->text();
    // An empty file box is not an error: nothing is loaded and `held` stays empty.
    if (path.isEmpty())
        return true;
    // The path must name an existing regular file. On failure focus goes back to the box so it can
    // be corrected.
    if (!QFileInfo(path).isFile()) {
        m_notifier.inform(missingMessage);
        fileBox->setFocus();
        return false;
    }
    auto picture = loadPictureFile(path);
    if (!picture) {
        m_notifier.inform(picture.error());
        fileBox->setFocus();
        return false;
    }
    // Only a picture that loaded is handed back for storing.
    held = *picture;
    return true;
}

void TemplateDetailsDialog::writeBoundFields()
{
    // Each column is written only when its box differs from what was first shown.
    if (m_edtName->text() != m_shownName)
        m_row.setText(tid::IDNAME, m_edtName->text());
    for (const IntegerBinding &binding : m_integers) {
        if (binding.box->value() != binding.shown)
            m_row.setInteger(binding.column, binding.box->value());
    }
    for (const FlagBinding &binding : m_flags) {
        if (binding.box->isChecked() != binding.shown)
            m_row.setFlag(binding.column, binding.box->isChecked());
    }
    // Index -1 (nothing listed matched) is never written.
    if (m_cboPlacement->currentIndex() != m_shownPlacement && m_cboPlacement->currentIndex() >= 0)
        m_row.setText(tid::APLACEMENT, m_cboPlacement->currentText());
}

void TemplateDetailsDialog::storePicture(const QString &column, const QString &path, const QImage &held)
{
    const auto stored = m_pictures.storeLoadedFile(path, held);
    if (!stored) {
        m_notifier.inform(stored.error());
        return;
    }
    // On a failed store the message is shown and the column keeps its old value.
    m_row.setValue(column, *stored);
}

void TemplateDetailsDialog::acceptValues()
{
    // The file boxes are trimmed first, so the checks and the stores all use the same path.
    m_edtBackFile->setText(m_edtBackFile->text().trimmed());
    m_edtLogoFile->setText(m_edtLogoFile->text().trimmed());
    if (m_edtName->text().isEmpty()) {
        m_notifier.inform(kNameRequired);
        m_edtName->setFocus();
        return;
    }
    std::optional<QImage> background;
    std::optional<QImage> logo;
    // The logo is checked only after the background passes, and nothing is written to the row
    // until both pass.
    if (!checkPictureFile(m_edtBackFile, kBackgroundMissing, background) || !checkPictureFile(m_edtLogoFile, kLogoMissing, logo))
        return;

    // Fields are written before the pictures, so sizeLogoFrame below overrides any logo size that
    // was just written from the boxes.
    writeBoundFields();
    if (background)
        storePicture(tid::GBACKIMAGE, m_edtBackFile->text(), *background);
    if (logo)
        storePicture(tid::GLOGOIMAGE, m_edtLogoFile->text(), *logo);
    if (background)
        offerEdit(kEditBackgroundQuestion, tid::GBACKIMAGE, *background);
    if (logo) {
        offerEdit(kEditLogoQuestion, tid::GLOGOIMAGE, *logo);
        // `logo` was passed by reference to offerEdit, so the frame takes the edited picture's
        // size, except under "MSSQL" where it keeps the loaded size.
        sizeLogoFrame(logo->size());
    }
    // Both transparent colours are written on every OK, changed or not.
    m_row.setText(tid::TRANCOLOUR, m_shpEmpColour->colour().text());
    m_row.setText(tid::ALOGOTRANCOLOUR, m_shpLogoColour->colour().text());
    accept();
}

void TemplateDetailsDialog::storeHeldPicture(const QString &column, const QImage &held)
{
    const auto stored = m_pictures.storeHeld(held);
    if (!stored) {
        m_notifier.inform(stored.error());
        return;
    }
    m_row.setValue(column, *stored);
}

// The edit question. Only an edited picture is stored again: No, or a
// cancelled editor, keeps what was stored from the file (its own bytes, or
// under "MSSQL" the one numbered file).
void TemplateDetailsDialog::offerEdit(const QString &question, const QString &column, QImage &held)
{
    if (!m_notifier.ask(question))
        return;
    const std::optional<QImage> edited = m_editPicture(held);
    if (!edited)
        return;
    // The edited picture is stored over what was stored from the file.
    storeHeldPicture(column, *edited);
    // Under "MSSQL" the held picture stays as loaded.
    if (m_pictures.driver() != BackendKind::MsSql)
        held = *edited;
}

// The logo is drawn fitted into its frame, so a frame the operator sized
// keeps its size whatever the picture's; only a frame of no size takes the
// picture's.
void TemplateDetailsDialog::sizeLogoFrame(QSize picture)
{
    const FrameBoxes &boxes = m_frames[indexOf(DetailsGroup::Logo)];
    // If either dimension is zero or less, both are replaced. For example, a 120 x 0 frame with a
    // 300 x 100 picture becomes 300 x 100.
    if (boxes.width->value() > 0 && boxes.height->value() > 0)
        return;
    boxes.width->setValue(picture.width());
    boxes.height->setValue(picture.height());
    // The row is written directly because this can run after writeBoundFields, or from "Edit",
    // where OK may never write the boxes again.
    m_row.setInteger(tid::ILOGOWIDTH, picture.width());
    m_row.setInteger(tid::ILOGOHEIGHT, picture.height());
}

// "Edit" on a picture file chosen in the group's file box but not stored
// yet: the editor works on the file, and what it gives back (or the file as
// it is, when cancelled) is stored; the file box is emptied so that OK does
// not load the file over the edit.
bool TemplateDetailsDialog::editChosenFile(DetailsGroup group, QLineEdit *fileBox, const QString &missingMessage, const QString &column)
{
    // False lets editStoredPicture try the next source; true means this call handled "Edit", even
    // when it only showed an error.
    if (!isGroupVisible(group) || fileBox->text().trimmed().isEmpty())
        return false;
    fileBox->setText(fileBox->text().trimmed());
    std::optional<QImage> held;
    // A missing or unreadable file has already been reported; returning true stops other pictures
    // from being offered.
    if (!checkPictureFile(fileBox, missingMessage, held) || !held)
        return true;
    const std::optional<QImage> edited = m_editPicture(*held);
    if (edited)
        storeHeldPicture(column, *edited);
    else
        storePicture(column, fileBox->text(), *held);
    // Emptied so that OK does not load the file again over the stored edit.
    fileBox->clear();
    if (column == tid::GLOGOIMAGE)
        sizeLogoFrame(edited ? edited->size() : held->size());
    return true;
}

bool TemplateDetailsDialog::editStored(DetailsGroup group, const QString &column, const QString &what)
{
    if (!isGroupVisible(group))
        return false;
    const QVariant value = m_row.value(column);
    // A null or empty column means nothing is stored, so the next source is tried.
    if (value.isNull() || value.toByteArray().isEmpty())
        return false;
    const auto held = m_pictures.read(value, what);
    // A read failure is reported and counts as handled.
    if (!held) {
        m_notifier.inform(held.error());
        return true;
    }
    // An empty picture counts as nothing to edit.
    if (held->isNull())
        return false;
    const std::optional<QImage> edited = m_editPicture(*held);
    // A cancelled editor stores nothing, but the logo frame is still sized from the stored
    // picture.
    if (edited)
        storeHeldPicture(column, *edited);
    if (column == tid::GLOGOIMAGE)
        sizeLogoFrame(edited ? edited->size() : held->size());
    return true;
}

void TemplateDetailsDialog::editStoredPicture()
{
    // Sources are tried in order: background file, stored background, logo file, stored logo. The
    // first that handles "Edit" ends the search.
    if (editChosenFile(DetailsGroup::Background, m_edtBackFile, kBackgroundMissing, tid::GBACKIMAGE))
        return;
    if (editStored(DetailsGroup::Background, tid::GBACKIMAGE, QStringLiteral("The background of the template %1").arg(m_row.idName())))
        return;
    if (editChosenFile(DetailsGroup::Logo, m_edtLogoFile, kLogoMissing, tid::GLOGOIMAGE))
        return;
    if (editStored(DetailsGroup::Logo, tid::GLOGOIMAGE, QStringLiteral("The logo of the template %1").arg(m_row.idName())))
        return;
    // Reached only when no visible group has a chosen file or a stored picture to edit.
    m_notifier.inform(kNothingToEdit);
}

} // namespace qorid
