#pragma once
// The template details dialog ("ID Details"): a template's name, size,
// background picture and placement, and the photo, logo and signature
// frames. It edits the caller's template row: on OK the boxes and the chosen
// pictures are written into the row, which the caller then saves; on Cancel
// the row is left as it was.
//
// A picture loaded from a file may be touched up in the image editor before
// it is stored (the edit questions); "Edit" opens the editor on the stored
// background or logo.

#include "design/templatepictures.h"
#include "design/templaterow.h"
#include "design/ui/sizedialog.h"

#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QSpinBox;

namespace qorid {

class AppContext;
class Notifier;

// A box showing a colour; clicking it asks for another.
class ColourBox : public QFrame {
    Q_OBJECT
public:
    explicit ColourBox(QWidget *parent = nullptr);
    TemplateColour colour() const { return m_colour; }
    void setColour(TemplateColour colour);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TemplateColour m_colour = colours::clWhite;
};

enum class DetailsGroup {
    Size,
    Background,
    Photo,
    Logo,
    Signature
};

inline const QString kNameRequired = QStringLiteral("You must enter in a name");
inline const QString kBackgroundMissing = QStringLiteral("The background Image you have choosen doesn't exist.");
inline const QString kLogoMissing = QStringLiteral("The logo Image you have choosen doesn't exist.");
inline const QString kEditBackgroundQuestion = QStringLiteral("Do you wish to edit the background image?");
inline const QString kEditLogoQuestion = QStringLiteral("Do you wish to edit the logo image?");
inline const QString kNothingToEdit = QStringLiteral("There is no background or logo picture to edit.");
inline const QString kPictureFileFilter = QStringLiteral("Bitmap Files (*.bmp);;JPEG Images (*.jpg);;PNG Images (*.png);;All Files (*)");

class TemplateDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // Every group but the signature is shown at first.
    TemplateDetailsDialog(AppContext &context, TemplateRow &row, QWidget *parent = nullptr);

    void setGroupVisible(DetailsGroup group, bool visible);
    // The name box; the template editor hides it (its elements are saved
    // under the name it opened).
    void setNameVisible(bool visible);
    bool isGroupVisible(DetailsGroup group) const;

    // The file dialog of a "..." button, given the box's text; an empty
    // answer keeps the box as it is.
    using FileChooser = std::function<QString(const QString &current)>;
    // The colour dialog of a colour box; nullopt when cancelled.
    using ColourChooser = std::function<std::optional<QColor>(const QColor &current)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }
    void setPixelsPerInch(double pixelsPerInch) { m_pixelsPerInch = pixelsPerInch; }
    void setPictureStore(TemplatePictureStore store) { m_pictures = std::move(store); }
    // The image editor: the edited picture, nothing when cancelled.
    using PictureEditor = std::function<std::optional<QImage>(const QImage &picture)>;
    void setPictureEditor(PictureEditor editor) { m_editPicture = std::move(editor); }

    QLineEdit *edtName() const { return m_edtName; }
    QSpinBox *edtWidth() const { return m_edtWidth; }
    QSpinBox *edtHeight() const { return m_edtHeight; }
    QComboBox *cboPlacement() const { return m_cboPlacement; }
    QLineEdit *edtBackFile() const { return m_edtBackFile; }
    QLineEdit *edtLogoFile() const { return m_edtLogoFile; }
    QCheckBox *cbxEmpVisible() const { return m_cbxEmpVisible; }
    QCheckBox *cbxEmpTransparent() const { return m_cbxEmpTransparent; }
    QCheckBox *cbxLogoVisible() const { return m_cbxLogoVisible; }
    QCheckBox *cbxLogoTransparent() const { return m_cbxLogoTransparent; }
    QCheckBox *cbxSigVisible() const { return m_cbxSigVisible; }
    ColourBox *shpEmpColour() const { return m_shpEmpColour; }
    ColourBox *shpLogoColour() const { return m_shpLogoColour; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdEdit() const { return m_cmdEdit; }
    QPushButton *sizeButton(DetailsGroup group) const;
    QPushButton *browseButton(DetailsGroup group) const;
    // A frame's boxes: "Left", "Top", "Width" or "Height" of the photo, logo
    // or signature group ("Width" and "Height" of the size group).
    QSpinBox *measureBox(DetailsGroup group, const QString &caption) const;

    void acceptValues();
    // "Edit": the background (or, without one, the logo) in the image
    // editor: the picture file chosen in the group's box, else the stored one.
    void editStoredPicture();

private:
    struct IntegerBinding {
        QSpinBox *box;
        QString column;
        int shown;
    };
    struct FlagBinding {
        QCheckBox *box;
        QString column;
        bool shown;
    };
    struct FrameBoxes {
        QSpinBox *left = nullptr;
        QSpinBox *top = nullptr;
        QSpinBox *width = nullptr;
        QSpinBox *height = nullptr;
    };

    QGroupBox *buildSizeGroup();
    QGroupBox *buildBackgroundGroup();
    QGroupBox *buildFrameGroup(DetailsGroup group, const QString &caption, const QString &prefix);
    QSpinBox *boundSpin(const QString &column, const QString &name);
    QCheckBox *boundCheck(const QString &caption, const QString &column, const QString &name);
    ColourBox *colourBox(const QString &column, const QString &name);
    void bindTransparency(QCheckBox *transparent, QLabel *label, ColourBox *box);
    void chooseColour(ColourBox *box);
    void browse(QLineEdit *fileBox);
    void changeSize(DetailsGroup group);

    bool checkPictureFile(QLineEdit *fileBox, const QString &missingMessage, std::optional<QImage> &held);
    void writeBoundFields();
    void storePicture(const QString &column, const QString &path, const QImage &held);
    void storeHeldPicture(const QString &column, const QImage &held);
    void offerEdit(const QString &question, const QString &column, QImage &held);
    bool editStored(DetailsGroup group, const QString &column, const QString &what);
    bool editChosenFile(DetailsGroup group, QLineEdit *fileBox, const QString &missingMessage, const QString &column);
    void sizeLogoFrame(QSize picture);

    AppContext &m_context;
    Notifier &m_notifier;
    TemplateRow &m_row;
    TemplatePictureStore m_pictures;
    double m_pixelsPerInch;
    FileChooser m_chooseFile;
    ColourChooser m_chooseColour;
    PictureEditor m_editPicture;

    std::vector<IntegerBinding> m_integers;
    std::vector<FlagBinding> m_flags;
    QString m_shownName;
    int m_shownPlacement = -1;

    QLineEdit *m_edtName = nullptr;
    QFormLayout *m_nameRow = nullptr;
    QSpinBox *m_edtWidth = nullptr;
    QSpinBox *m_edtHeight = nullptr;
    QComboBox *m_cboPlacement = nullptr;
    QLineEdit *m_edtBackFile = nullptr;
    QLineEdit *m_edtLogoFile = nullptr;
    QCheckBox *m_cbxEmpVisible = nullptr;
    QCheckBox *m_cbxEmpTransparent = nullptr;
    QCheckBox *m_cbxLogoVisible = nullptr;
    QCheckBox *m_cbxLogoTransparent = nullptr;
    QCheckBox *m_cbxSigVisible = nullptr;
    ColourBox *m_shpEmpColour = nullptr;
    ColourBox *m_shpLogoColour = nullptr;
    QGroupBox *m_groups[5] = {};
    QPushButton *m_sizeButtons[5] = {};
    QPushButton *m_browseButtons[5] = {};
    FrameBoxes m_frames[5];
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdEdit = nullptr;
};

} // namespace qorid
