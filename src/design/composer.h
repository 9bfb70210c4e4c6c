#pragma once
// The card composer: turns a template and a card-holder's record into a
// card model, always in three steps: the template loader (frames,
// background, barcode settings, text labels), the record fill (data-label
// values, photo, signature, barcode contents) and, on the card view only,
// the zoom. A second entry point, the folder composer, builds a card from a
// portable card folder instead of the database.
//
// Problems are told to the operator through the notifier as the program
// always worded them; each distinct message is told once by one composer
// (the card view carries that memory from record to record), and the card
// is still composed with what could be composed.

#include "design/captiontable.h"
#include "design/cardholderpictures.h"
#include "design/cardmodel.h"
#include "design/qrchart.h"
#include "design/templateelement.h"
#include "design/templatepictures.h"
#include "design/templaterow.h"
#include "design/templatestore.h"

#include "frame/appcontext.h"

#include <QSet>
#include <QSqlRecord>

#include <optional>
#include <vector>

namespace qorid {

// A template as the composer reads it: its row of the template query and
// its elements in the label query's order (left to right, then top to
// bottom). `present` is false when the template query has no rows.
struct CardTemplate {
    bool present = false;
    TemplateRow row;
    std::vector<TemplateElement> elements;

    QString idName() const { return row.idName(); }
    bool operator==(const CardTemplate &other) const = default;
};

// The template stored as `idName` with its elements; an absent template
// when `idName` is empty.
Result<CardTemplate> readCardTemplate(const TemplateStore &store, const QString &idName);

// Whether and how the template shows a code.
enum class BarcodeMode {
    None,
    Linear,
    Qr
};
BarcodeMode barcodeModeOf(const TemplateRow &row);
// The barcode component's settings from the template (font excepted).
LinearBarcodeSettings linearBarcodeSettingsOf(const TemplateRow &row);

// The values of the issue captions ("ID Expire Date", "ID Issue Date",
// "ID Issue No"); the issue settings keep them per template.
class IssueCaptionValues {
public:
    virtual ~IssueCaptionValues() = default;
    virtual QString issueCaptionText(SpecialCaption caption, const QString &idName) const = 0;
};

// The three forms of the record fill: where the record comes from and what
// a missing photo does.
enum class FillForm {
    CardView,    // the placeholder picture is shown
    SinglePrint, // the photo frame is hidden
    BatchPrint,  // the photo frame is hidden and the operator is asked whether to print
};

struct CardRecord {
    QSqlRecord values; // the card-holder's row; empty when there is none
    QString staffNumber;
    QString name; // the card-holder's name, for the batch question
};

enum class FillOutcome {
    Filled,
    Skip
};

// Puts `number` into every "ID Issue No" data label of a card composed from
// a template. The fill shows the next number, as a card on the screen does;
// a card composed to be printed with an issue record shows the number taken
// for its own record instead.
void showIssueNumber(CardModel &card, const QString &number);

// A card-holder field's value as a label shows it: dates in the short date
// format (with the time when it is not midnight), numbers with up to 15
// significant digits, everything else as it is.
QString recordFieldText(const QSqlRecord &record, const QString &fieldName);

// Texts the composer shows.
QString componentMissingText(const QString &labelName);
QString captionMissingText(const QString &caption);
QString captionErrorText(const QString &caption, const QString &error);
QString missingPhotoQuestion(const QString &name);

// The problems a composer has told the operator, each told once.
using ToldProblems = QSet<QString>;

// The card view's outline shape, and so the card, starts here on the view.
inline constexpr QPoint kCardViewOrigin{4, 4};

class CardComposer {
public:
    CardComposer(AppContext &context, const IssueCaptionValues &issues);

    // The template loader. `qrRecord` is the card-holder record a QR code is
    // drawn from (the card-holder query's current row); none draws no QR code.
    void loadTemplate(CardModel &card, const CardTemplate &tmpl, const QSqlRecord *qrRecord);

