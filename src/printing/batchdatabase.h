#pragma once
// A card-holder database as the database list names it.

#include <QString>

namespace qorid {

struct BatchDatabase {
    QString name;
    QString location; // what the card-holder connection is opened on
};

} // namespace qorid
