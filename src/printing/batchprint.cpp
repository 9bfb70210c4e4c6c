// The batch engine: composes each ticked row's card on one print canvas,
// paints it with the card painter onto the output's sheets, and settles a
// card (its issue record, its line in the journal) only once the output has
// accepted it for good: when its sheet is accepted, or for a file when the
// file is in place. Each card takes its issue number when it is composed, so
// that the number it carries is the one its record keeps, however many cards
// share a sheet and however many workstations print at once.

#include "printing/batchprint.h"

#include "design/cardfolder.h"
#include "design/templatetables.h"
#include "frame/userrights.h"
#include "platform/inifile.h"
#include "platform/pathutil.h"
#include "printing/batchjournal.h"
#include "printing/cardbacks.h"
#include "printing/cardprintcommand.h"

#include <QFileInfo>
#include <QPainter>

#include <utility>

namespace qorid {

QString unableToLocateText(const QString &name) { return QStringLiteral("unabled to locate ") + name; }

int BatchReport::count(CardOutcome outcome) const
{
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [outcome](const BatchCardResult &card) { return card.outcome == outcome; }));
}

std::vector<BatchCard> BatchReport::cardsToRetry() const
{
    std::vector<BatchCard> retry;
    for (const BatchCardResult &card : cards) {
        if (card.outcome == CardOutcome::Failed || card.outcome == CardOutcome::NotReached)
            retry.push_back(BatchCard{card.staffNumber, card.name});
    }
    return retry;
}

namespace {

QSizeF cardSizeMm(const CardModel &card)
{
    const QSize area = cardArea(card);
    return {CardPixels(area.width()).toMm(), CardPixels(area.height()).toMm()};
}

// The card as the label sheet shows it: everything the canvas shows (the
// hidden stripe label left out) with its corner at `at`, in printer dots.
void paintCardAt(QPainter &painter, const CardModel &card, const SheetPrinter &geometry, QPoint at)
{
    const DotsPerInch horizontal(geometry.dotsPerInchX);
    const DotsPerInch vertical(geometry.dotsPerInchY);
    const PrinterDotOffset offset{at.x(), at.y()};
    const RenderContext context{CanvasKind::Print, vertical, HiddenLabels::Skip, PrinterPage{horizontal, vertical, offset, offset}};
    paintCard(painter, card, context);
}

// One run of BatchPrinter::run.
class BatchRun {
public:
    BatchRun(AppContext &context, CardComposer &composer, BatchOutput &output, BatchRecords &records, const Clock &clock, const BatchRequest &request,
             std::vector<HeldJournal> earlier)
        : m_context(context), m_composer(composer), m_output(output), m_records(records), m_clock(clock), m_request(request),
          m_journal(context.settings()), m_earlier(std::move(earlier))
    {
        for (const BatchCard &card : request.cards)
            m_report.cards.push_back(BatchCardResult{card.staffNumber, card.name, CardOutcome::NotReached, QString(), 0});
        m_issueNumbers.resize(request.cards.size());
    }

