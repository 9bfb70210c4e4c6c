#pragma once
// Printing the roll-call: a covering page, then the people on site, each
// with a tick box for the marshal, grouped by the first (and second)
// display field; on every printer of the workstation's emergency printer
// list, or into a PDF file.

#include "access/rollcall.h"
#include "platform/result.h"

#include <QRect>
#include <QSize>

#include <memory>

class QPrinter;

namespace qorid {

class PrinterCatalogue;
class Settings;

// The emergency printer list of this workstation: QorWork.ini
// [Printer-Emergency], keys 0, 1, ... up to the first missing key. An
// installation whose QorWork.ini does not exist yet keeps its list in
// EmergencyAccess.ini under the same section, read until the first save.
QStringList readEmergencyPrinters(const Settings &settings);
Status writeEmergencyPrinters(const Settings &settings, const QStringList &printers);

enum class TextStyle {
    Plain,
    Bold,
    BoldUnderlined
};

// What the printout is drawn on, in device dots.
class RollCallCanvas {
public:
    virtual ~RollCallCanvas() = default;

    virtual QSize pageSize() const = 0;
    virtual int horizontalDpi() const = 0;
    virtual int verticalDpi() const = 0;
    // Text whose top edge is at y.
    virtual void drawText(int x, int y, const QString &text, TextStyle style) = 0;
    virtual void drawBox(const QRect &box) = 0;
    virtual Status newPage() = 0;
};

// The margin and line height of global.ini [Settings] XSetting and
// YSetting, in screen pixels, and the screen's resolution they refer to.
struct RollCallGeometry {
    int xSetting = 45;
    int ySetting = 45;
    double screenDpi = 96.0;

    static RollCallGeometry read(const Settings &settings);
};

// The line above the first roll-call page ("Emergency Roll-Call 10/03/2026
// 09:00 - 4 people on site") and the total below the last row.
QString rollCallTitle(const QDateTime &now, std::size_t onSite);
QString rollCallTotal(std::size_t onSite);

// Draws the covering page and the roll-call pages. Titles are the grids'
// column titles "Division" and "Department".
Status paintRollCall(RollCallCanvas &canvas, const RollCallSettings &settings, const std::vector<RollCallRow> &rows, const RollCallGeometry &geometry,
                     const QDateTime &now);

// The outcome of printing on the list: which printers printed, and a
// message for each that did not.
struct RollCallPrintRun {
    QStringList printed;
    QStringList problems;
};

inline const QString kNoEmergencyPrinters =
    QStringLiteral("No printer is set up for the emergency report: add printers on the \"Printer Setup\" tab of the emergency report.");

// Prints on each printer of `printers` in order. A printer that is no longer
// installed or fails is named in `problems`, and the next one still prints.
RollCallPrintRun printRollCall(const std::vector<RollCallRow> &rows, const RollCallSettings &settings, const RollCallGeometry &geometry,
                               const QStringList &printers, const PrinterCatalogue &catalogue, const QDateTime &now = QDateTime::currentDateTime());

// Prints into the PDF file `path` (A4), written whole or not at all.
Status printRollCallToPdf(const std::vector<RollCallRow> &rows, const RollCallSettings &settings, const RollCallGeometry &geometry,
                          const QString &path, const QDateTime &now = QDateTime::currentDateTime());

} // namespace qorid
