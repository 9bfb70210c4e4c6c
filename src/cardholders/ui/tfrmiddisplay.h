#pragma once
// The card view: the main window's only child, a borderless window on which
// the current card-holder's card is drawn with the current template.

#include <QWidget>

namespace qorid {

class TfrmIdDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIdDisplay(QWidget *parent = nullptr);
};

} // namespace qorid
