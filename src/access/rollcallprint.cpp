/*
 * Lays out the emergency roll-call on an abstract canvas and sends it to each listed printer or
 * into a PDF file. paintRollCall hands the rows to a RollCallLayout. The layout walks the rows
 * once, keeping a running y position in device dots and a page counter, and starts a new page when
 * a row would pass the page height or a group field changes. printOn joins a QPainter to a
 * QPrinter through PrinterCanvas and runs the layout. printRollCall repeats this for each printer
 * and records failures, and printRollCallToPdf draws into a ".part" file that is then renamed onto
 * the target.
 */
#include "access/rollcallprint.h"

#include "frame/settings.h"
#include "printing/printeracquisition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace qorid {

namespace {

// Shared by the reader and the writer of the printer list, so both use the same section.
const QString kListSection = QStringLiteral("Printer-Emergency");
const QString kDivisionTitle = QStringLiteral("Division");
const QString kDepartmentTitle = QStringLiteral("Department");
const QString kJobTitle = QStringLiteral("Emergency Report");

// Printer dots per screen pixel, rounded to a whole number with halves to
// the even number (12.5 gives 12).
int dotsPerPixel(int printerDpi, double screenDpi)
{
    // std::nearbyint rounds in the current floating-point mode, so round-to-nearest is set for
    // this one call and the caller's mode is put back afterwards. For example, 300 / 96 = 3.125
    // gives 3, and 600 / 96 = 6.25 gives 6.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // A screen resolution of zero or less falls back to 96, so the division never divides by zero.
    const int ratio = int(std::nearbyint(double(printerDpi) / (screenDpi > 0 ? screenDpi : 96.0)));
    std::fesetround(saved);
    // A printer much coarser than the screen (40 / 96 rounds to 0) still gets one dot per pixel,
    // so the margin and line height never collapse to zero.
    return std::max(1, ratio);
}

// The printout on a QPainter over a printer.
class PrinterCanvas final : public RollCallCanvas {
public:
    // Every style is drawn from this one 10-point base font; drawText only changes its bold and
    // underline flags.
    PrinterCanvas(QPrinter &printer, QPainter &painter) : m_printer(printer), m_painter(painter) { m_font = QFont(QStringLiteral("Arial"), 10); }

    // The printable area in printer dots, the same units the painter and the layout use.
    QSize pageSize() const override { return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).size(); }
    int horizontalDpi() const override { return m_printer.logicalDpiX(); }
    int verticalDpi() const override { return m_printer.logicalDpiY(); }

    void drawText(int x, int y, const QString &text, TextStyle style) override
    {
        QFont font = m_font;
        font.setBold(style != TextStyle::Plain);
        font.setUnderline(style == TextStyle::BoldUnderlined);
        m_painter.setFont(font);
        // The canvas takes y as the top edge of the text, but QPainter places text by its
        // baseline, so the ascent is added. The metrics are taken on the printer so that the
        // ascent is in printer dots.
        m_painter.drawText(x, y + QFontMetrics(font, &m_printer).ascent(), text);
    }

    void drawBox(const QRect &box) override { m_painter.drawRect(box); }

    Status newPage() override
    {
        if (!m_printer.newPage())
            return makeError(QStringLiteral("The printer did not start a new page."));
        return Status::success();
    }

private:
    QPrinter &m_printer;
    QPainter &m_painter;
    QFont m_font;
};

// The roll-call pages, laid out as the marshals' forms have always been:
// positions are multiples of a quarter of the page width.
class RollCallLayout {
public:
    // Converts the screen-pixel settings into dots: at 300 dpi against a 96 dpi screen, an
    // XSetting of 45 gives a margin of 3 * 45 = 135 dots, and a YSetting of 45 gives a line height
    // of 135. m_q is a quarter of the page width, so a page 2400 dots wide gives columns 600 dots
    // apart.
    RollCallLayout(RollCallCanvas &canvas, const RollCallSettings &settings, const RollCallGeometry &geometry, const QDateTime &now)
        : m_canvas(canvas), m_settings(settings), m_now(now)
    {
        m_x = dotsPerPixel(canvas.horizontalDpi(), geometry.screenDpi) * geometry.xSetting;
        m_h = dotsPerPixel(canvas.verticalDpi(), geometry.screenDpi) * geometry.ySetting;
        m_q = canvas.pageSize().width() / 4;
        m_height = canvas.pageSize().height();
        // Grouping by both fields also turns on the first-field grouping.
        m_grouping = settings.groupByFirst || settings.groupByBoth;
    }

