#pragma once
// Sample data for a new site, so that it shows a working system at once.
//
// The photographs are drawn with QPainter on a QImage, which needs no
// display. Drawing the initials on them needs fonts, and Qt's font database
// needs a QGuiApplication (the offscreen platform is enough): without one the
// photographs are drawn without initials.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

namespace qorid {

// The four databases of a site, open and with every table of the catalogue.
// The system and controller connections may name the same database.
struct SiteConnections {
    const Database &system;
    const Database &cardHolder;
    const Database &central;
    const Database &controller;
};

// Adds sample card-holders (each with a generated photograph and a row in the
// HR link table), a few groups, controllers with their reader sides, time
// rules, a unit group, two access templates, cards for most card-holders, and
// two fingerprint units with each current card-holder's access there.
// Row keys come from the SYSNO counter iUnique. The rows of each database are
// written in one transaction; the time rules are also recorded in Acctime.ini
// of the global system directory, where the rule editor looks up their
// numbers. With an "MSSQL" card-holder database the photographs are written
// as numbered files under <global system directory>qorid/<staff number>/.
Status addDemoData(const SiteConnections &site, const QString &globalSystemDirectory);

} // namespace qorid
