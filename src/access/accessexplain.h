#pragma once
// What a card opens: the unit rights and time windows the compilation gives
// the card, computed from the access configuration by the compilation's own
// reading (readAccessGrids), and whether the compiled tables still hold
// exactly those rows.

#include "access/accesscompiler.h"

#include <QHash>

namespace qorid {

// A row of CLKEMP as the compilation writes it for the card.
struct ExplainedRight {
    qint64 unit = 0;
    QString rights;
    qint64 accessType = 0;
    QString accessName;

    bool operator==(const ExplainedRight &) const = default;
};

// A row of ACCCTL as the compilation writes it for the card, times as
// "HH:MM" with the end of the day as "24:00".
struct ExplainedWindow {
    qint64 unit = 0;
    QString rights;
    QString day;
    QString allDay;
    QString start;
    QString end;
    QString pinRequired;

    bool operator==(const ExplainedWindow &) const = default;
};

struct CardAccess {
    QString cardNumber;
    QString staffNo;
    QString templateName;
    std::vector<ExplainedRight> rights;
    std::vector<ExplainedWindow> windows;
    // False when CLKEMP and ACCCTL hold other rows for the card than the
    // configuration gives: the compilation ("Update") is needed.
    bool compiledInStep = true;
};

// A stored start or end as the explanation shows it.
Result<QString> windowTimeText(const QString &stored);

// How the operator knows a unit: its name, and whether its rights are a set
// of multi-access readers.
struct UnitLabel {
    QString name;
    bool multiAccess = false;
};
// Controllers and biometric units by number.
Result<QHash<qint64, UnitLabel>> readUnitLabels(const Database &globalProd);
// "Both", "A" or "B"; for a multi-access unit the readers ("A, C").
QString rightsText(const QString &rights, bool multiAccess);

class AccessExplainer {
public:
    explicit AccessExplainer(const Database &globalProd) : m_globalProd(globalProd) {}

    // Every card of the staff number (compared without case), in the order
    // the compilation reads the cards.
    Result<std::vector<CardAccess>> explainStaff(const QString &staffNo) const;
    Result<CardAccess> explainCard(const QString &cardNumber) const;

private:
    Result<std::vector<CardAccess>> explainCards(const SqlQuery &cards) const;
    Result<CardAccess> explainOne(const TemplateGridRows &rows, CardAccess card) const;
    Result<bool> compiledRowsMatch(const CardAccess &card) const;

    const Database &m_globalProd;
};

} // namespace qorid
