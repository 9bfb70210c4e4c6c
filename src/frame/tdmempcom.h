#pragma once
// The common data module: the audit log every audited save writes to.

#include "frame/auditlog.h"
#include "frame/settings.h"

namespace qorid {

class TdmEmpCom {
public:
    // The audit file is audit.qrl in the global system directory.
    explicit TdmEmpCom(const Settings &settings) : wcLogFile(auditFilePath(settings)) {}

    TLogFile wcLogFile;
};

} // namespace qorid
