#pragma once
// The reader sides of the controllers (INSTALLED_CLOCKS): created when a
// controller is first seen, removed when it is gone, switched on and off
// and renamed by the operator in "Installed Units".

#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {

class AppContext;

struct ListedUnit {
    qint64 clockId = 0;     // INSTALLED_CLOCKS.ICLOCKID, or the biometric unit's CLOCKID
    qint64 clockNumber = 0; // CLOCK_NUMBER
    QString unitName;       // the controller's name
    QString side;           // READER_SIDE as text; empty for a biometric unit
    bool installed = false;
    QString displayName;
    bool biometric = false; // listed for information only, never stored here

    bool operator==(const ListedUnit &) const = default;
};

// A side's default name: the controller's name, " Side " and its letter.
QString defaultSideName(const QString &controllerName, int readerSide);

class InstalledUnits {
public:
    explicit InstalledUnits(AppContext &context) : m_context(context) {}

    // Creates the sides of controllers that have none, removes the sides of
    // controllers that no longer exist, and lists every side followed by the
    // biometric units.
    Result<std::vector<ListedUnit>> open();

    // Stores the installed flag and display name of every side whose values
    // differ from `listed` (what open() gave), in one save.
    Status store(const std::vector<ListedUnit> &listed, const std::vector<ListedUnit> &edited);

private:
    Status addSidesOfNewControllers();
    Result<std::vector<ListedUnit>> listSidesRemovingOrphans();
    Status appendBiometricUnits(std::vector<ListedUnit> &units);

    AppContext &m_context;
};

} // namespace qorid
