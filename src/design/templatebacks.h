#pragma once
// The back of a card: a template may name another template, of the same
// size, that is printed on the other side of every card made with it.
//
// The pairings live in `tidBack`, one row per front; `tid` and `tidLabels`
// are not touched, so programs that read only those see the templates as
// before. Names are found without regard to case, as every template lookup
// finds them, and stored as `tid` stores them.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qorid {

struct BackPairing {
    QString front;
    QString back;
    // A duplex printer turns the sheet over its short edge instead of its
    // long edge (cards laid out portrait on a landscape feed, say).
    bool shortEdge = false;

    bool operator==(const BackPairing &other) const = default;
};

class TemplateBacks {
public:
    explicit TemplateBacks(const Database &system);

    // The back paired with `front`, by the names the pairing stores; nullopt
    // when the template has none. The back named may have been deleted
    // since by another program: callers that print check it is there.
    Result<std::optional<BackPairing>> backOf(const QString &front) const;
    // The fronts `back` is printed behind, by their stored names.
    Result<QStringList> frontsOf(const QString &back) const;

    // Pairs `back` with `front`, replacing the front's back if it had one
    // (its edge setting is kept). Both must be templates, not the same one,
    // and of the same size.
    Status pair(const QString &front, const QString &back);
    // Removes the front's pairing; nothing to do when it has none.
    Status unpair(const QString &front);
    // Whether a duplex printer turns the front's cards over the short edge.
    // The front must have a back.
    Status setShortEdge(const QString &front, bool shortEdge);

    // Upkeep for the template commands.
    // A renamed template keeps its pairings, as front and as back.
    Status renameTemplate(const QString &oldName, const QString &newName);
    // A deleted front takes its pairing with it.
    Status forgetFront(const QString &front);
    // Drops every pairing whose front or back is no longer a template (after
    // the default templates are restored).
    Status dropPairingsOfMissingTemplates();

private:
    const Database &m_system;
};

// "\"B\" cannot be the back of \"F\": the front is 85.0 x 55.0 mm, the back
// 100.0 x 60.0 mm", from the two templates' stored sizes in card pixels.
QString differentSizeMessage(const QString &front, const QString &back, int frontWidth, int frontHeight, int backWidth, int backHeight);

} // namespace qorid