    BatchReport run(BatchProgress &progress)
    {
        if (Status prepared = prepare(); !prepared) {
            m_report.problem = prepared.error();
            for (BatchCardResult &card : m_report.cards) {
                card.outcome = CardOutcome::Failed;
                card.reason = prepared.error();
            }
            return m_report;
        }
        if (Status started = m_journal.start(m_request); !started)
            tellJournalProblem(started);
        else
            takeOverEarlierJournals();

        const int total = static_cast<int>(m_request.cards.size());
        for (std::size_t i = 0; i < m_request.cards.size(); ++i) {
            if (!progress.cardStarting(static_cast<int>(i), total, m_request.cards[i].name)) {
                m_report.cancelled = true;
                break;
            }
            printOne(i);
            // Without issue numbers no later card can print either: the rest
            // stay to be resumed once the cause is gone.
            if (m_numbersUnavailable)
                break;
        }
        // Cards already placed on a sheet go out with it, cancelled or not.
        if (m_sheetOpen)
            closeSheet();
        giveBackReservedNumbers();
        finishOutput();
        closeJournal();
        return m_report;
    }

private:
    Status prepare()
    {
        if (Status allowed = mayPrintCards(m_context); !allowed)
            return allowed;
        if (m_request.source == BatchSource::Database || !m_request.templateName.isEmpty()) {
            auto read = readCardTemplate(TemplateStore(m_context), m_request.templateName);
            if (!read)
                return makeError(read.error());
            m_template = std::move(read).value();
            if (m_request.source == BatchSource::Database && !m_template.present)
                return makeError(QStringLiteral("There is no template named \"%1\"").arg(m_request.templateName));
        }
        if (m_request.page) {
            if (Status laidOut = layOutPage(*m_request.page); !laidOut)
                return laidOut;
        }
        if (m_request.source == BatchSource::Folder)
            prepareFolderBacks();
        m_canvas.idName = m_request.templateName;
        if (m_request.source == BatchSource::Database) {
            // The template goes on the canvas once; each card only fills it.
            m_composer.loadTemplate(m_canvas.card, m_template, nullptr);
            m_photoShown = m_canvas.card.photo.visible;
            if (Status back = prepareBack(); !back)
                return back;
        }
        return Status::success();
    }

    // A folder's cards carry their backs in its folder of backs; a printer
    // that cannot print both sides asks once.
    void prepareFolderBacks()
    {
        const bool anyBack = QFileInfo(resolveCaseInsensitive(cardBackFolder(m_request.folder))).isDir();
        m_folderBacks = settleBackPrinting(m_context.notifier(), m_output.backPlacement(), anyBack);
        m_output.prepareSides(m_folderBacks ? std::optional<DuplexEdge>(DuplexEdge::Long) : std::nullopt);
    }

    // The back the cards print with, if any: a pairing passed over is told
    // once, and a printer that cannot print both sides asks once.
    Status prepareBack()
    {
        const auto lookup = findPrintBack(m_context, m_template);
        if (!lookup)
            return makeError(lookup.error());
        if (!lookup->problem.isEmpty())
            m_context.notifier().inform(lookup->problem);
        if (settleBackPrinting(m_context.notifier(), m_output.backPlacement(), lookup->back.has_value()))
            m_back = lookup->back;
        m_output.prepareSides(m_back ? std::optional<DuplexEdge>(m_back->edge) : std::nullopt);
        return Status::success();
    }

    // The fit check, the label positions and the sheet's size.
    Status layOutPage(const PageDefinition &page)
    {
        auto fit = printPageFitProblem(page, cardPixels(), m_output.printerGeometry().screenPixelsPerInch);
        if (!fit)
            return makeError(fit.error());
        if (fit->has_value())
            return makeError(**fit);
        auto grid = labelGridOf(page, m_output.printerGeometry());
        if (!grid)
            return makeError(grid.error());
        m_positions.emplace(*grid);
        const auto unit = pageUnitFromText(page.units);
        if (!unit)
            return makeError(QStringLiteral("The page \"%1\" has a unit that is not known: %2").arg(page.name, page.units));
        const double ppi = m_output.printerGeometry().screenPixelsPerInch;
        m_pageSize = QSizeF(convertPageMeasure(page.pageWidth, *unit, PageUnit::Millimetres, ppi),
                            convertPageMeasure(page.pageHeight, *unit, PageUnit::Millimetres, ppi));
        // A row without a paper size still needs a page in a file: A4.
        if (!(m_pageSize.width() > 0 && m_pageSize.height() > 0))
            m_pageSize = QSizeF(210, 297);
        return Status::success();
    }

    // The card's size the fit check compares: the template's, or in folder
    // mode without a template the first card's.
    QSize cardPixels()
    {
        if (m_template.present)
            return QSize(m_template.row.integer(tid::ILENGTH), m_template.row.integer(tid::IHEIGHT));
        for (const BatchCard &card : m_request.cards) {
            CardModel first = newCardCanvas(CanvasKind::Print);
            if (m_composer.composeFromFolder(first, m_request.folder, card.staffNumber))
                return cardArea(first);
        }
        return {};
    }

