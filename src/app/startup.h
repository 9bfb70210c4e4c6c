#pragma once
// The desktop program's entry and its last act: log in, create the data
// modules and the two windows in their order, run the event loop, log out.

namespace qorid {

int runQorid(int argc, char *argv[]);

} // namespace qorid
