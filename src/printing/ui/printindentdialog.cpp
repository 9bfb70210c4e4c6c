/*
 * Builds the Print Indent dialog: two line edits seeded from the stored indent, a read-only
 * display of the card printer's page size, and OK and Cancel buttons. Typing in a box clears
 * m_told, and leaving a box runs checkNumber, which reports text that does not parse once through
 * the notifier. accept checks both boxes again, writes their text through writePrintIndentMm and
 * closes only when that write succeeds. cardPrinterPageSizeMm supplies the page size the
 * constructor takes, or an empty size when no card printer is acquired.
 */
#include "printing/ui/printindentdialog.h"

#include "frame/notifier.h"
#include "printing/printeracquisition.h"
#include "printing/printindent.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Creates a label owned by parent and gives it an object name, so it can be looked up by that
// name.
QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Same as namedLabel, for an editable box that starts with text.
QLineEdit *namedEdit(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// Returns an empty size when no card printer is acquired; otherwise the full page rectangle in
// millimetres, margins included.
QSizeF cardPrinterPageSizeMm(const Settings &settings)
{
    auto printer = acquireCardPrinter(settings);
    if (!printer)
        return {};
    return (*printer)->pageLayout().fullRect(QPageLayout::Millimeter).size();
}

PrintIndentDialog::PrintIndentDialog(const Settings &settings, Notifier &notifier, QSizeF pageSizeMm, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_notifier(notifier)
{
    setObjectName(QStringLiteral("frmPrintIndent"));
    setWindowTitle(QStringLiteral("Print Indent"));
    // The boxes start with the stored indent as text, shown as it stands and not parsed here.
    const PrintIndentMm indent = readPrintIndentMm(settings);
    m_top = namedEdit(QStringLiteral("edtTop"), indent.top, this);
    m_left = namedEdit(QStringLiteral("edtLeft"), indent.left, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("lblPlease"), QStringLiteral("Please select how far in do you wish to indent the text."), this));
    auto *form = new QFormLayout;
    form->addRow(namedLabel(QStringLiteral("lblTop"), QStringLiteral("Top"), this), m_top);
    form->addRow(namedLabel(QStringLiteral("lblLeft"), QStringLiteral("Left"), this), m_left);
    // Both page labels stay blank when pageSizeMm is empty; otherwise each shows one decimal, so a
    // width of 54 shows as 54.0.
    const auto mm = [&](double value) { return pageSizeMm.isEmpty() ? QString() : QString::number(value, 'f', 1); };
    form->addRow(namedLabel(QStringLiteral("lblWidth"), QStringLiteral("Printer Page Width:"), this),
                 namedLabel(QStringLiteral("lblPageWidth"), mm(pageSizeMm.width()), this));
    form->addRow(namedLabel(QStringLiteral("lblHeight"), QStringLiteral("Printer Page Height:"), this),
                 namedLabel(QStringLiteral("lblPageHeight"), mm(pageSizeMm.height()), this));
    layout->addLayout(form);
    layout->addWidget(namedLabel(QStringLiteral("lblNote"), QStringLiteral("Note: All Measurements are in mm."), this));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is what Return triggers.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &PrintIndentDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PrintIndentDialog::reject);
    // Any edit forgets which box was last reported, so bad text that is typed again is reported
    // again when the box is left.
    for (QLineEdit *box : {m_top, m_left})
        connect(box, &QLineEdit::textEdited, this, [this] { m_told = nullptr; });
    // editingFinished fires on Return or when focus leaves the box, so a bad value is reported
    // before OK is pressed.
    connect(m_top, &QLineEdit::editingFinished, this, [this] { checkNumber(m_top); });
    connect(m_left, &QLineEdit::editingFinished, this, [this] { checkNumber(m_left); });
}

// Leaving a box with text that is not a number says so at once.
void PrintIndentDialog::checkNumber(QLineEdit *box)
{
    // Stays quiet for a box already reported since its last edit, and for any box whose text
    // parses.
    if (m_told == box || parseIndentMm(box->text()))
        return;
    m_told = box;
    m_notifier.inform(kInvalidNumberText);
}

// OK keeps the dialog open while a box holds no number; a box that was
// just reported on leaving it is not reported twice.
void PrintIndentDialog::accept()
{
    // Checks top before left, so only the first failing box is reported and focused; the rest wait
    // for the next OK.
    for (QLineEdit *box : {m_top, m_left}) {
        if (!parseIndentMm(box->text())) {
            checkNumber(box);
            box->setFocus();
            return;
        }
    }
    // Both boxes parse by this point; their raw text is written, and a failed write keeps the
    // dialog open with its error shown.
    if (const Status written = writePrintIndentMm(m_settings, {m_top->text(), m_left->text()}); !written) {
        m_notifier.inform(written.error());
        return;
    }
    QDialog::accept();
}

} // namespace qorid
