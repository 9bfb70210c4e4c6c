#pragma once
// A small coloured lamp with its caption, as on the card writer's port panel.

#include <QColor>
#include <QWidget>

class QLabel;

namespace qorid {

class StatusLamp : public QWidget {
    Q_OBJECT
public:
    StatusLamp(const QString &caption, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    const QColor &colour() const { return m_colour; }
    QString caption() const;

    static QColor off() { return QColor(Qt::gray); }
    static QColor lime() { return QColor(0x00, 0xFF, 0x00); }
    static QColor yellow() { return QColor(Qt::yellow); }
    static QColor red() { return QColor(Qt::red); }

private:
    QLabel *m_light;
    QLabel *m_caption;
    QColor m_colour;
};

} // namespace qorid