    void printOne(std::size_t index)
    {
        BatchCardResult &result = m_report.cards[index];
        if (compose(index, result) && numberCard(index, result)) {
            if (m_request.page)
                placeOnSheet(index);
            else
                printOnOwnSheet(index);
        } else {
            record(index);
        }
        if (m_request.source == BatchSource::Database)
            m_canvas.card.photo.visible = m_photoShown; // the fill hides it for a missing photo
    }

    // Composes the card of row `index` on the canvas; false when the row is
    // settled without printing (the result says why).
    bool compose(std::size_t index, BatchCardResult &result)
    {
        const BatchCard &card = m_request.cards[index];
        if (m_request.source == BatchSource::Folder)
            return composeFromFolder(card, result);

        auto found = m_records.find(card.staffNumber);
        if (!found)
            return settle(result, CardOutcome::Failed, found.error());
        if (!found->has_value()) {
            m_context.notifier().inform(unableToLocateText(card.name));
            return settle(result, CardOutcome::NotFound, unableToLocateText(card.name));
        }
        CardRecord holder = std::move(**found);
        holder.name = card.name; // the messages name the row
        m_canvas.staffNumber = card.staffNumber;
        m_canvas.encode = m_request.magneticStripe ? StripeEncoding::On : StripeEncoding::Off;
        m_canvas.cardData = m_request.magneticStripe ? controllerCardData(m_context, card.staffNumber) : card.staffNumber;
        // A fill that stops early must not leave the previous card's pictures.
        m_canvas.card.photo.picture = QImage();
        m_canvas.card.signature.picture = QImage();
        const FillForm form = m_request.missingPhoto == MissingPhoto::Ask ? FillForm::BatchPrint : FillForm::SinglePrint;
        if (m_composer.fillRecord(m_canvas.card, m_template, holder, form) == FillOutcome::Skip)
            return settle(result, CardOutcome::Skipped, missingPhotoQuestion(card.name));
        // The back's data labels come from the same card-holder.
        if (m_back)
            composePrintBack(m_composer, m_canvas, *m_back, holder);
        return true;
    }

    bool composeFromFolder(const BatchCard &card, BatchCardResult &result)
    {
        // A fresh canvas per card: the folder composer keeps a frame's
        // picture when the card has none, which would be the previous card's.
        m_canvas = PrintCanvas();
        m_canvas.idName = m_request.templateName;
        m_canvas.staffNumber = card.staffNumber;
        // The folder composer gives a card of defaults for a file that is
        // not there; such a card is not worth a card blank. The file is
        // found whatever the case of its name, as the folder's list is.
        const QString holderPath =
            resolveCaseInsensitive(withTrailingSeparator(toNativeSeparators(m_request.folder)) + card.staffNumber + QStringLiteral(".ini"));
        if (!QFileInfo::exists(holderPath))
            return settle(result, CardOutcome::Failed, QStringLiteral("The card file %1 is missing").arg(holderPath));
        if (Status composed = m_composer.composeFromFolder(m_canvas.card, m_request.folder, card.staffNumber); !composed)
            return settle(result, CardOutcome::Failed, composed.error());
        if (m_folderBacks && folderCardHasBack(m_request.folder, card.staffNumber)) {
            m_canvas.back = newCardCanvas(CanvasKind::Print);
            if (Status composed = m_composer.composeFromFolder(*m_canvas.back, cardBackFolder(m_request.folder), card.staffNumber); !composed)
                return settle(result, CardOutcome::Failed, composed.error());
        }
        const IniFile holderFile(holderPath);
        m_canvas.cardData = holderFile.readString(QStringLiteral("MagStripe"), QStringLiteral("data"), card.staffNumber);
        m_canvas.encode = m_canvas.cardData.isEmpty() ? StripeEncoding::Off : StripeEncoding::On;
        return true;
    }