    // The record fill. Only the batch form's "No" to the missing-photo
    // question answers Skip.
    FillOutcome fillRecord(CardModel &card, const CardTemplate &tmpl, const CardRecord &record, FillForm form);

    // The folder composer: the card of `staffNumber` from the portable card
    // folder `folder`, onto `card`. An unreadable folder is an error.
    Status composeFromFolder(CardModel &card, const QString &folder, const QString &staffNumber);

    // The card-holder's card number from the controller database; the staff
    // number itself when there is none or the lookup fails.
    QString cardNumberOf(const QString &staffNumber) const;

    // The chart service for QR codes (read from the settings at creation).
    void setQrChartService(const QrChartService &service) { m_chart = service; }
    // Whether composing `tmpl` asks the chart service, and so waits for it.
    bool asksChartService(const CardTemplate &tmpl) const;

    // What this composer has told so far. A composer tells each problem
    // once; the card view hands what was told from one composer to the next
    // while its template stays the same, so that a record move does not
    // tell the template's problems again.
    const ToldProblems &toldProblems() const { return m_told; }
    void setToldProblems(ToldProblems told) { m_told = std::move(told); }

private:
    void tell(const QString &text);
    void placeFrames(CardModel &card, const TemplateRow &row);
    FrameFit photoFit(CanvasKind kind) const;
    void applyElementFont(CardFont &font, const TemplateElement &element);
    void createLabel(CardModel &card, const TemplateElement &element, const CardFont &font);
    void applyBarcodeFont(LinearBarcodeSettings &settings, const TemplateRow &row);
    void paintLinearBarcode(CardModel &card, const CardTemplate &tmpl, const QSqlRecord *record, const QString &literal, bool sample);
    void paintQrCode(CardModel &card, const CardTemplate &tmpl, const QSqlRecord *record);
    QString codeValue(const QSqlRecord *record, const QString &fieldCaption, const QString &literal);
    QImage chartPicture(int width, int height, const QString &value);
    // false when the fill is to stop at this label
    bool fillDataLabel(CardModel &card, CardText &label, const CardTemplate &tmpl, const CardRecord &record, FillForm form);
    FillOutcome fillPhoto(CardModel &card, const CardRecord &record, FillForm form);
    void fillSignature(CardModel &card, const CardRecord &record);
    const CaptionTable *captions();
    CardHolderPictures cardHolderPictures() const;
    TemplatePictureStore templatePictures() const;
    // The picture, or a null one when it could not be had (told).
    QImage toldPicture(const Result<QImage> &picture);

    AppContext &m_context;
    const IssueCaptionValues &m_issues;
    QrChartService m_chart;
    ToldProblems m_told;
    std::optional<Result<CaptionTable>> m_captions;
    struct ChartAnswer {
        QByteArray url;
        QImage picture;
    };
    std::optional<ChartAnswer> m_lastChart;
};

// The picture the card view shows in place of a missing photo.
QImage placeholderPhoto();

// ---------------------------------------------------------------------------
// The card view

// Removes the labels and edit boxes the loader created ("LABEL...",
// "LBLDATA..." and "EDTDATA..." names); the fixed components stay.
void removeCardViewElements(CardModel &card);
// Loads `tmpl` onto the card view's model (which keeps labels of earlier
// loads that were not removed) and fills it with `record`. The outline goes
// back to kCardViewOrigin, where the unzoomed card starts.
void loadCardView(CardComposer &composer, CardModel &card, const CardTemplate &tmpl, const CardRecord &record);
// Scales the card view's frames, outline, labels, edit boxes and codes by
// `factor`, every product rounded to the nearest whole number, halves to
// the even neighbour (the codes are scaled when painted). The outline's
// corner stays where it is, so that the card stays inside the view.
void zoomCardView(CardModel &card, double factor);
// The view's size: the background's width + 8 and height + 27.
QSize cardViewSize(const CardModel &card);

} // namespace qorid
