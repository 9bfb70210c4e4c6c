/*
 * Provides the fixed SQL of the template tables: the picture-column test, the element column list,
 * the per-driver create statement for tid, and the read queries. Name filters are bound as
 * positional parameters on the returned SqlQuery.
 */
#include "design/templatetables.h"

namespace qorid {

bool tid::isPictureColumn(const QString &column)
{
    // Matched ignoring case, so "gbackimage" counts; every other column is plain.
    return column.compare(GBACKIMAGE, Qt::CaseInsensitive) == 0 || column.compare(GLOGOIMAGE, Qt::CaseInsensitive) == 0;
}

const QStringList &tidLabels::columns()
{
    // A function-local static built on the first call and shared by reference afterwards: 14
    // names, in the order the namespace declares them.
    static const QStringList all{IDNAME,      IKEY,       ACOMNAME,    ACAPTION, ITOP,      ILEFT,     ATRANSPARENT,
                                 AFONTCOLOUR, AFONTSTYLE, ATRANCOLOUR, ATYPE,    AFONTTYPE, IFONTSIZE, AFIELDNO};
    return all;
}

QString createTemplateTableStatement(BackendKind systemDriver)
{
    if (systemDriver == BackendKind::MsSql) {
        // The MSSQL form declares the pictures as image and writes an explicit null on every
        // column.
        return QStringLiteral(
            "CREATE TABLE TID (   IDNAME\tVARCHAR(20) null, GBACKIMAGE\timage null, APLACEMENT\tVARCHAR(30) null, "
            "ADESCRIPTION\tVARCHAR(50) null,ILENGTH\tINTEGER null, TRANCOLOUR\tVARCHAR(15) null,ATRANSPARENT\tVARCHAR(5) null,"
            "IEMPTOP\tINTEGER null,IEMPLEFT\tINTEGER null,IEMPWIDTH\tINTEGER null,IEMPHEIGHT\tINTEGER null,IHEIGHT\tINTEGER null,"
            "LEMPIMGOFF\tVARCHAR(5) null,ALOGOTRANCOLOUR\tVARCHAR(15) null,ALOGOTRANSPARENT\tVARCHAR(5) null,ILOGOTOP\tINTEGER null,"
            "ILOGOLEFT\tINTEGER null,ILOGOWIDTH\tINTEGER null,LLOGOIMGOFF\tVARCHAR(5) null,ILOGOHEIGHT\tINTEGER null, "
            "GLOGOIMAGE\timage null, ASIGTRANCOLOUR\tVARCHAR(15) null, ASIGTRANSPARENT\tVARCHAR(15) null, ASIGTOP\tINTEGER null, "
            "ASIGLEFT\tINTEGER null, ASIGWIDTH\tINTEGER null, ASIGHEIGHT\tINTEGER null, ASIGVISIBLE\tVARCHAR(5) null)");
    }
    // IDNAME is VARCHAR(20), the same width as tid::kNameWidth, so the two must change together.
    return QStringLiteral("CREATE TABLE TID (   IDNAME\tVARCHAR(20), GBACKIMAGE\tBLOB SUB_TYPE 0 SEGMENT SIZE 80, APLACEMENT\tVARCHAR(30), "
                          "ADESCRIPTION\tVARCHAR(50),ILENGTH\tINTEGER, TRANCOLOUR\tVARCHAR(15),ATRANSPARENT\tVARCHAR(5),IEMPTOP\tINTEGER,"
                          "IEMPLEFT\tINTEGER,IEMPWIDTH\tINTEGER,IEMPHEIGHT\tINTEGER,IHEIGHT\tINTEGER,LEMPIMGOFF\tVARCHAR(5),"
                          "ALOGOTRANCOLOUR\tVARCHAR(15),ALOGOTRANSPARENT\tVARCHAR(5),ILOGOTOP\tINTEGER,ILOGOLEFT\tINTEGER,ILOGOWIDTH\tINTEGER,"
                          "LLOGOIMGOFF\tVARCHAR(5),ILOGOHEIGHT\tINTEGER, GLOGOIMAGE\tBLOB SUB_TYPE 0 SEGMENT SIZE 80, ASIGTRANCOLOUR\tVARCHAR(15), "
                          "ASIGTRANSPARENT\tVARCHAR(15), ASIGTOP\tINTEGER, ASIGLEFT\tINTEGER, ASIGWIDTH\tINTEGER, ASIGHEIGHT\tINTEGER, "
                          "ASIGVISIBLE\tVARCHAR(5))");
}

SqlQuery templateQuery() { return SqlQuery(QStringLiteral("select * from tid")); }

// Compares idname to the bound name with plain "=", unlike the upper() matches used for element
// reads and deletes.
SqlQuery templateByNameQuery(const QString &idName) { return SqlQuery(QStringLiteral("select * from tid where idname = ?"), {idName}); }

SqlQuery templateElementsQuery(const QString &idName)
{
    // Orders by ILEFT first, then ITOP.
    return SqlQuery(QStringLiteral("select * from tidlabels\nwhere IDname = ?\norder by  ILEFT,itop"), {idName});
}

// The literal 'MASTER' is compared with upper(tablename), so stored names in any case match;
// nothing is bound.
SqlQuery cardHolderCaptionsQuery() { return SqlQuery(QStringLiteral("select * from label\nwhere upper(tablename) = 'MASTER'\norder by caption")); }

} // namespace qorid
