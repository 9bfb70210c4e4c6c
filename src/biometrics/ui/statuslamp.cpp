/*
 * Draws a status lamp: a 12-pixel boxed label filled with a palette colour, beside a caption
 * label. setColour stores the colour and repaints the box through its Window palette role, and a
 * new lamp starts grey.
 */
#include "biometrics/ui/statuslamp.h"

#include <QHBoxLayout>
#include <QLabel>

namespace qorid {

StatusLamp::StatusLamp(const QString &caption, QWidget *parent) : QWidget(parent), m_light(new QLabel(this)), m_caption(new QLabel(caption, this))
{
    m_light->setFixedSize(12, 12);
    m_light->setFrameShape(QFrame::Box);
    // Without auto-fill the label would not paint its Window colour, and the lamp would stay
    // unfilled.
    m_light->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_light);
    layout->addWidget(m_caption);
    setColour(off());
}

void StatusLamp::setColour(const QColor &colour)
{
    m_colour = colour;
    QPalette palette = m_light->palette();
    palette.setColor(QPalette::Window, colour);
    m_light->setPalette(palette);
}

QString StatusLamp::caption() const { return m_caption->text(); }

} // namespace qorid
