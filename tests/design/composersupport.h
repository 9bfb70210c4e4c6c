/*
 * Builds, for the composer tests, a logged-in site whose template "Main" and card-holder rows are
 * changed straight in the database and then composed. ComposerSite owns the site and one caption
 * source, which reads the site's settings and the fixed clock. Every composer it creates shares
 * that caption source. Card-holder rows go into the master and images tables of one connection,
 * and template changes go into tid and tidlabels of another. cardView and printCanvas read "Main"
 * and the record again on each call, so each database change must come before the call that
 * composes.
 */
#pragma once
// What the composer tests share: a site with a known card-holder, and short
// ways to change the template "Main" and compose it.

#include "design/composer.h"
#include "design/templatetables.h"
#include "printing/issuecaptions.h"

#include "design/designtestsupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>

namespace qorid::test {

// A fixed moment, so issue and expiry dates do not move.
inline QDateTime fixedNow() { return QDateTime(QDate(2024, 3, 15), QTime(9, 30)); }

// A photograph drawn the same way every time: a coloured ground and a disc.
inline QImage samplePhoto(QColor ground, QSize size = QSize(96, 125))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x60));
    // At the default 96 by 125 size, the disc's box is at (24, 20) and measures 48 by 41. The
    // block below it starts at (16, 75), is 125 high and runs past the bottom edge, where it is
    // clipped.
    painter.drawEllipse(QRect(size.width() / 4, size.height() / 6, size.width() / 2, size.height() / 3));
    painter.fillRect(QRect(size.width() / 6, size.height() * 3 / 5, size.width() * 2 / 3, size.height()), QColor(0x50, 0x70, 0xA0));
    return image;
}

inline QByteArray pngBytes(const QImage &image)
{
    // Encodes through an in-memory buffer over the returned array, giving bytes in the form
    // addPhoto stores in GImage.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ComposerSite {
public:
    // issues reads the site's settings, so it relies on site being declared before it. fixedNow
    // serves as its clock, so issue and expiry captions match on every run.
    explicit ComposerSite(TestBackend backend = TestBackend::Sqlite) : site(backend), issues(site.site.settings(), fixedNow) {}

    bool ok() const { return site.ok(); }
    AppContext &context() { return *site.context; }
    RecordingNotifier &notifier() { return site.notifier; }
    const Database &system() { return site.context->global().connection(ConnectionId::GlobalIDHR); }
    const Database &cardHolders() { return site.context->global().connection(ConnectionId::EmployeeID); }
    const Database &controller() { return site.context->global().connection(ConnectionId::GlobalProd); }

    Status addCardHolder(const QString &staffNo, const QString &forenames, const QString &surname,
                         const QString &department = QStringLiteral("Finance"), const QString &division = QStringLiteral("Northern"))
    {
        // PostName is built as forenames, a space and surname, and absClass is always Current. For
        // example, "Ann" and "Lee" give "Ann Lee".
        return cardHolders().execute(
            SqlQuery(QStringLiteral("insert into master (StaffNo, Forenames, Surname, PostName, Department, Division, absClass) "
                                    "values (?, ?, ?, ?, ?, ?, ?)"),
                     {staffNo, forenames, surname, forenames + QLatin1Char(' ') + surname, department, division, QStringLiteral("Current")}));
    }
    Status addPhoto(const QString &staffNo, qint64 key, const QByteArray &bytes, const QString &current)
    {
        // key goes to IKey, and current goes to the Stretch column.
        return cardHolders().execute(
            SqlQuery(QStringLiteral("insert into images (StaffNo, IKey, GImage, ADescription, Stretch) values (?, ?, ?, ?, ?)"),
                     {staffNo, key, bytes, QStringLiteral("test"), current}));
    }
    // Sets columns of the template "Main".
    Status setTemplate(const QString &column, const QVariant &value)
    {
        // The column name is written into the statement text and only the value is bound. The
        // update reaches every tid row whose IDNAME is Main.
        return system().execute(SqlQuery(QStringLiteral("update tid set %1 = ? where IDNAME = ?").arg(column), {value, QStringLiteral("Main")}));
    }
    Status addElement(qint64 key, const QString &name, const QString &caption, int left, int top, const QString &font = QString(), int size = 8,
                      const QString &colour = QStringLiteral("clWindowText"), const QString &style = QString())
    {
        // Values follow the column order, so top comes before left. A null font or style is stored
        // as SQL NULL rather than empty text, and every label is transparent and of type LABEL.
        return system().execute(
            SqlQuery(QStringLiteral("insert into tidlabels (IDNAME, IKEY, ACOMNAME, ACAPTION, ITOP, ILEFT, ATRANSPARENT, "
                                    "AFONTCOLOUR, AFONTSTYLE, ATYPE, AFONTTYPE, IFONTSIZE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("Main"), key, name, caption, top, left, QStringLiteral("True"), colour,
                      style.isNull() ? QVariant() : QVariant(style), QStringLiteral("LABEL"), font.isNull() ? QVariant() : QVariant(font), size}));
    }

    // value() assumes the read succeeds. The template is read again on each call, so setTemplate
    // and addElement changes show.
    CardTemplate mainTemplate() { return readCardTemplate(TemplateStore(context()), QStringLiteral("Main")).value(); }

    CardRecord recordOf(const QString &staffNo)
    {
        auto rows = cardHolders().query(SqlQuery(QStringLiteral("select * from master where StaffNo = ?"), {staffNo}));
        CardRecord record;
        // With no matching row, values stay empty and name becomes a lone space, while staffNumber
        // still holds the number asked for.
        if (rows && rows->next())
            record.values = rows->record();
        record.staffNumber = staffNo;
        record.name = record.values.value(QStringLiteral("Forenames")).toString() + QLatin1Char(' ')
            + record.values.value(QStringLiteral("Surname")).toString();
        return record;
    }

    // The card view of `staffNo` with "Main", zoomed to `zoomPercent`.
    CardModel cardView(const QString &staffNo, int zoomPercent = 100)
    {
        CardComposer composer(context(), issues);
        CardModel card = newCardCanvas(CanvasKind::CardView, kCardViewOrigin);
        loadCardView(composer, card, mainTemplate(), recordOf(staffNo));
        // 150 becomes a zoom factor of 1.5; at 100 no zoom step runs.
        if (zoomPercent != 100)
            zoomCardView(card, zoomPercent / 100.0);
        return card;
    }

    // A print canvas of `staffNo` with "Main", filled in `form`.
    CardModel printCanvas(const QString &staffNo, FillForm form = FillForm::SinglePrint, FillOutcome *outcome = nullptr)
    {
        CardComposer composer(context(), issues);
        CardModel card = newCardCanvas(CanvasKind::Print);
        const CardTemplate tmpl = mainTemplate();
        const CardRecord record = recordOf(staffNo);
        // The template is laid out with the record's values before the record is filled in, in the
        // given form.
        composer.loadTemplate(card, tmpl, &record.values);
        const FillOutcome result = composer.fillRecord(card, tmpl, record, form);
        if (outcome)
            *outcome = result;
        return card;
    }

    SiteContext site;
    TemplateIssueCaptions issues;
};

} // namespace qorid::test