    // Requires a fresh layout: m_y, m_page and m_title carry over between calls. With no rows it
    // still prints the title, the page heading, the column titles and a total of 0.
    Status paint(const std::vector<RollCallRow> &rows)
    {
        if (Status covered = paintCoveringPage(); !covered)
            return covered;
        // The first page of the list says what it is, when, and how many.
        m_title = rollCallTitle(m_now, rows.size());
        // The first row supplies the first page's group titles; with no rows they are left out.
        startPage(rows.empty() ? nullptr : &rows.front());
        for (size_t i = 0; i < rows.size(); ++i) {
            paintRow(rows[i]);
            // The page-break and subheading check runs only between two rows, so the last row
            // never opens a page.
            if (i + 1 < rows.size()) {
                if (Status next = beforeNextRow(rows[i], rows[i + 1]); !next)
                    return next;
            }
        }
        // The total needs one more line. If it moves to a new page, that page gets no heading,
        // because startPage is not called.
        if (m_y + m_h > m_height) {
            if (Status next = newPage(); !next)
                return next;
        }
        m_canvas.drawText(m_x, m_y, rollCallTotal(rows.size()), TextStyle::Bold);
        return Status::success();
    }

private:
    // Every covering line takes one line height, and pages break as the lines overflow. The
    // closing newPage also counts up m_page, so after a one-page covering page the roll-call
    // begins at "Page : 2".
    Status paintCoveringPage()
    {
        if (m_settings.coveringPage.isEmpty())
            return Status::success();
        m_y = m_h;
        for (const QString &line : m_settings.coveringPage) {
            if (m_y + m_h > m_height) {
                if (Status next = newPage(); !next)
                    return next;
            }
            m_canvas.drawText(m_x, m_y, line, TextStyle::Plain);
            m_y += m_h;
        }
        return newPage();
    }

    // Only moves the canvas on and resets the position; the caller draws any heading through
    // startPage.
    Status newPage()
    {
        if (Status next = m_canvas.newPage(); !next)
            return next;
        ++m_page;
        m_y = m_h;
        return Status::success();
    }

    // The header takes one line for the title (first page only), one for the page heading, two for
    // the group titles when grouping is on, and one for the column titles. The column x positions
    // here must match the ones in paintRow.
    void startPage(const RollCallRow *row)
    {
        m_y = m_h;
        if (!m_title.isEmpty()) {
            m_canvas.drawText(m_x, m_y, m_title, TextStyle::Bold);
            // Cleared so that only the first roll-call page carries the title.
            m_title.clear();
            m_y += m_h;
        }
        QString heading = QStringLiteral("Page : ") + QString::number(m_page);
        if (m_settings.printDateTime)
            heading += QStringLiteral("   Printed at : ") + m_now.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        m_canvas.drawText(m_x, m_y, heading, TextStyle::Bold);
        m_y += m_h;
        if (m_grouping && row) {
            m_canvas.drawText(m_x, m_y, kDivisionTitle + QStringLiteral(": ") + row->display1, TextStyle::BoldUnderlined);
            m_canvas.drawText(m_x, m_y + m_h, kDepartmentTitle + QStringLiteral(": ") + row->display2, TextStyle::BoldUnderlined);
            m_y += 2 * m_h;
        }
        m_canvas.drawText(m_x, m_y, QStringLiteral("EMP. No."), TextStyle::Bold);
        m_canvas.drawText(m_q + m_x - 100, m_y, QStringLiteral("Name"), TextStyle::Bold);
        m_canvas.drawText(2 * m_q + m_x + 100, m_y, QStringLiteral("Location"), TextStyle::Bold);
        m_y += m_h;
    }

