// The record fill: data labels, photo and signature, and the codes.

#include "design/composer.h"

#include "design/cardholderpictures.h"

#include "design/templatetables.h"
#include "frame/dateformat.h"
#include "frame/site/catalogue.h"
#include "platform/textflag.h"

#include <QPainter>
#include <QPainterPath>

namespace qorid {

namespace {

// True only when the card-holder site's "master" table is found and declares the column as a
// timestamp; an unknown table or column counts as not a date.
bool isDateColumn(const QString &fieldName)
{
    const TableDef *master = findSiteTable(SiteDatabase::CardHolder, QStringLiteral("master"));
    const ColumnDef *column = master ? master->column(fieldName) : nullptr;
    return column && column->type == ColumnType::Timestamp;
}

// An invalid moment gives empty text, and the time is added only when it is not exactly midnight:
// 09:30 gives the short date, a space and "09:30:00", while 00:00 gives the date alone.
QString dateTimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    QString text = shortDateText(moment.date());
    if (moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("hh:mm:ss"));
    return text;
}

} // namespace

// Typed dates and numbers are chosen by their meta type, and a null value of any type gives empty
// text. With 'g' and 15 digits, 0.1 + 0.2 (held as 0.30000000000000004) shows as "0.3".
QString recordFieldText(const QSqlRecord &record, const QString &fieldName)
{
    const QVariant value = record.value(fieldName);
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate: return shortDateText(value.toDate());
    case QMetaType::QDateTime: return dateTimeText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    default: break;
    }
    // The local tables hand dates back as ISO text.
    if (isDateColumn(fieldName)) {
        // A full ISO date-time is tried first, then a plain ISO date; text that parses as neither
        // falls through and is shown as it is.
        const QString text = value.toString();
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
        if (moment.isValid())
            return dateTimeText(moment);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return shortDateText(date);
    }
    return value.toString();
}

// Every data label with the issue-number caption is overwritten, however many there are; all other
// labels keep their text.
void showIssueNumber(CardModel &card, const QString &number)
{
    // A label's hint is the caption it was created with, the one the fill
    // read; the card view's edit boxes are not labels and stay as they are.
    for (CardText &label : card.texts) {
        if (elementKindOf(label.name) == ElementKind::Data && specialCaptionOf(dataFieldCaption(label.hint)) == SpecialCaption::IssueNo)
            label.text = number;
    }
}

QImage placeholderPhoto()
{
    // A head and shoulders in grey on a light ground, drawn the same way on
    // every workstation.
    QImage image(96, 125, QImage::Format_RGB32);
    image.fill(QColor(0xE4, 0xE4, 0xE4));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xA8, 0xA8, 0xA8));
    painter.drawEllipse(QRect(30, 22, 36, 42));
    QPainterPath shoulders;
    // The shoulders rise from the bottom edge at x 10 to the neck at (48, 72) and fall back
    // mirrored to x 86, centred on x 48 like the head.
    shoulders.moveTo(10, 125);
    shoulders.cubicTo(10, 82, 30, 72, 48, 72);
    shoulders.cubicTo(66, 72, 86, 82, 86, 125);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return image;
}

CardHolderPictures CardComposer::cardHolderPictures() const
{
    return CardHolderPictures(m_context.global().connection(ConnectionId::EmployeeID).kind(), m_context.settings().globalSystemDirectory());
}

QImage CardComposer::toldPicture(const Result<QImage> &picture)
{
    // On failure the error is told and a null image returned, so the frame is left empty rather
    // than showing the placeholder.
    if (!picture) {
        tell(picture.error());
        return {};
    }
    return *picture;
}