    // The composed card takes its issue number and shows it; false (the
    // card failed, and the batch stops) when no number can be had: a card
    // is not printed with a number that is not its own.
    //
    // On a label sheet the numbers for the sheet's free positions (no more
    // than the cards left) are taken in one edit of the shared file when its
    // first card needs one; numbers left over go back with the sheet.
    bool numberCard(std::size_t index, BatchCardResult &result)
    {
        if (!m_reserved || m_reserved->next > m_reserved->last) {
            int wanted = 1;
            if (m_request.page && m_positions)
                wanted = std::max(1, std::min(m_positions->remainingOnPage(), static_cast<int>(m_request.cards.size() - index)));
            const auto taken = takeIssueNumbers(m_context.settings(), m_canvas.idName, wanted);
            if (!taken) {
                m_numbersUnavailable = true;
                return settle(result, CardOutcome::Failed, taken.error());
            }
            m_reserved = ReservedNumbers{*taken, *taken + wanted - 1};
        }
        const int number = m_reserved->next++;
        m_issueNumbers[index] = number;
        showIssueNumber(m_canvas.card, QString::number(number));
        if (m_canvas.back)
            showIssueNumber(*m_canvas.back, QString::number(number));
        return true;
    }

    // Numbers taken for a sheet and not used go back (they are the last
    // taken), as far as no later number was taken meanwhile.
    void giveBackReservedNumbers()
    {
        if (m_reserved && m_reserved->next <= m_reserved->last)
            (void)returnIssueNumbers(m_context.settings(), m_canvas.idName, m_reserved->next, m_reserved->last);
        m_reserved.reset();
    }

    // The numbers of cards that did not come out go back, the last taken
    // first, as far as no later number was taken meanwhile.
    void giveBackIssueNumbers(const std::vector<std::size_t> &indexes)
    {
        giveBackReservedNumbers();
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            if (const auto number = std::exchange(m_issueNumbers[*it], std::nullopt))
                (void)returnIssueNumber(m_context.settings(), m_canvas.idName, *number);
        }
    }

    static bool settle(BatchCardResult &result, CardOutcome outcome, const QString &reason)
    {
        result.outcome = outcome;
        result.reason = reason;
        return false;
    }

    // "Print IDs": the card on a sheet of its own.
    void printOnOwnSheet(std::size_t index)
    {
        const SheetPrinter geometry = m_output.printerGeometry();
        const QSizeF size = cardSizeMm(m_canvas.card);
        const DotsPerInch horizontal(geometry.dotsPerInchX);
        const DotsPerInch vertical(geometry.dotsPerInchY);
        Status printed = m_output.beginSheet(m_painter, size);
        if (printed) {
            paintCardPrint(m_painter, m_canvas, m_context.settings(), horizontal, vertical);
            // The back in the same job: the card's other side on a duplex
            // printer, the next page otherwise.
            if (m_canvas.back) {
                printed = m_output.nextSide(m_painter, size);
                if (printed)
                    paintCardPrint(m_painter, m_canvas, m_context.settings(), horizontal, vertical, CardSide::Back);
            }
            printed = printed ? m_output.endSheet(m_painter) : printed;
        }
        ++m_sheets;
        if (!printed)
            giveBackIssueNumbers({index});
        settleSheetCards({index}, printed);
    }

    // "Print Page": the card at the next label position; the sheet goes out
    // when it is full.
    void placeOnSheet(std::size_t index)
    {
        if (!m_sheetOpen) {
            if (Status begun = m_output.beginSheet(m_painter, m_pageSize); !begun) {
                giveBackIssueNumbers({index});
                settle(m_report.cards[index], CardOutcome::Failed, begun.error());
                record(index);
                return;
            }
            m_sheetOpen = true;
            ++m_sheets;
        }
        paintCardAt(m_painter, m_canvas.card, m_output.printerGeometry(), m_positions->current());
        if (m_canvas.back)
            m_backsOnSheet.push_back({*m_canvas.back, m_positions->backPosition(m_canvas.edge == DuplexEdge::Short)});
        m_report.cards[index].sheet = m_sheets;
        m_onSheet.push_back(index);
        if (m_positions->advance())
            closeSheet();
    }

