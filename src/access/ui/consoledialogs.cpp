#include "access/ui/consoledialogs.h"

#include <QDialogButtonBox>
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

namespace qorid {

PasswordDialog::PasswordDialog(QWidget *parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmSelText"));
    setWindowTitle(QStringLiteral("Enter Password"));
    auto *label = new QLabel(QStringLiteral("Please Enter Password"), this);
    label->setObjectName(QStringLiteral("lblCaption"));
    m_edit->setObjectName(QStringLiteral("edtText"));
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
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString PasswordDialog::password() const { return m_edit->text(); }

std::optional<QString> askPassword(QWidget *parent)
{
    PasswordDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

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

std::vector<ReportUnitChoice> ReportUnitsDialog::choices() const
{
    std::vector<ReportUnitChoice> units = m_units;
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i].accessUnit = m_list->item(int(i))->checkState() == Qt::Checked;
    return units;
}

void loadPrintSettings(QPrinter &printer, const IniFile &file, const QString &section)
{
    if (!file.exists())
        return;
    const QString name = file.readString(section, QStringLiteral("Printer"));
    // A printer removed from the system since it was chosen: the default stays.
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    printer.setPageOrientation(file.readInteger(section, QStringLiteral("Orientation"), 0) == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int paper = file.readInteger(section, QStringLiteral("PaperSize"), -1);
    if (paper >= 0 && paper < int(QPageSize::LastPageSize))
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
}

Status savePrintSettings(const QPrinter &printer, const IniFile &file, const QString &section)
{
    return file.edit([&](IniDocument &ini) {
        ini.writeString(section, QStringLiteral("Printer"), printer.printerName());
        ini.writeInteger(section, QStringLiteral("Orientation"), printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
        ini.writeInteger(section, QStringLiteral("PaperSize"), int(printer.pageLayout().pageSize().id()));
    });
}

void paintReport(const ReportTable &table, const QString &title, QPrinter &printer)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = printer.resolution() / 96.0; // column widths are screen pixels
    QFont font(QStringLiteral("DejaVu Sans"), 8);
    painter.setFont(font);
    const int lineHeight = int(painter.fontMetrics().height() * 1.4);
    int total = 0;
    for (const ReportColumn &column : table.columns)
        total += column.width;
    // Narrow the columns when the report is wider than the page.
    const double fit = std::min(scale, total > 0 ? double(page.width()) / total : scale);
    const auto drawHeader = [&](int &y) {
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(0, y, page.width(), lineHeight, Qt::AlignLeft | Qt::AlignVCenter, title);
        y += lineHeight;
        int x = 0;
        for (const ReportColumn &column : table.columns) {
            const int width = int(column.width * fit);
            painter.drawText(x + 4, y, width - 8, lineHeight, Qt::AlignLeft | Qt::AlignVCenter, column.title);
            x += width;
        }
        y += lineHeight;
        painter.drawLine(0, y, x, y);
        painter.setFont(font);
    };
    int y = 0;
    drawHeader(y);
    for (const QStringList &row : table.rows) {
        if (y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
            drawHeader(y);
        }
        int x = 0;
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const int width = int(table.columns[c].width * fit);
            painter.drawText(x + 4, y, width - 8, lineHeight, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(row.value(int(c)), Qt::ElideRight, width - 8));
            x += width;
        }
        y += lineHeight;
    }
}

} // namespace qorid
