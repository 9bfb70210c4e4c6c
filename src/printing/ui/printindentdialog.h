#pragma once
// "Print Indent": how far the text of cards printed on the card printer is
// moved in, in millimetres, with the printer's page size for reference.

#include "frame/settings.h"

#include <QDialog>
#include <QSizeF>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qorid {

class Notifier;

class PrintIndentDialog : public QDialog {
    Q_OBJECT
public:
    // `pageSizeMm` is the printer's page; an empty size shows nothing.
    PrintIndentDialog(const Settings &settings, Notifier &notifier, QSizeF pageSizeMm, QWidget *parent = nullptr);

    QLineEdit *edtTop() const { return m_top; }
    QLineEdit *edtLeft() const { return m_left; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }

    void accept() override;

private:
    void checkNumber(QLineEdit *box);

    const Settings &m_settings;
    Notifier &m_notifier;
    QLineEdit *m_top;
    QLineEdit *m_left;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QLineEdit *m_told = nullptr; // the box whose text was last reported
};

// The page size of the card printer in millimetres; empty without one.
QSizeF cardPrinterPageSizeMm(const Settings &settings);

} // namespace qorid
