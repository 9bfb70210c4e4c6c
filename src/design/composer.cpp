// The template loader, the code painters and the card-number lookup.

#include "design/composer.h"

#include "design/cardfonts.h"
#include "design/templatetables.h"
#include "frame/cardnumbers.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

namespace qorid {

// An empty id gives a template with present unset and no store lookup; either lookup's error is
// passed on, and present is set only once both the row and its elements were read.
Result<CardTemplate> readCardTemplate(const TemplateStore &store, const QString &idName)
{
    CardTemplate tmpl;
    if (idName.isEmpty())
        return tmpl;
    auto row = store.templateRow(idName);
    if (!row)
        return makeError(row.error());
    auto elements = store.elements(idName);
    if (!elements)
        return makeError(elements.error());
    tmpl.present = true;
    tmpl.row = std::move(row).value();
    tmpl.elements = std::move(elements).value();
    return tmpl;
}

// With LBARVIS off the mode is None; only an ABARTYPE that trims to the number -1 gives Qr, so any
// other number, an empty text or a non-number gives Linear.
BarcodeMode barcodeModeOf(const TemplateRow &row)
{
    if (!row.flag(tid::LBARVIS))
        return BarcodeMode::None;
    bool isNumber = false;
    const int type = row.text(tid::ABARTYPE).trimmed().toInt(&isNumber);
    return isNumber && type == -1 ? BarcodeMode::Qr : BarcodeMode::Linear;
}

namespace {

// Fallbacks for indexOf. Through the painter's barcodeTexts, position 5 puts the main text under
// the bars, centred: 5 is above 2, and 5 % 3 is 2.
constexpr int kDefaultSymbology = 3;
constexpr int kDefaultTextPosition = 5;

// A decimal index read from a text column; `fallback` when it does not parse
// or names nothing in [low, high].
int indexOf(const TemplateRow &row, const QString &column, int fallback, int low, int high)
{
    bool isNumber = false;
    // Example: " 4 " in [0, 5] gives 4; "7" or "x" gives the fallback.
    const int value = row.text(column).trimmed().toInt(&isNumber);
    return isNumber && value >= low && value <= high ? value : fallback;
}

} // namespace

LinearBarcodeSettings linearBarcodeSettingsOf(const TemplateRow &row)
{
    LinearBarcodeSettings settings;
    settings.symbology = indexOf(row, tid::ABARTYPE, kDefaultSymbology, 0, int(linearSymbologies().size()) - 1);
    // Any stored width below 2, zero and negatives included, gives modules 1 wide; 2 or more gives
    // 2, so 5 also gives 2.
    settings.moduleWidth = row.integer(tid::IBARWIDTH) < 2 ? 1 : 2;
    settings.position = QPoint(row.integer(tid::IBARLEFT), row.integer(tid::IBARTOP));
    settings.height = row.integer(tid::IBARHEIGHT);
    settings.textMode = BarcodeTextMode(indexOf(row, tid::ABARSHOWLABEL, 0, 0, 3));
    settings.textPosition = BarcodeTextPosition(indexOf(row, tid::ABARSHOWLABELLOC, kDefaultTextPosition, 0, 5));
    settings.checkDigit = row.flag(tid::LBARCHECKSUM);
    return settings;
}

QString componentMissingText(const QString &labelName)
{
    return QStringLiteral("Unable to locate field ") + labelName
        + QStringLiteral(" in Components table. Please check that it has not been renamed. ");
}

QString captionMissingText(const QString &caption)
{
    return QStringLiteral("Unable to locate field ") + caption + QStringLiteral(" in labels table. Please check that it has not been renamed. ");
}

QString captionErrorText(const QString &caption, const QString &error)
{
    return QStringLiteral("Unable to locate field ") + caption + QStringLiteral(" ") + error;
}

QString missingPhotoQuestion(const QString &name)
{
    return QStringLiteral("Unable to locate image for ") + name + QStringLiteral(". Do you wish to print this employees ID?");
}

// The chart service settings are read once here; every later request uses this copy.
CardComposer::CardComposer(AppContext &context, const IssueCaptionValues &issues)
    : m_context(context), m_issues(issues), m_chart(readQrChartService(context.settings()))
{
}

// Each distinct text reaches the notifier once in this composer's life, since m_told is never
// cleared, so a message repeated for every card shows only the first time.
void CardComposer::tell(const QString &text)
{
    if (m_told.contains(text))
        return;
    m_told.insert(text);
    m_context.notifier().inform(text);
}

bool CardComposer::asksChartService(const CardTemplate &tmpl) const { return m_chart.enabled() && barcodeModeOf(tmpl.row) == BarcodeMode::Qr; }

QString CardComposer::cardNumberOf(const QString &staffNumber) const
{
    return qorid::cardNumberOf(m_context.global().connection(ConnectionId::GlobalProd), staffNumber);
}

TemplatePictureStore CardComposer::templatePictures() const
{
    return TemplatePictureStore(m_context.global().connection(ConnectionId::EmployeeID).kind(), m_context.settings().globalSystemDirectory());
}

// Loaded on the first call and kept, a failure included: a failed load is not retried and every
// later call returns nullptr.
const CaptionTable *CardComposer::captions()
{
    if (!m_captions)
        m_captions = CaptionTable::load(m_context.global().connection(ConnectionId::GlobalIDHR));
    return m_captions->ok() ? &m_captions->value() : nullptr;
}

// ---------------------------------------------------------------------------
// Template loader

namespace {

// A colour column: its colour, or nullopt when empty (the previous colour
// stays) or unreadable (told, and the previous colour stays).
template <typename Tell>
std::optional<TemplateColour> readColour(const QString &text, Tell &&tell)
{
    // Whitespace-only text counts as empty.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    auto colour = TemplateColour::fromText(text);
    if (!colour) {
        // Every caller here passes tell, so each distinct parse error is shown once.
        tell(colour.error());
        return std::nullopt;
    }
    return *colour;
}

// Component names follow the rules of identifiers; an empty name is allowed.
bool isValidComponentName(const QString &name)
{
    // Compiled once on first use. "lbl_1" matches; "1lbl" and "lbl name" do not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.isEmpty() || identifier.match(name).hasMatch();
}

// Drops the first seven characters and prefixes edtData: "lblDataSurname" gives "edtDataSurname";
// a name of seven characters or fewer gives "edtData" alone.
QString editBoxNameOf(const QString &labelName) { return QStringLiteral("edtData") + labelName.mid(7); }

} // namespace

// Read from the ini on every call; a missing Printedstretch key counts as true.
FrameFit CardComposer::photoFit(CanvasKind kind) const
{
    // The photo is stretched, except on paper when the site wants it fitted.
    if (kind != CanvasKind::Print)
        return FrameFit::Stretch;
    const bool stretched = m_context.settings().qoridIni().readBool(QStringLiteral("Program"), QStringLiteral("Printedstretch"), true);
    return stretched ? FrameFit::Stretch : FrameFit::Proportional;
}

// Sets the photo, logo and signature geometry, transparency, visibility and fit from the row,
// leaving their pictures alone. The background's size comes from card.size, so loadTemplate must
// set that first.
void CardComposer::placeFrames(CardModel &card, const TemplateRow &row)
{
    const auto tellThis = [this](const QString &text) { tell(text); };
    CardFrame &photo = card.photo;
    photo.geometry = QRect(row.integer(tid::IEMPLEFT), row.integer(tid::IEMPTOP), row.integer(tid::IEMPWIDTH), row.integer(tid::IEMPHEIGHT));
    photo.transparent = row.flag(tid::ATRANSPARENT);
    // An empty or unreadable column keeps whatever transparent colour the frame had.
    if (const auto colour = readColour(row.text(tid::TRANCOLOUR), tellThis))
        photo.transparentColour = *colour;
    photo.visible = row.flag(tid::LEMPIMGOFF);
    photo.fit = photoFit(card.kind);

    CardFrame &logo = card.logo;
    logo.geometry = QRect(row.integer(tid::ILOGOLEFT), row.integer(tid::ILOGOTOP), row.integer(tid::ILOGOWIDTH), row.integer(tid::ILOGOHEIGHT));
    logo.transparent = row.flag(tid::ALOGOTRANSPARENT);
    if (const auto colour = readColour(row.text(tid::ALOGOTRANCOLOUR), tellThis))
        logo.transparentColour = *colour;
    logo.visible = row.flag(tid::LLOGOIMGOFF);
    logo.fit = FrameFit::Proportional;

    // Only the size follows the card; the background's corner is left as it was.
    card.background.geometry.setSize(card.size);
    card.background.visible = true;

    CardFrame &signature = card.signature;
    signature.geometry = QRect(row.integer(tid::ASIGLEFT), row.integer(tid::ASIGTOP), row.integer(tid::ASIGWIDTH), row.integer(tid::ASIGHEIGHT));
    // The signature is always keyed out with a colour taken from its own picture; the painter
    // reads the bottom-left pixel.
    signature.transparent = true;
    signature.transparentColourFromPicture = true;
    signature.visible = row.flag(tid::ASIGVISIBLE);
    signature.fit = FrameFit::ProportionalCentred;
}

// An unavailable family is told and the previous family kept, yet size, colour and styles are
// still taken from the element.
void CardComposer::applyElementFont(CardFont &font, const TemplateElement &element)
{
    // An element without a font name keeps everything the previous one set.
    if (element.fontType.isEmpty())
        return;
    if (isFontFamilyAvailable(element.fontType))
        font.family = element.fontType;
    else
        tell(fontUnavailableText(element.fontType));
    font.pointSize = element.fontSize;
    if (const auto colour = readColour(element.fontColour, [this](const QString &text) { tell(text); }))
        font.colour = *colour;
    font.styles = element.fontStyles();
}

void CardComposer::createLabel(CardModel &card, const TemplateElement &element, const CardFont &font)
{
    // An invalid name is told and neither a label nor an edit box is made.
    if (!isValidComponentName(element.componentName)) {
        tell(QStringLiteral("'%1' is not a valid component name").arg(element.componentName));
        return;
    }
    CardText label;
    label.name = element.componentName;
    label.text = element.caption;
    label.hint = element.caption;
    label.position = QPoint(element.left, element.top);
    label.font = font;
    label.visible = true;
    label.transparent = element.isTransparent();
    card.texts.push_back(label);

    // Only Data elements also get an edit box, at the label's corner with the same font.
    if (element.kind() != ElementKind::Data)
        return;
    const QString boxName = editBoxNameOf(element.componentName);
    // A clash is told and only the box is skipped; the label already pushed stays.
    if (card.hasComponent(boxName)) {
        tell(QStringLiteral("A component named %1 already exists").arg(boxName));
        return;
    }
    CardEditBox box;
    box.name = boxName;
    box.position = label.position;
    box.font = font;
    box.hint = element.caption;
    card.editBoxes.push_back(box);
}

// Same rules as applyElementFont: no family name keeps every earlier setting; an unavailable one
// keeps the family but still takes size, colour and styles.
void CardComposer::applyBarcodeFont(LinearBarcodeSettings &settings, const TemplateRow &row)
{
    const QString family = row.text(tid::ABARFONTTYPE);
    if (family.isEmpty())
        return;
    if (isFontFamilyAvailable(family))
        settings.font.family = family;
    else
        tell(fontUnavailableText(family));
    settings.font.pointSize = row.integer(tid::IBARFONTSIZE);
    if (const auto colour = readColour(row.text(tid::ABARFONTCOLOUR), [this](const QString &text) { tell(text); }))
        settings.font.colour = *colour;
    settings.font.styles = readFontStyles(row.text(tid::ABARFONTSTYLE));
}

void CardComposer::loadTemplate(CardModel &card, const CardTemplate &tmpl, const QSqlRecord *qrRecord)
{
    const TemplateRow &row = tmpl.row;
    // Set before placeFrames, which copies it into the background's size.
    card.size = QSize(row.integer(tid::ILENGTH), row.integer(tid::IHEIGHT));
    placeFrames(card, row);
    if (const auto placement = row.placement())
        card.backgroundPlacement = *placement;

    // One font for all rows: a row without a font name takes the one before.
    CardFont font;
    for (const TemplateElement &element : tmpl.elements) {
        applyElementFont(font, element);
        // An element whose component name is already on the card makes no label, but its font was
        // applied just before, so later rows still inherit it.
        if (element.isPlaced() && !card.hasComponent(element.componentName))
            createLabel(card, element, font);
    }

    const TemplatePictureStore pictures = templatePictures();
    // Cleared first, so a template that is not present leaves no picture or code from an earlier
    // load.
    card.background.picture = QImage();
    card.codes = BackgroundCodes{};
    if (tmpl.present)
        card.background.picture =
            toldPicture(pictures.read(row.value(tid::GBACKIMAGE), QStringLiteral("The background picture of the template %1").arg(tmpl.idName())));

    LinearBarcodeSettings settings = linearBarcodeSettingsOf(row);
    switch (barcodeModeOf(row)) {
    case BarcodeMode::Qr:
        card.linearBarcode.reset();
        // Without a record codeValue returns the empty literal passed there, so no QR code is made
        // until a record is given.
        paintQrCode(card, tmpl, qrRecord);
        break;
    // Copied before applyBarcodeFont runs, which is why the font is copied into card.linearBarcode
    // again below.
    case BarcodeMode::Linear: card.linearBarcode = settings; break;
    case BarcodeMode::None: card.linearBarcode.reset(); break;
    }
    // The barcode's text font is taken in every mode.
    applyBarcodeFont(settings, row);
    if (card.linearBarcode)
        card.linearBarcode->font = settings.font;

    card.logo.picture = QImage();
    if (tmpl.present)
        card.logo.picture = toldPicture(pictures.read(row.value(tid::GLOGOIMAGE), QStringLiteral("The logo of the template %1").arg(tmpl.idName())));

    // A sample until the record fill puts the card-holder's value in.
    if (card.linearBarcode)
        paintLinearBarcode(card, tmpl, nullptr, QStringLiteral("12345"), true);
}

// ---------------------------------------------------------------------------
// Code painters

QString CardComposer::codeValue(const QSqlRecord *record, const QString &fieldCaption, const QString &literal)
{
    // A missing caption table, a caption not in it or a field absent from the record all give an
    // empty value, which both painters treat as no code.
    if (!record)
        return literal;
    const CaptionTable *table = captions();
    if (!table)
        return {};
    const auto caption = table->findByCaption(fieldCaption);
    if (!caption || record->indexOf(caption->fieldName) < 0)
        return {};
    return recordFieldText(*record, caption->fieldName);
}

void CardComposer::paintLinearBarcode(CardModel &card, const CardTemplate &tmpl, const QSqlRecord *record, const QString &literal, bool sample)
{
    if (!card.linearBarcode)
        return;
    const QString value = codeValue(record, tmpl.row.text(tid::ABARFIELD), literal);
    // The background is drawn afresh, removing an earlier code.
    card.codes = BackgroundCodes{};
    // Because codes were cleared first, an empty value leaves the card with neither a barcode nor
    // a QR code.
    if (value.isEmpty())
        return;
    const LinearBarcodeSettings &settings = *card.linearBarcode;
    auto symbol = encodeLinearBarcode(settings.symbology, value, settings.checkDigit);
    if (!symbol) {
        // The sample is only a placeholder; what the fill cannot draw is told.
        if (!sample)
            tell(QStringLiteral("The barcode cannot show \"%1\": %2").arg(value, symbol.error()));
        return;
    }
    card.codes.barcode = LinearBarcodeMark{settings, value, std::move(symbol).value()};
}

QImage CardComposer::chartPicture(int width, int height, const QString &value)
{
    // Only the last answer is kept, keyed by the request URL; the same request returns it without
    // fetching again, even a null picture from a failed fetch.
    const QByteArray url = qrChartUrl(m_chart, width, height, value);
    if (m_lastChart && m_lastChart->url == url)
        return m_lastChart->picture;
    const auto fetched = fetchQrChart(m_chart, width, height, value);
    // A fetch error is told and leaves the answer empty, so no decoding is tried.
    if (!fetched)
        tell(fetched.error());
    const QByteArray answer = fetched ? *fetched : QByteArray();
    QImage picture;
    if (!answer.isEmpty()) {
        QBuffer buffer;
        buffer.setData(answer);
        buffer.open(QIODevice::ReadOnly);
        // Decoded as PNG only; a decode failure is told and gives a null picture.
        QImageReader reader(&buffer, "png");
        picture = reader.read();
        if (picture.isNull())
            tell(reader.errorString());
    }
    m_lastChart = ChartAnswer{url, picture};
    return picture;
}

void CardComposer::paintQrCode(CardModel &card, const CardTemplate &tmpl, const QSqlRecord *record)
{
    // Cleared first, so every early return below leaves the card with no code.
    card.codes = BackgroundCodes{};
    if (!tmpl.present)
        return;
    const QString value = codeValue(record, tmpl.row.text(tid::ABARFIELD), QString());
    if (value.isEmpty())
        return;
    const int height = tmpl.row.integer(tid::IBARHEIGHT);
    // The settings dialog asks for a width of 0 as a rule: the code is then
    // as wide as it is high. (The width's 0 is the narrow-module choice of
    // linear barcodes; a QR code never had a use for it.)
    const int storedWidth = tmpl.row.integer(tid::IBARWIDTH);
    // Example: height 80 with a stored width of 0 gives an 80 x 80 box.
    const int width = storedWidth == 0 ? height : storedWidth;
    const int left = tmpl.row.integer(tid::IBARLEFT);
    const int top = tmpl.row.integer(tid::IBARTOP);
    // A negative stored width, or a height of zero or less (which also zeroes a defaulted width),
    // is told and nothing is drawn.
    if (width <= 0 || height <= 0) {
        tell(QStringLiteral("The QR code cannot be drawn in a box of %1 x %2 pixels: give it a height in the barcode settings")
                 .arg(storedWidth)
                 .arg(height));
        return;
    }

    // With integer division an 80 x 80 box stored at (100, 50) lands at (90, 40); a 60-high one
    // moves up 7, not 7.5.
    QrMark mark;
    // The box lies an eighth of its size up and left of the stored corner,
    // where the chart service's picture (with its margin) has always gone.
    mark.box = QRect(left - width / 8, top - height / 8, width, height);
    mark.value = value;
    // The service's picture is requested at the box size and scaled into it; otherwise the value
    // is encoded locally into modules that the painter lays on device dots.
    if (m_chart.enabled()) {
        mark.chart = chartPicture(width, height, value);
        if (mark.chart.isNull())
            return; // an unreachable service draws nothing and says nothing
    } else {
        auto symbol = encodeQrCode(value);
        if (!symbol) {
            tell(QStringLiteral("The QR code cannot show \"%1\": %2").arg(value, symbol.error()));
            return;
        }
        mark.symbol = std::move(symbol).value();
    }
    card.codes.qr = std::move(mark);
}

} // namespace qorid