    void paintRow(const RollCallRow &row)
    {
        m_canvas.drawText(m_x, m_y, row.staffNo, TextStyle::Plain);
        m_canvas.drawText(m_q + m_x - 100, m_y, row.forenames + QLatin1Char(' ') + row.surname, TextStyle::Plain);
        m_canvas.drawText(2 * m_q + m_x + 100, m_y, row.at, TextStyle::Plain);
        // A square 60 dots wide, fixed in dots, so its printed size depends on the printer's
        // resolution.
        m_canvas.drawBox(QRect(QPoint(3 * m_q + m_x + 100, m_y), QPoint(3 * m_q + m_x + 160, m_y + 60)));
        m_y += m_h;
        // The extra line sits under the name column.
        if (seenElsewhere(row)) {
            m_canvas.drawText(m_q + m_x - 100, m_y, QStringLiteral("last seen ") + row.lastSeen, TextStyle::Plain);
            m_y += m_h;
        }
    }

    // Whether the row needs a line for where the person was last seen: only
    // when that is not where they came in.
    static bool seenElsewhere(const RollCallRow &row) { return !row.lastSeen.isEmpty() && !row.lastSeen.startsWith(row.at + QLatin1Char(' ')); }
    // Used to look ahead so that a row and its "last seen" line are never split across two pages.
    int rowHeight(const RollCallRow &row) const { return seenElsewhere(row) ? 2 * m_h : m_h; }

    // A new page with fresh group titles starts when the first field changes under grouping, when
    // the second field changes under groupByBoth, or when the next row does not fit. If only the
    // second field changes, an inline subheading is drawn instead, and this also happens with
    // neither grouping flag set. Example: a height of 3400, a line height of 135 and m_y at 3200:
    // a one-line row fits (3335), but with the subheading it needs 3470, so a new page starts.
    Status beforeNextRow(const RollCallRow &row, const RollCallRow &next)
    {
        const bool newGroup = m_grouping && next.display1 != row.display1;
        const bool full = m_y + rowHeight(next) > m_height;
        const bool newSubGroup = m_settings.groupByBoth && next.display2 != row.display2;
        if (newGroup || full || newSubGroup)
            return pageFor(next);
        if (next.display2 != row.display2) {
            if (m_y + m_h + rowHeight(next) > m_height)
                return pageFor(next);
            m_canvas.drawText(m_x, m_y, kDepartmentTitle + QStringLiteral(": ") + next.display2, TextStyle::BoldUnderlined);
            m_y += m_h;
        }
        return Status::success();
    }

    Status pageFor(const RollCallRow &next)
    {
        if (Status started = newPage(); !started)
            return started;
        startPage(&next);
        return Status::success();
    }

    RollCallCanvas &m_canvas;
    const RollCallSettings &m_settings;
    QDateTime m_now;
    int m_x = 0;
    int m_h = 0;
    int m_q = 0;
    int m_height = 0;
    int m_y = 0;
    // Page numbers start at 1, and each covering page increases them.
    int m_page = 1;
    bool m_grouping = true;
    // Set only between paint and the first startPage.
    QString m_title;
};

// The first failure is kept. A failure to end the painter is reported only when painting itself
// succeeded.
Status printOn(QPrinter &printer, const std::vector<RollCallRow> &rows, const RollCallSettings &settings, const RollCallGeometry &geometry,
               const QDateTime &now)
{
    printer.setDocName(kJobTitle);
    QPainter painter;
    if (!painter.begin(&printer))
        return makeError(QStringLiteral("The printer could not start the document."));
    PrinterCanvas canvas(printer, painter);
    const Status painted = paintRollCall(canvas, settings, rows, geometry, now);
    if (!painter.end() && painted)
        return makeError(QStringLiteral("The printer could not finish the document."));
    return painted;
}

} // namespace

