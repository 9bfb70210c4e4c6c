/*
 * Builds the canvas that the batch preview shows for one list row, and the card back it can turn
 * to. In database mode it fills a template from the card-holder's record. In folder mode it
 * composes the card from the folder's files. The stripe's data comes from the composer in database
 * mode and from the card's .ini file in folder mode.
 */
#include "printing/batchpreview.h"

#include "design/cardfolder.h"
#include "design/templatebackdesign.h"
#include "design/templatestore.h"
#include "platform/inifile.h"
#include "platform/pathutil.h"
#include "printing/cardbacks.h"

namespace qorid {

QString folderCardData(const QString &folder, const QString &staffNumber)
{
    // For folder "cards" and staff number "123", the file is "cards", a separator, then "123.ini".
    const IniFile ini(withTrailingSeparator(toNativeSeparators(folder)) + staffNumber + QStringLiteral(".ini"));
    return ini.readString(QStringLiteral("MagStripe"), QStringLiteral("Data"), staffNumber);
}

Result<std::optional<PrintCanvas>> databasePreviewCanvas(AppContext &context, CardComposer &composer, BatchRecords &records,
                                                         const QString &templateName, const BatchRow &row, bool magneticStripe)
{
    // A failed lookup is an error, while a card-holder who is not there is told and gives an empty
    // result that still counts as success.
    auto found = records.find(row.staffNumber);
    if (!found)
        return makeError(found.error());
    if (!found->has_value()) {
        context.notifier().inform(unableToLocateText(row.name));
        return std::optional<PrintCanvas>();
    }
    const CardRecord &record = **found;
    auto tmpl = readCardTemplate(TemplateStore(context), templateName);
    if (!tmpl)
        return makeError(tmpl.error());

    PrintCanvas canvas;
    canvas.idName = tmpl->idName();
    canvas.staffNumber = row.staffNumber;
    canvas.encode = magneticStripe ? StripeEncoding::On : StripeEncoding::Off;
    // Without stripe encoding, the card data is just the staff number.
    canvas.cardData = magneticStripe ? composer.cardNumberOf(row.staffNumber) : row.staffNumber;
    // Loading the template with the record's values before filling lets the template's content
    // depend on this card-holder.
    composer.loadTemplate(canvas.card, *tmpl, &record.values);
    // The card view's form leaves the placeholder in a missing photo's frame
    // and asks nothing; the preview only says that the photo is missing.
    composer.fillRecord(canvas.card, *tmpl, record, FillForm::CardView);
    // The photo is counted as missing only when its frame is visible and still holds the
    // placeholder picture.
    if (canvas.card.photo.visible && canvas.card.photo.picture == placeholderPhoto())
        context.notifier().inform(QStringLiteral("Unable to locate image for ") + row.name);
    // The back, filled from the same card-holder, to be turned to and printed.
    const auto back = findPrintBack(context, *tmpl);
    if (!back)
        return makeError(back.error());
    // A problem with the back's pairing is only told; the front is still returned.
    if (!back->problem.isEmpty())
        context.notifier().inform(back->problem);
    if (back->back)
        composePrintBack(composer, canvas, *back->back, record);
    return std::optional<PrintCanvas>(std::move(canvas));
}

Result<std::optional<CardModel>> databasePreviewBack(AppContext &context, CardComposer &composer, BatchRecords &records, const QString &templateName,
                                                     const BatchRow &row)
{
    // The back template is read before the card-holder is looked up, so a template without a back
    // never queries the records.
    auto back = readBackTemplate(context, templateName);
    if (!back)
        return makeError(back.error());
    if (!back->has_value())
        return std::optional<CardModel>();
    auto found = records.find(row.staffNumber);
    if (!found)
        return makeError(found.error());
    // Unlike the front, a card-holder who is not found gives an empty back without telling anyone.
    if (!found->has_value())
        return std::optional<CardModel>();
    const CardRecord &record = **found;
    const CardTemplate &tmpl = **back;
    CardModel card = newCardCanvas(CanvasKind::Print);
    composer.loadTemplate(card, tmpl, &record.values);
    composer.fillRecord(card, tmpl, record, FillForm::CardView);
    return std::optional<CardModel>(std::move(card));
}

Result<PrintCanvas> folderPreviewCanvas(CardComposer &composer, const QString &folder, const BatchRow &row, bool magneticStripe)
{
    PrintCanvas canvas;
    if (Status composed = composer.composeFromFolder(canvas.card, folder, row.staffNumber); !composed)
        return makeError(composed.error());
    canvas.staffNumber = row.staffNumber;
    canvas.cardData = folderCardData(folder, row.staffNumber);
    // An empty stripe value turns encoding off even when the box is ticked.
    canvas.encode = magneticStripe && !canvas.cardData.isEmpty() ? StripeEncoding::On : StripeEncoding::Off;
    if (folderCardHasBack(folder, row.staffNumber)) {
        canvas.back = newCardCanvas(CanvasKind::Print);
        // The back comes from the folder of backs under the same staff number; if it fails to
        // compose, the whole canvas fails.
        if (Status composed = composer.composeFromFolder(*canvas.back, cardBackFolder(folder), row.staffNumber); !composed)
            return makeError(composed.error());
    }
    return canvas;
}

} // namespace qorid
