#pragma once
// The card-holder list query: the text of the main list, composed from the
// user's hidden card-holders and view restriction, the current group and the
// current classification, with every value bound.
//
// Other windows (the access console, the fingerprint manager) take the same
// value so that they list the same card-holders.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qorid {

// A restriction of what one user sees: this card-holder column must equal
// this value (compared in upper case).
struct ViewRestriction {
    QString field;
    QString value;
};

// The classification that lists the card-holders without one (absClass NULL
// or blank). A NULL absClass equals no classification, so without this entry
// such card-holders (an import leaves absClass unset unless it is mapped)
// could never be listed.
inline const QString kNoClassification = QStringLiteral("(No Class)");
bool isNoClassification(const QString &classification);

// What the conditions are made of.
struct CardHolderFilter {
    QStringList hiddenStaffNumbers; // from TSecRec for the user's security code
    QString group;                  // empty: no group filter
    ViewRestriction view;           // field empty: no restriction
    QString classification;         // always applied; kNoClassification for none
};

class CardHolderQuery {
public:
    // The list's starting text, before any composition.
    static CardHolderQuery initial();
    explicit CardHolderQuery(QString text = {}, QVariantList bindings = {});

    const QString &text() const { return m_text; }
    const QVariantList &bindings() const { return m_bindings; }
    SqlQuery sql() const { return {m_text, m_bindings}; }

    // The text up to the where clause (or the order clause), the filter's
    // conditions, then the current order clause, kept. An empty text is
    // refused (the caller shows message 591).
    Result<CardHolderQuery> composed(const CardHolderFilter &filter) const;
    // The same where clause with another order clause ("order by Surname").
    CardHolderQuery withOrder(const QString &orderClause) const;
    // The order clause, from "order by" to the end; empty when none.
    QString orderClause() const;
    // The text before the where clause (or before the order clause).
    QString selectPart() const;
    // The where clause's conditions, without "where" and the order clause;
    // empty when there are none. Every binding belongs to them.
    QString conditions() const;

private:
    QString m_text;
    QVariantList m_bindings;
};

// Reads the filter of the logged-in user: hidden card-holders of the
// security code from TSecRec, and the view restriction of the users row of
// that security code. A restriction naming a column `master` does not have
// is left out and reported in `ignoredViewField`.
struct UserFilter {
    QStringList hiddenStaffNumbers;
    ViewRestriction view;
    QString ignoredViewField;
};
Result<UserFilter> readUserFilter(const Database &central, const QString &securityCode, const QStringList &masterColumns);

} // namespace qorid