// Reads the keys 0, 1, 2… and stops at the first missing one, so for the keys 0, 1 and 3 it
// returns two printers.
QStringList readEmergencyPrinters(const Settings &settings)
{
    IniFile file = settings.qorWorkIni();
    if (!file.exists())
        file = settings.globalFile(QStringLiteral("EmergencyAccess.ini"));
    QStringList printers;
    for (int i = 0; file.valueExists(kListSection, QString::number(i)); ++i)
        printers << file.readString(kListSection, QString::number(i));
    return printers;
}

// Rewrites the keys from 0 without gaps, so that readEmergencyPrinters reads back the same list in
// the same order. An empty list leaves an empty section.
Status writeEmergencyPrinters(const Settings &settings, const QStringList &printers)
{
    // The list is replaced whole or not at all.
    return settings.qorWorkIni().edit([&](IniDocument &ini) {
        ini.eraseSection(kListSection);
        for (int i = 0; i < printers.size(); ++i)
            ini.writeString(kListSection, QString::number(i), printers.at(i));
    });
}

// A missing key reads as 45. screenDpi keeps its default of 96 when there is no primary screen.
RollCallGeometry RollCallGeometry::read(const Settings &settings)
{
    const IniFile global = settings.globalFile(QStringLiteral("global.ini"));
    RollCallGeometry geometry;
    geometry.xSetting = global.readInteger(QStringLiteral("Settings"), QStringLiteral("XSetting"), 45);
    geometry.ySetting = global.readInteger(QStringLiteral("Settings"), QStringLiteral("YSetting"), 45);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        geometry.screenDpi = screen->logicalDotsPerInchY();
    return geometry;
}

// A count of one is written in the singular, and any other count, including 0, with "people".
QString rollCallTitle(const QDateTime &now, std::size_t onSite)
{
    return QStringLiteral("Emergency Roll-Call %1 - %2")
        .arg(now.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
             onSite == 1 ? QStringLiteral("1 person on site") : QStringLiteral("%1 people on site").arg(onSite));
}

QString rollCallTotal(std::size_t onSite) { return QStringLiteral("Total on site: %1").arg(onSite); }

Status paintRollCall(RollCallCanvas &canvas, const RollCallSettings &settings, const std::vector<RollCallRow> &rows, const RollCallGeometry &geometry,
                     const QDateTime &now)
{
    return RollCallLayout(canvas, settings, geometry, now).paint(rows);
}

// Every name ends up either in printed or in problems, in the order of the list.
RollCallPrintRun printRollCall(const std::vector<RollCallRow> &rows, const RollCallSettings &settings, const RollCallGeometry &geometry,
                               const QStringList &printers, const PrinterCatalogue &catalogue, const QDateTime &now)
{
    RollCallPrintRun run;
    for (const QString &name : printers) {
        // An empty result means the printer is not installed on this computer.
        auto printer = catalogue.installed(name);
        if (!printer) {
            run.problems
                << QStringLiteral("The printer \"%1\" is no longer installed on this computer; the roll-call was not printed on it.").arg(name);
            continue;
        }
        if (Status printed = printOn(*printer, rows, settings, geometry, now); !printed) {
            run.problems << QStringLiteral("The roll-call could not be printed on \"%1\": %2").arg(name, printed.error());
            continue;
        }
        run.printed << name;
    }
    return run;
}

Status printRollCallToPdf(const std::vector<RollCallRow> &rows, const RollCallSettings &settings, const RollCallGeometry &geometry,
                          const QString &path, const QDateTime &now)
{
    // Drawn into a file beside the target, which then takes its place: a
    // failure leaves no half-written PDF.
    const QString partial = path + QStringLiteral(".part");
    // The later setResolution(300) overrides the resolution chosen here.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partial);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // At 300 dots an inch, as on the office printers the layout was made
    // for: the tick box is 5 mm wide.
    printer.setResolution(300);
    if (Status printed = printOn(printer, rows, settings, geometry, now); !printed) {
        QFile::remove(partial);
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, printed.error()));
    }
    // QFile::encodeName gives the local 8-bit form of the path that std::rename expects. If the
    // rename fails, the partial file is removed.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        return makeError(QStringLiteral("Cannot write %1.").arg(path));
    }
    return Status::success();
}

} // namespace qorid
