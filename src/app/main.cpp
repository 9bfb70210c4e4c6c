/*
 * Starts the program by passing the command line to runQorid and returning its exit code.
 */
#include "app/startup.h"

int main(int argc, char *argv[]) { return qorid::runQorid(argc, argv); }
