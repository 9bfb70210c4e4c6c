#pragma once
// A scenario for the controller-service simulator: which controllers it
// registers, and what happens at the doors, at times counted from the start.
//
// The file is plain text, one item per line; "#" starts a comment and
// double quotes keep blanks inside one word:
//
//   controller 4 "Loading Bay" type=Standard address=10.0.0.4 port=4001
//   00:05  in       00001001 1 A        # a card presented on the way in
//   00:40  pass     00001006 3 C pin=1234
//   02:15  out      00001001 1 B
//   03:00  error    2 Reader tamper alarm
//   03:30  recover  2
//   04:00  offline  3
//   04:30  online   3
//
// Times are minutes:seconds or hours:minutes:seconds from the start and
// never go back. Sides are the letters A to F or the reader-side values 1,
// 2, 4, 8, 16, 32.

#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid::sim {

enum class ScenarioAction {
    In,      // a card presented on the way into the site
    Out,     // on the way out
    Pass,    // at an inner door: the holder stays on site
    Error,   // the controller reports a fault
    Recover, // the fault is over
    Offline, // the service loses the controller
    Online   // and finds it again
};

bool isPresentation(ScenarioAction action);
QString actionWord(ScenarioAction action);

struct ScenarioEvent {
    int line = 0;    // in the scenario file, for messages
    qint64 atMs = 0; // from the start of the scenario
    ScenarioAction action = ScenarioAction::In;
    int controller = 0;
    QString card; // presentations only
    int side = 0; // reader-side value, presentations only
    QString pin;  // typed with the card; may be empty
    QString note; // the fault text of an error
};

// A controller the simulator registers in CONTROLLER_INFO.
struct ControllerDeclaration {
    int line = 0;
    int number = 0;
    QString name;
    QString type = QStringLiteral("Standard");
    QString address = QStringLiteral("127.0.0.1");
    int port = 4001;
};

struct Scenario {
    QString source; // the file name messages start with
    std::vector<ControllerDeclaration> controllers;
    std::vector<ScenarioEvent> events; // in time order
    qint64 lengthMs() const { return events.empty() ? 0 : events.back().atMs; }
};

// A bad line gives one message naming the source and the line, e.g.
// "demo.txt line 7: unknown action "enter" ...".
Result<Scenario> parseScenario(const QString &text, const QString &source);
Result<Scenario> loadScenario(const QString &path);

} // namespace qorid::sim
