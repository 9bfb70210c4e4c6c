#pragma once
// "Video select": the camera choice of the capture window's "Source", and
// the format choice of its "Format".

#include "capture/framesource.h"

#include <QDialog>

class QComboBox;
class QLabel;

namespace qorid {

class VideoSourceDialog : public QDialog {
    Q_OBJECT
public:
    VideoSourceDialog(const QStringList &cameras, const QString &current, QWidget *parent = nullptr);
    QString chosenCamera() const;
    QComboBox *cboSource() const { return m_cboSource; }

private:
    QComboBox *m_cboSource;
};

class VideoFormatDialog : public QDialog {
    Q_OBJECT
public:
    VideoFormatDialog(const QList<VideoFormat> &formats, const VideoFormat &current, QWidget *parent = nullptr);
    std::optional<VideoFormat> chosenFormat() const;
    QComboBox *cboFormat() const { return m_cboFormat; }

private:
    QList<VideoFormat> m_formats;
    QComboBox *m_cboFormat;
};

} // namespace qorid
