/*
 * Builds the two sorted caption lists offered when choosing card-holder fields, both read from the
 * caption table on the global connection. The data-label list also filters by settings and adds
 * the special captions; the barcode list takes every caption as it is.
 */
#include "design/fieldchoices.h"

#include "design/captiontable.h"
#include "design/templateencoding.h"

#include <algorithm>

namespace qorid {

namespace {

// A stable sort, so captions that differ only in case, such as "Name" and "NAME", keep the order
// the table gave them.
void sortCaptions(QStringList &captions)
{
    std::stable_sort(captions.begin(), captions.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

Result<QStringList> dataLabelChoices(AppContext &context)
{
    const auto table = CaptionTable::load(context.global().connection(ConnectionId::GlobalIDHR));
    // A table that fails to load ends the call with its error before the settings file is read.
    if (!table)
        return makeError(table.error());
    // Read at each use: the administrators may have switched fields off since.
    const IniFile fields = context.settings().globalFile(QStringLiteral("wIDFie.ini"));
    QStringList captions;
    for (const FieldCaption &row : table->rows()) {
        // The key is the field's number as decimal text, and a field missing from the section
        // counts as on, so only an explicit false hides it.
        if (fields.readBool(QStringLiteral("Fields"), QString::number(row.field), true))
            captions << row.caption;
    }
    for (const SpecialCaption special :
         {SpecialCaption::CardNumber, SpecialCaption::ExpireDate, SpecialCaption::IssueDate, SpecialCaption::IssueNo}) {
        // Card Number has fixed text here; the other three take theirs from specialCaptionText.
        const QString text = special == SpecialCaption::CardNumber ? QStringLiteral("Card Number") : specialCaptionText(special);
        // Compared without regard to case, so a table caption such as "card number" keeps the
        // special entry from appearing twice.
        if (!captions.contains(text, Qt::CaseInsensitive))
            captions << text;
    }
    sortCaptions(captions);
    return captions;
}

Result<QStringList> cardHolderFieldCaptions(AppContext &context)
{
    const auto table = CaptionTable::load(context.global().connection(ConnectionId::GlobalIDHR));
    if (!table)
        return makeError(table.error());
    QStringList captions;
    for (const FieldCaption &row : table->rows())
        captions << row.caption;
    sortCaptions(captions);
    return captions;
}

} // namespace qorid