bool CardComposer::fillDataLabel(CardModel &card, CardText &label, const CardTemplate &tmpl, const CardRecord &record, FillForm form)
{
    QString caption;
    // The card view reads the caption the label was created with; the print forms look the label's
    // element up in the template by component name, ignoring case.
    if (form == FillForm::CardView) {
        caption = label.hint;
    } else {
        const auto element = std::find_if(tmpl.elements.begin(), tmpl.elements.end(),
                                          [&](const TemplateElement &e) { return e.componentName.compare(label.name, Qt::CaseInsensitive) == 0; });
        // Returning false makes fillRecord stop at this label, so the later labels, the photo and
        // the signature are left as they were.
        if (element == tmpl.elements.end()) {
            tell(componentMissingText(label.name));
            return false;
        }
        caption = element->caption;
    }
    const QString field = dataFieldCaption(caption);
    // The edit box shares the label's suffix after its first seven characters, so "LBLDATA3" pairs
    // with "edtData3"; the print forms look for no box.
    CardEditBox *box = form == FillForm::CardView ? card.findEditBox(QStringLiteral("edtData") + label.name.mid(7)) : nullptr;

    // Special captions do not read the record: the card number comes from the staff number, the
    // issue values from the issue settings of this template.
    if (const auto special = specialCaptionOf(field)) {
        label.text = *special == SpecialCaption::CardNumber ? cardNumberOf(record.staffNumber) : m_issues.issueCaptionText(*special, tmpl.idName());
        return true;
    }
    const CaptionTable *table = captions();
    // Caption problems are told and the label keeps its earlier text; returning true lets the fill
    // go on with the next label.
    if (!table) {
        tell(captionErrorText(field, m_captions->error()));
        return true;
    }
    const auto found = table->findByCaption(field);
    if (!found) {
        tell(captionMissingText(field));
        return true;
    }
    // With no card-holder every field is empty.
    if (!record.values.isEmpty() && record.values.indexOf(found->fieldName) < 0) {
        tell(captionErrorText(field, QStringLiteral("Field '%1' not found").arg(found->fieldName)));
        return true;
    }
    label.text = recordFieldText(record.values, found->fieldName);
    if (box)
        box->boundField = found->fieldName;
    return true;
}

FillOutcome CardComposer::fillPhoto(CardModel &card, const CardRecord &record, FillForm form)
{
    const StoredPicture *found = nullptr;
    std::vector<StoredPicture> rows;
    if (!record.staffNumber.isEmpty()) {
        auto read = storedPicturesOf(m_context.global().connection(ConnectionId::EmployeeID), QStringLiteral("images"), QStringLiteral("Stretch"),
                                     record.staffNumber);
        if (read)
            rows = std::move(read).value();
        else
            tell(QStringLiteral("The photographs of card-holder %1 cannot be read: %2").arg(record.staffNumber, read.error()));
        // A failed read is told and leaves the row list empty, so it is handled like a card-holder
        // without a photo.
        found = currentPictureOf(rows);
    }
    // Cleared first so that a card-holder without a photo never shows the previous record's
    // picture.
    card.photo.picture = QImage();
    if (found) {
        // A stored photo that cannot be decoded still counts as filled; the frame stays empty,
        // without the placeholder.
        card.photo.picture = toldPicture(cardHolderPictures().photograph(found->bytes, record.staffNumber));
        return FillOutcome::Filled;
    }
    switch (form) {
    case FillForm::CardView: card.photo.picture = placeholderPhoto(); break;
    // The hidden frame stays hidden on the card model, and fillRecord fills the photo only while
    // it is visible, so later fills of the same card skip it.
    case FillForm::SinglePrint: card.photo.visible = false; break;
    case FillForm::BatchPrint:
        card.photo.visible = false;
        if (!m_context.notifier().ask(missingPhotoQuestion(record.name)))
            return FillOutcome::Skip;
        break;
    }
    return FillOutcome::Filled;
}

void CardComposer::fillSignature(CardModel &card, const CardRecord &record)
{
    // Cleared first; it stays empty when there is no staff number, the read fails (told) or no
    // current signature is stored.
    card.signature.picture = QImage();
    if (record.staffNumber.isEmpty())
        return;
    auto rows = storedPicturesOf(m_context.global().connection(ConnectionId::EmployeeID), QStringLiteral("tempSig"), QStringLiteral("LCURRENT"),
                                 record.staffNumber);
    if (!rows) {
        tell(QStringLiteral("The signatures of card-holder %1 cannot be read: %2").arg(record.staffNumber, rows.error()));
        return;
    }
    if (const StoredPicture *found = currentPictureOf(*rows))
        card.signature.picture = toldPicture(cardHolderPictures().signature(found->bytes, record.staffNumber));
}

FillOutcome CardComposer::fillRecord(CardModel &card, const CardTemplate &tmpl, const CardRecord &record, FillForm form)
{
    switch (barcodeModeOf(tmpl.row)) {
    case BarcodeMode::Linear: paintLinearBarcode(card, tmpl, &record.values, QString(), false); break;
    case BarcodeMode::Qr: paintQrCode(card, tmpl, &record.values); break;
    case BarcodeMode::None: break;
    }
    for (CardText &label : card.texts) {
        if (elementKindOf(label.name) != ElementKind::Data)
            continue;
        // A label the template no longer has stops the fill here; the card
        // is shown or printed as filled so far.
        if (!fillDataLabel(card, label, tmpl, record, form))
            return FillOutcome::Filled;
    }
    // A Skip from the batch question returns before the signature is filled.
    if (card.photo.visible && fillPhoto(card, record, form) == FillOutcome::Skip)
        return FillOutcome::Skip;
    if (card.signature.visible)
        fillSignature(card, record);
    return FillOutcome::Filled;
}

} // namespace qorid
