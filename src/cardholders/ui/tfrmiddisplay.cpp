/*
 * Sets up the empty card-view widget: object name, background fill and starting size.
 */
#include "cardholders/ui/tfrmiddisplay.h"

namespace qorid {

TfrmIdDisplay::TfrmIdDisplay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmIdDisplay"));
    setAutoFillBackground(true);
    resize(340, 230);
}

} // namespace qorid
