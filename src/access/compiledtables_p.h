#pragma once
// What the writers of the compiled tables share among themselves.

#include "access/compiledtables.h"

#include <array>

namespace qorid::compiled {

inline const QString kDeleteClkEmp = QStringLiteral("delete from clkEMP");
inline const QString kDeleteAccCtl = QStringLiteral("delete from ACCCTL");
inline const QString kSelectCards = QStringLiteral("Select staffno,aAccGroup,emp_num from CONTROLLER_EMP_INFO");
inline const QString kCountCards = QStringLiteral("select count(*) from CONTROLLER_EMP_INFO");
inline const QString kSelectCardNumbered = QStringLiteral("Select staffno,aAccGroup,emp_num from CONTROLLER_EMP_INFO where EMP_NUM = ?");
inline const QString kDeleteCardClkEmp = QStringLiteral("delete from CLKEMP where EMP_NUM = ?");
inline const QString kDeleteCardAccCtl = QStringLiteral("delete from ACCCTL where EMP_NUM = ?");
inline const QString kHighestClkEmpIkey = QStringLiteral("select max(IKEY) from CLKEMP");
inline const QString kHighestAccCtlIkey = QStringLiteral("select max(IKEY) from ACCCTL");

inline constexpr std::array kClkEmpColumns = {"EMP_NUM", "STAFFNO", "IKEY", "CONTROLLER_NUM", "READER_SIDE_RIGHTS", "IACCESSLEVEL", "AACCESSLEVEL"};
inline constexpr std::array kAccCtlColumns = {"EMP_NUM",    "STAFFNO", "IKEY",   "CONTROLLER_NUM", "READER_SIDE_RIGHTS",
                                              "ADAYOFWEEK", "LALLDAY", "TSTART", "TEND",           "LPINREQ"};

// The number of characters of a UTF-8 text.
int characterCount(const QByteArray &utf8);

// SQLite keeps text of any length in a varchar(n) column. The controller
// service's tables are declared with sizes, and the server refuses a value
// that does not fit, so the SQLite writers refuse it too.
class TextLimits {
public:
    // Reads the declared sizes of both tables' text columns.
    static Result<TextLimits> read(const Database &database);

    Status checkUnitRight(const CardValues &card, const UnitRightValues &values) const;
    Status checkTimeWindow(const CardValues &card, const TimeWindowValues &values) const;

private:
    struct Limit {
        const char *table = "";
        const char *column = "";
        int maxCharacters = -1; // -1: no size declared
    };
    static Status check(const Limit &limit, const BoundText &value);

    // CLKEMP: EMP_NUM, STAFFNO, READER_SIDE_RIGHTS, AACCESSLEVEL
    std::array<Limit, 4> m_clkEmp;
    // ACCCTL: EMP_NUM, STAFFNO, READER_SIDE_RIGHTS, ADAYOFWEEK, LALLDAY, LPINREQ
    std::array<Limit, 6> m_accCtl;
};

std::unique_ptr<CompiledTablesWriter> createSqliteWriter(const Database &database, const WriterOptions &options);
std::unique_ptr<CompiledTablesWriter> createFirebirdWriter(const Database &database, const WriterOptions &options);
std::unique_ptr<CompiledTablesWriter> createPortableWriter(const Database &database, const WriterOptions &options);

// A writer that cannot work: every step answers the same error.
std::unique_ptr<CompiledTablesWriter> createFailedWriter(const QString &error);

} // namespace qorid::compiled
