#pragma once
// The image chooser ("Select Employee Image"): every stored photograph of
// the card-holder as a thumbnail with a "Select" box; ticking a box makes
// that photograph the one printed on the card. "Add Image from File" takes a
// new photograph through the capture window.

#include "cardholders/cardholderdata.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qorid {

class AppContext;

class ImageChooser : public QDialog {
    Q_OBJECT
public:
    // `box`: the card view's photo frame size; an empty size gives 150 × 200.
    ImageChooser(AppContext &context, CardHolderData &data, QString staffNumber, QSize box, QWidget *parent = nullptr);

    // What "Add Image from File" runs before the chooser closes with OK.
    void setAddImageCommand(std::function<bool()> command) { m_addImage = std::move(command); }

    // Reads the photographs and lays out their thumbnails (done on showing).
    void fill();
    // The "Select" box of thumbnail `index` was clicked.
    void choose(int index);

    QSize thumbnailBox() const { return m_box; }
    int thumbnailCount() const { return int(m_thumbnails.size()); }
    QLabel *thumbnail(int index) const { return m_thumbnails[std::size_t(index)].picture; }
    QCheckBox *selectBox(int index) const { return m_thumbnails[std::size_t(index)].select; }
    QPushButton *cmdAddImage() const { return m_cmdAddImage; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Thumbnail {
        qint64 key = 0;
        QLabel *picture = nullptr;
        QCheckBox *select = nullptr;
    };

    void clear();
    void showCurrent(const std::vector<PictureRow> &rows);
    void addImage();

    AppContext &m_context;
    CardHolderData &m_data;
    QString m_staffNumber;
    QSize m_box;
    std::function<bool()> m_addImage;
    bool m_shown = false;
    std::vector<Thumbnail> m_thumbnails;
    QWidget *m_sheet = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_cmdAddImage = nullptr;
};

} // namespace qorid
