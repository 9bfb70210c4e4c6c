#pragma once
// The image editor ("Edit Image"): crops, resizes, turns and restores a
// template picture (a logo or background) before it is stored. "Save"
// closes with OK and the caller takes editedPicture().

#include "design/imageediting.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace qorid {

class AppContext;

// The picture at its own size with the selection rectangle over it. The
// rectangle is dragged with the left button and moves when dropped.
class SelectionCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SelectionCanvas(QWidget *parent = nullptr);
    void display(const QImage &picture, QRect selection);
    QRect selection() const { return m_selection; }

signals:
    void selectionDropped(QPoint delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    QRect m_selection;
    std::optional<QPoint> m_grab;
    QPoint m_dragged;
};

class ImageEditor : public QDialog {
    Q_OBJECT
public:
    ImageEditor(AppContext &context, const QImage &picture, QWidget *parent = nullptr);

    QImage editedPicture() const { return m_editing.picture(); }
    const ImageEditing &editing() const { return m_editing; }

    QSpinBox *edtWidth() const { return m_edtWidth; }
    QSpinBox *edtHeight() const { return m_edtHeight; }
    QSpinBox *edtAngle() const { return m_edtAngle; }
    QCheckBox *cbxRatio() const { return m_cbxRatio; }
    SelectionCanvas *canvas() const { return m_canvas; }
    QPushButton *cmdCapture() const { return m_cmdCapture; }
    QPushButton *cmdResize() const { return m_cmdResize; }
    QPushButton *cmdRotate() const { return m_cmdRotate; }
    QPushButton *cmdRestore() const { return m_cmdRestore; }
    QPushButton *cmdSave() const { return m_cmdSave; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void enterWidth(int width);
    void enterHeight(int height);
    void cropPicture();
    void resizePicture();
    void rotatePicture();
    void restorePicture();
    void moveSelection(QPoint delta);
    void showState();

    AppContext &m_context;
    ImageEditing m_editing;
    bool m_shown = false;
    SelectionCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_edtWidth = nullptr;
    QSpinBox *m_edtHeight = nullptr;
    QSpinBox *m_edtAngle = nullptr;
    QCheckBox *m_cbxRatio = nullptr;
    QPushButton *m_cmdCapture = nullptr;
    QPushButton *m_cmdResize = nullptr;
    QPushButton *m_cmdRotate = nullptr;
    QPushButton *m_cmdRestore = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};

} // namespace qorid
