#pragma once
// Stand-in for the back pairings of templates until the store lands.

#include "platform/db/database.h"

#include <QStringList>

#include <optional>

namespace qorid {

struct BackPairing {
    QString front;
    QString back;
    bool shortEdge = false;
};

class TemplateBacks {
public:
    explicit TemplateBacks(const Database &system) : m_system(system) {}
    Result<std::optional<BackPairing>> backOf(const QString &front) const;
    Result<QStringList> frontsOf(const QString &back) const;
    Status pair(const QString &front, const QString &back);
    Status unpair(const QString &front);
    Status setShortEdge(const QString &front, bool shortEdge);

private:
    Status ensureTable() const;
    const Database &m_system;
};

} // namespace qorid
