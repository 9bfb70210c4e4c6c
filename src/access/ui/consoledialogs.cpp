/*
 * Provides the password box, the tick list that marks which report units are access units, and
 * printing of the report grid with its printer settings kept in an ini file. askPassword runs a
 * PasswordDialog modally and reads the masked text only when it is accepted. ReportUnitsDialog
 * keeps the units it was given and, in choices(), returns a copy with each accessUnit taken from
 * the tick in the matching list row. loadPrintSettings and savePrintSettings use the same three
 * keys of one section, and paintReport lays the table out in fixed-height lines, starting a new
 * page with a repeated header when the next line would not fit.
 */
#include "access/ui/consoledialogs.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

// m_edit is created in the initializer list so that password() and edit() can reach it; each
// control gets an object name so it can be found by name, for example with findChild.
PasswordDialog::PasswordDialog(QWidget *parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmSelText"));
    setWindowTitle(QStringLiteral("Enter Password"));
    auto *label = new QLabel(QStringLiteral("Please Enter Password"), this);
    label->setObjectName(QStringLiteral("lblCaption"));
    m_edit->setObjectName(QStringLiteral("edtText"));
    // Password echo only hides the typed characters; password() still returns the real text.
    m_edit->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true); // Enter in the edit box acts as OK
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // adjustSize comes first so that rect() has the final size when centring: a 300x120 dialog has
    // rect().center() (149,59), so on an available area centred at (960,520) it moves to
    // (811,461). With no primary screen the position is left to the window system.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString PasswordDialog::password() const { return m_edit->text(); }

// Cancel, Escape and closing the window all give nullopt; an accepted empty field gives an empty
// string, not nullopt.
std::optional<QString> askPassword(QWidget *parent)
{
    PasswordDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

// One list row is added per unit, in m_units order, so row i stands for unit i; choices() depends
// on that order. A row reads "number - name", for example "12 - Gate", and starts ticked when
// accessUnit is set.
ReportUnitsDialog::ReportUnitsDialog(std::vector<ReportUnitChoice> units, QWidget *parent)
    : QDialog(parent), m_units(std::move(units)), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmAccUnits"));
    setWindowTitle(QStringLiteral("Set Acc Units"));
    auto *label = new QLabel(QStringLiteral("Tick the units that are Access units"), this);
    m_list->setObjectName(QStringLiteral("lstUnits"));
    for (const ReportUnitChoice &unit : m_units) {
        auto *item = new QListWidgetItem(QString::number(unit.number) + QStringLiteral(" - ") + unit.name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(unit.accessUnit ? Qt::Checked : Qt::Unchecked);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

// Number and name come from the stored copy, and only accessUnit is replaced by the row's tick.
// The result does not depend on whether the dialog was accepted; the caller decides that.
std::vector<ReportUnitChoice> ReportUnitsDialog::choices() const
{
    std::vector<ReportUnitChoice> units = m_units;
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i].accessUnit = m_list->item(int(i))->checkState() == Qt::Checked;
    return units;
}

// A missing file leaves the printer as it is.
void loadPrintSettings(QPrinter &printer, const IniFile &file, const QString &section)
{
    if (!file.exists())
        return;
    const QString name = file.readString(section, QStringLiteral("Printer"));
    // A printer removed from the system since it was chosen: the default stays.
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    // An Orientation of 1 gives landscape; 0, a missing key or any other value gives portrait.
    printer.setPageOrientation(file.readInteger(section, QStringLiteral("Orientation"), 0) == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The default of -1 and any value outside the QPageSize ids skip the paper change. The number
    // is the PageSizeId that savePrintSettings writes.
    const int paper = file.readInteger(section, QStringLiteral("PaperSize"), -1);
    if (paper >= 0 && paper < int(QPageSize::LastPageSize))
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
}

// The three writes run inside file.edit, and its Status is returned unchanged. The values use the
// same encoding that loadPrintSettings reads, so saving and then loading restores the printer,
// orientation and paper.
Status savePrintSettings(const QPrinter &printer, const IniFile &file, const QString &section)
{
    return file.edit([&](IniDocument &ini) {
        ini.writeString(section, QStringLiteral("Printer"), printer.printerName());
        ini.writeInteger(section, QStringLiteral("Orientation"), printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
        ini.writeInteger(section, QStringLiteral("PaperSize"), int(printer.pageLayout().pageSize().id()));
    });
}

// Opening the painter on the printer starts the job, and the painter's destruction at the end of
// the function ends it. If the painter is not active, nothing is drawn.
void paintReport(const ReportTable &table, const QString &title, QPrinter &printer)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    // Only the width and height of this area are used, as the limits for lines and columns; y
    // starts at 0 for each page.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    QFont font(QStringLiteral("DejaVu Sans"), 8);
    painter.setFont(font);
    QFont bold = font;
    bold.setBold(true);
    // The line height is 1.4 times the font height. The padding is two average character widths,
    // half on each side of a cell's text.
    const int lineHeight = int(painter.fontMetrics().height() * 1.4);
    const int padding = painter.fontMetrics().averageCharWidth() * 2;
    // Columns as wide as their contents, then spread over the page width.
    std::vector<int> natural;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        // Titles are measured in bold because the header is drawn in bold, and cells are measured
        // in the regular font. row.value gives an empty string for a column a short row lacks.
        int width = QFontMetrics(bold, &printer).horizontalAdvance(table.columns[c].title);
        for (const QStringList &row : table.rows)
            width = std::max(width, painter.fontMetrics().horizontalAdvance(row.value(int(c))));
        natural.push_back(width + padding);
    }
    const std::vector<int> widths = fitColumnWidths(natural, page.width());
    // drawHeader moves y down two lines and leaves the regular font set. After the loop, x is the
    // total table width, so the rule ends at the last column.
    const auto drawHeader = [&](int &y) {
        painter.setFont(bold);
        painter.drawText(0, y, page.width(), lineHeight, Qt::AlignLeft | Qt::AlignVCenter, title);
        y += lineHeight;
        int x = 0;
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            painter.drawText(x + padding / 2, y, widths[c] - padding, lineHeight, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(table.columns[c].title, Qt::ElideRight, widths[c] - padding));
            x += widths[c];
        }
        y += lineHeight;
        painter.drawLine(0, y, x, y);
        painter.setFont(font);
    };
    int y = 0;
    drawHeader(y);
    for (const QStringList &row : table.rows) {
        // With a page height of 1000 and a line height of 40, the header takes y to 80. The row at
        // 960 still fits, because 1000 is not greater than 1000, but the row at 1000 starts a new
        // page, so the first page holds 23 rows.
        if (y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
            drawHeader(y);
        }
        int x = 0;
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            painter.drawText(x + padding / 2, y, widths[c] - padding, lineHeight, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(row.value(int(c)), Qt::ElideRight, widths[c] - padding));
            x += widths[c];
        }
        y += lineHeight;
    }
    // The closing count line gets the same check so that it is not cut off; on a new page it is
    // drawn without a header.
    if (y + lineHeight > page.height()) {
        printer.newPage();
        y = 0;
    }
    painter.setFont(bold);
    painter.drawText(0, y, page.width(), lineHeight, Qt::AlignLeft | Qt::AlignVCenter, rowCountText(table.rows.size()));
}

} // namespace qorid
