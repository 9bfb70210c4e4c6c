#pragma once
// A card print device that records what is drawn on its page instead of
// printing it: every text with its corner (the top of its line) and font,
// and every picture with the rectangle it lands in, all in device dots.

#include "printing/cardprint.h"

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

namespace qorid::test {

struct RecordedText {
    QString text;
    QPointF corner; // the top of the line at its left end
    QFont font;
};

struct RecordedPicture {
    QRectF target; // where the picture's rectangle lands
    QSize pictureSize;
    bool seeThrough = false; // drawn with an alpha channel
};

class RecordingPaintEngine final : public QPaintEngine {
public:
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &) override
    {
        pictures.push_back({m_transform.mapRect(r), pixmap.size(), pixmap.hasAlphaChannel()});
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        pictures.push_back({m_transform.mapRect(r), image.size(), image.hasAlphaChannel()});
    }
    void drawTextItem(const QPointF &baseline, const QTextItem &item) override
    {
        const QPointF at = m_transform.map(baseline);
        texts.push_back({item.text(), QPointF(at.x(), at.y() - item.ascent()), item.font()});
    }
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}

    std::vector<RecordedText> texts;
    std::vector<RecordedPicture> pictures;

private:
    QTransform m_transform;
};

class RecordingPaintDevice final : public QPaintDevice {
public:
    RecordingPaintDevice(int dpiX, int dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}
    ~RecordingPaintDevice() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingPaintEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 4 * m_dpiX;
        case PdmHeight: return 3 * m_dpiY;
        case PdmWidthMM: return 4 * 254 / 10;
        case PdmHeightMM: return 3 * 254 / 10;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_dpiY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int m_dpiX;
    int m_dpiY;
    mutable RecordingPaintEngine m_engine;
};

// A print device on a recording page. `failOnEnd` makes the device fail
// while printing, as a printer that runs out of cards does.
class RecordingPrintDevice final : public CardPrintDevice {
public:
    explicit RecordingPrintDevice(int dpiX = 300, int dpiY = 300) : m_page(std::make_unique<RecordingPaintDevice>(dpiX, dpiY)) {}

    Status begin(QPainter &painter, const QString &title) override
    {
        titles.push_back(title);
        if (failOnBegin)
            return makeError(QStringLiteral("The printer is offline."));
        painter.begin(m_page.get());
        return Status::success();
    }
    Status newPage(QPainter &) override
    {
        // Where each page after the first starts among the recorded texts.
        pageStarts.push_back(texts().size());
        return Status::success();
    }
    DotsPerInch horizontalDensity() const override { return DotsPerInch(m_page->logicalDpiX()); }
    DotsPerInch verticalDensity() const override { return DotsPerInch(m_page->logicalDpiY()); }
    Status end(QPainter &painter) override
    {
        painter.end();
        if (failOnEnd) {
            abandoned = true;
            return makeError(QStringLiteral("The printer ran out of cards."));
        }
        ++pagesPrinted;
        return Status::success();
    }

    const std::vector<RecordedText> &texts() const { return m_page->engine().texts; }
    const std::vector<RecordedPicture> &pictures() const { return m_page->engine().pictures; }
    // The first text reading `text`; nullptr when none.
    const RecordedText *findText(const QString &text) const
    {
        for (const RecordedText &recorded : texts()) {
            if (recorded.text == text)
                return &recorded;
        }
        return nullptr;
    }

    bool failOnBegin = false;
    bool failOnEnd = false;
    bool abandoned = false;
    int pagesPrinted = 0;
    std::vector<std::size_t> pageStarts;
    QStringList titles;

private:
    std::unique_ptr<RecordingPaintDevice> m_page;
};

} // namespace qorid::test