    void closeSheet()
    {
        giveBackReservedNumbers();
        m_sheetOpen = false;
        Status accepted = printBacksOfSheet();
        accepted = accepted ? m_output.endSheet(m_painter) : accepted;
        if (!accepted)
            giveBackIssueNumbers(m_onSheet);
        settleSheetCards(m_onSheet, accepted);
        m_onSheet.clear();
    }

    // The sheet of the backs of the page's cards, each behind its front.
    Status printBacksOfSheet()
    {
        if (m_backsOnSheet.empty())
            return Status::success();
        const std::vector<PlacedBack> backs = std::exchange(m_backsOnSheet, {});
        if (Status turned = m_output.nextSide(m_painter, m_pageSize); !turned)
            return turned;
        for (const PlacedBack &back : backs)
            paintCardAt(m_painter, back.card, m_output.printerGeometry(), back.at);
        return Status::success();
    }

    // The cards of a sheet were accepted or refused: they are settled now,
    // or, when the output accepts for good only at its end, wait for it.
    void settleSheetCards(const std::vector<std::size_t> &indexes, const Status &accepted)
    {
        std::vector<std::size_t> printed;
        for (const std::size_t index : indexes) {
            BatchCardResult &result = m_report.cards[index];
            result.sheet = m_sheets;
            if (!accepted) {
                settle(result, CardOutcome::Failed, accepted.error());
                record(index);
            } else if (m_output.acceptance() == BatchOutput::Acceptance::AtFinish) {
                m_awaitingFinish.push_back(index);
            } else {
                printed.push_back(index);
            }
        }
        settlePrinted(printed);
    }

    // The cards are out for good: their issue records, written together
    // (one transaction for a sheet or a file), and their journal lines.
    void settlePrinted(const std::vector<std::size_t> &indexes)
    {
        if (indexes.empty())
            return;
        std::vector<NumberedCard> issued;
        issued.reserve(indexes.size());
        for (const std::size_t index : indexes)
            issued.push_back(NumberedCard{m_report.cards[index].staffNumber, m_issueNumbers[index].value_or(0)});
        // Records that cannot be written do not make the cards unprinted,
        // but the operator must know, once.
        const Status recorded = recordCardIssues(m_context, m_canvas.idName, issued, m_clock);
        if (!recorded)
            m_context.notifier().inform(recorded.error());
        for (const std::size_t index : indexes) {
            BatchCardResult &result = m_report.cards[index];
            result.outcome = CardOutcome::Printed;
            if (!recorded)
                result.reason = recorded.error();
            record(index);
        }
    }

    // Ends the output; the cards waiting for it are printed when it ends
    // well, and failed, with no issue record, when it does not (a file that
    // could not be put in place holds none of its cards).
    void finishOutput()
    {
        const Status finished = m_output.finish();
        if (!finished)
            giveBackIssueNumbers(m_awaitingFinish);
        if (finished) {
            settlePrinted(m_awaitingFinish);
        } else {
            for (const std::size_t index : m_awaitingFinish) {
                settle(m_report.cards[index], CardOutcome::Failed, finished.error());
                record(index);
            }
        }
        // The callers show the problem: it names the file and the reason.
        if (!finished && !m_awaitingFinish.empty())
            m_report.problem = finished.error();
        m_awaitingFinish.clear();
    }

    // The journals this run takes over go once its own is in place.
    void takeOverEarlierJournals()
    {
        for (HeldJournal &earlier : m_earlier)
            earlier.discard();
        m_earlier.clear();
    }

    // A batch with nothing left to retry removes its journal; otherwise the
    // journal stays for resuming. One that could not be kept whole goes: it
    // would tell a resumed batch that printed cards were not printed.
    void closeJournal()
    {
        const bool anyToRetry =
            std::any_of(m_report.cards.begin(), m_report.cards.end(), [](const BatchCardResult &card) { return !isSettled(card.outcome); });
        if (!anyToRetry || m_journalBroken) {
            m_journal.remove();
            return;
        }
        m_report.journal = m_journal.runId();
        m_journal.release();
    }

