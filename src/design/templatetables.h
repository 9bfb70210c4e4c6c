#pragma once
// The template tables of the system database: their columns, the
// statement that creates `tid` on each back end, and the queries that read
// templates, their elements and the caption table.

#include "platform/db/backend.h"
#include "platform/db/sqlquery.h"

#include <QString>
#include <QStringList>

namespace qorid {

// Columns of `tid`, one row per template.
namespace tid {
inline const QString Table = QStringLiteral("tid");
inline const QString IDNAME = QStringLiteral("IDNAME");
inline const QString GBACKIMAGE = QStringLiteral("GBACKIMAGE");
inline const QString APLACEMENT = QStringLiteral("APLACEMENT");
inline const QString ADESCRIPTION = QStringLiteral("ADESCRIPTION");
inline const QString ILENGTH = QStringLiteral("ILENGTH");
inline const QString IHEIGHT = QStringLiteral("IHEIGHT");
inline const QString TRANCOLOUR = QStringLiteral("TRANCOLOUR");
inline const QString ATRANSPARENT = QStringLiteral("ATRANSPARENT");
inline const QString IEMPTOP = QStringLiteral("IEMPTOP");
inline const QString IEMPLEFT = QStringLiteral("IEMPLEFT");
inline const QString IEMPWIDTH = QStringLiteral("IEMPWIDTH");
inline const QString IEMPHEIGHT = QStringLiteral("IEMPHEIGHT");
inline const QString LEMPIMGOFF = QStringLiteral("LEMPIMGOFF");
inline const QString ALOGOTRANCOLOUR = QStringLiteral("ALOGOTRANCOLOUR");
inline const QString ALOGOTRANSPARENT = QStringLiteral("ALOGOTRANSPARENT");
inline const QString ILOGOTOP = QStringLiteral("ILOGOTOP");
inline const QString ILOGOLEFT = QStringLiteral("ILOGOLEFT");
inline const QString ILOGOWIDTH = QStringLiteral("ILOGOWIDTH");
inline const QString ILOGOHEIGHT = QStringLiteral("ILOGOHEIGHT");
inline const QString LLOGOIMGOFF = QStringLiteral("LLOGOIMGOFF");
inline const QString GLOGOIMAGE = QStringLiteral("GLOGOIMAGE");
inline const QString ASIGTRANCOLOUR = QStringLiteral("ASIGTRANCOLOUR");
inline const QString ASIGTRANSPARENT = QStringLiteral("ASIGTRANSPARENT");
inline const QString ASIGTOP = QStringLiteral("ASIGTOP");
inline const QString ASIGLEFT = QStringLiteral("ASIGLEFT");
inline const QString ASIGWIDTH = QStringLiteral("ASIGWIDTH");
inline const QString ASIGHEIGHT = QStringLiteral("ASIGHEIGHT");
inline const QString ASIGVISIBLE = QStringLiteral("ASIGVISIBLE");
inline const QString LBARVIS = QStringLiteral("LBARVIS");
inline const QString ABARFIELD = QStringLiteral("ABARFIELD");
inline const QString ABARTYPE = QStringLiteral("ABARTYPE");
inline const QString ABARSHOWLABEL = QStringLiteral("ABARSHOWLABEL");
inline const QString ABARSHOWLABELLOC = QStringLiteral("ABARSHOWLABELLOC");
inline const QString LBARCHECKSUM = QStringLiteral("LBARCHECKSUM");
inline const QString IBARWIDTH = QStringLiteral("IBARWIDTH");
inline const QString IBARHEIGHT = QStringLiteral("IBARHEIGHT");
inline const QString IBARLEFT = QStringLiteral("IBARLEFT");
inline const QString IBARTOP = QStringLiteral("IBARTOP");
inline const QString IBARFONTSIZE = QStringLiteral("IBARFONTSIZE");
inline const QString ABARFONTTYPE = QStringLiteral("ABARFONTTYPE");
inline const QString ABARFONTCOLOUR = QStringLiteral("ABARFONTCOLOUR");
inline const QString ABARFONTSTYLE = QStringLiteral("ABARFONTSTYLE");

// The widest template name the table holds.
inline constexpr int kNameWidth = 20;

// Whether a column holds picture bytes (never audited, bound as bytes).
bool isPictureColumn(const QString &column);
} // namespace tid

// Columns of `tidLabels`, one row per text element.
namespace tidLabels {
inline const QString Table = QStringLiteral("tidLabels");
inline const QString IDNAME = QStringLiteral("IDNAME");
inline const QString IKEY = QStringLiteral("IKEY");
inline const QString ACOMNAME = QStringLiteral("ACOMNAME");
inline const QString ACAPTION = QStringLiteral("ACAPTION");
inline const QString ITOP = QStringLiteral("ITOP");
inline const QString ILEFT = QStringLiteral("ILEFT");
inline const QString ATRANSPARENT = QStringLiteral("ATRANSPARENT");
inline const QString AFONTCOLOUR = QStringLiteral("AFONTCOLOUR");
inline const QString AFONTSTYLE = QStringLiteral("AFONTSTYLE");
inline const QString ATRANCOLOUR = QStringLiteral("ATRANCOLOUR");
inline const QString ATYPE = QStringLiteral("ATYPE");
inline const QString AFONTTYPE = QStringLiteral("AFONTTYPE");
inline const QString IFONTSIZE = QStringLiteral("IFONTSIZE");
inline const QString AFIELDNO = QStringLiteral("AFIELDNO");

// Every column, in table order.
const QStringList &columns();
} // namespace tidLabels

// Columns of `tidBack`, one row per template printed with a back.
namespace tidBack {
inline const QString Table = QStringLiteral("tidBack");
inline const QString IDNAME = QStringLiteral("IDNAME");
inline const QString BACKNAME = QStringLiteral("BACKNAME");
inline const QString SHORTEDGE = QStringLiteral("SHORTEDGE");
} // namespace tidBack

// The statement that creates `tid` with its first 28 columns (the signature
// columns last; the barcode columns come from the start-up schema upgrade).
// The form follows the system connection's driver: "MSSQL" declares the
// pictures as image and every column null; every other driver uses the
// server's blob type, which a back end without it (the local tables) gets as
// its own through the dialect.
QString createTemplateTableStatement(BackendKind systemDriver);

// The template query: every template, in the table's order.
SqlQuery templateQuery();
// One template by its stored name.
SqlQuery templateByNameQuery(const QString &idName);
// The label query: a template's elements, left to right, then top to bottom.
SqlQuery templateElementsQuery(const QString &idName);
// The caption table's card-holder rows, by caption.
SqlQuery cardHolderCaptionsQuery();

} // namespace qorid
