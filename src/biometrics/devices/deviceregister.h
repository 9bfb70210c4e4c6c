#pragma once
// The register logic that fingerprint units (AnvizUnits) and biometric
// terminals (BIOUNITS) share, parameterised by the table: numbering from a
// base (the highest present + 1, raised above the base), an add that never
// gives the number another workstation adds at the same moment, detail and
// address updates, the state column with each table's own words, the
// master moved in one transaction, and a removal that takes the rows
// hanging on the number along in the same transaction.

#include "frame/recordservices.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid::devices {

// Which table and columns, and which words the state column holds.
struct RegisterTable {
    QString table;
    QString numberColumn;
    QString addressColumn;
    QString portColumn;
    QString nameColumn;
    QString stateColumn;
    // Further detail columns written by add and update, in this order.
    std::vector<QString> extraColumns;
    // The first number is base + 1.
    int numberBase = 0;
    QString addedState;   // a new device's state
    QString demotedState; // what the former master becomes
    QString masterState;
    // Tables whose rows (keyed by `dependentNumberColumn`) go with a device.
    std::vector<QString> dependentTables;
    QString dependentNumberColumn;
};

struct RegisterDetails {
    QString address;
    QString port;
    QString name;
    std::vector<QString> extras; // in the order of RegisterTable::extraColumns
};

struct RegisterRow {
    int number = 0;
    RegisterDetails details;
    QString state; // as stored
};

// The number a new device gets: the highest present plus one, raised by
// `base` when below it.
int nextNumberAbove(int base, int highestPresent);

class DeviceRegister {
public:
    DeviceRegister(const Database &db, RegisterTable table) : m_db(db), m_table(std::move(table)) {}

    // Every row, in number order; address and port trimmed.
    Result<std::vector<RegisterRow>> rows() const;
    // Stores a new device in the added state and answers its number.
    Result<int> add(const RegisterDetails &details, const AfterNumberChosen &afterChosen = {}) const;
    Status update(int number, const RegisterDetails &details) const;
    // The device's row and its dependent rows, in one transaction.
    Status remove(int number) const;
    Status setState(int number, const QString &state) const;
    // Every master becomes `demotedState`, then this device the master, in
    // one transaction: at most one master.
    Status makeMaster(int number) const;
    Status storeAddress(int number, const QString &address) const;

private:
    QStringList detailColumns() const;
    QVariantList detailValues(const RegisterDetails &details) const;

    const Database &m_db;
    RegisterTable m_table;
};

} // namespace qorid::devices