    void record(std::size_t index)
    {
        if (m_journalBroken)
            return;
        if (Status written = m_journal.record(index, m_report.cards[index]); !written)
            tellJournalProblem(written);
    }

    void tellJournalProblem(const Status &problem)
    {
        m_journalBroken = true;
        m_context.notifier().inform(
            QStringLiteral("The progress of this batch cannot be kept, so it cannot be resumed if it is cut short: %1").arg(problem.error()));
    }

    AppContext &m_context;
    CardComposer &m_composer;
    BatchOutput &m_output;
    BatchRecords &m_records;
    const Clock &m_clock;
    const BatchRequest &m_request;
    BatchJournal m_journal;
    std::vector<HeldJournal> m_earlier;
    bool m_journalBroken = false;
    BatchReport m_report;
    // Cards on accepted sheets of an output that accepts them at its end.
    std::vector<std::size_t> m_awaitingFinish;

    CardTemplate m_template;
    std::optional<PrintBack> m_back; // when the cards print with a back
    bool m_folderBacks = false;      // folder cards print with the backs they carry
    PrintCanvas m_canvas;
    bool m_photoShown = true;
    QPainter m_painter;

    std::optional<LabelPositions> m_positions;
    QSizeF m_pageSize;
    bool m_sheetOpen = false;
    int m_sheets = 0;
    std::vector<std::size_t> m_onSheet;
    // The backs of the cards on the page, and where each goes on the sheet
    // of backs.
    struct PlacedBack {
        CardModel card;
        QPoint at;
    };
    std::vector<PlacedBack> m_backsOnSheet;
    // The issue number each card took when it was composed.
    std::vector<std::optional<int>> m_issueNumbers;
    // Numbers taken for the sheet being filled, from `next` to `last`.
    struct ReservedNumbers {
        int next = 0;
        int last = 0;
    };
    std::optional<ReservedNumbers> m_reserved;
    bool m_numbersUnavailable = false;
};

class CardHolderRecords final : public BatchRecords {
public:
    explicit CardHolderRecords(AppContext &context) : m_context(context) {}

    Result<std::optional<CardRecord>> find(const QString &staffNumber) override
    {
        const Database &database = m_context.global().connection(ConnectionId::EmployeeID);
        auto rows = database.query(SqlQuery(QStringLiteral("select * from master where upper(StaffNo) = ?"), {staffNumber.toUpper()}));
        if (!rows)
            return makeError(rows.error());
        if (!rows->next())
            return std::optional<CardRecord>();
        CardRecord record;
        record.values = rows->record();
        record.staffNumber = record.values.value(QStringLiteral("StaffNo")).toString();
        record.name = record.values.value(QStringLiteral("Forenames")).toString() + QLatin1Char(' ')
            + record.values.value(QStringLiteral("Surname")).toString();
        return std::optional<CardRecord>(std::move(record));
    }

private:
    AppContext &m_context;
};

} // namespace

std::unique_ptr<BatchRecords> currentDatabaseRecords(AppContext &context) { return std::make_unique<CardHolderRecords>(context); }

BatchPrinter::BatchPrinter(AppContext &context, CardComposer &composer, BatchOutput &output, BatchRecords &records, Clock clock)
    : m_context(context), m_composer(composer), m_output(output), m_records(records), m_clock(std::move(clock))
{
}

BatchReport BatchPrinter::run(const BatchRequest &request, BatchProgress &progress) { return run(request, progress, {}); }

BatchReport BatchPrinter::run(const BatchRequest &request, BatchProgress &progress, std::vector<HeldJournal> earlier)
{
    BatchRun batch(m_context, m_composer, m_output, m_records, m_clock, request, std::move(earlier));
    return batch.run(progress);
}

} // namespace qorid
