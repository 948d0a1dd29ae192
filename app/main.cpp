/*
 * Passes the command line to app::run_program and returns its exit status.
 */
#include "app/session.h"

int main(int argc, char** argv) { return app::run_program(argc, argv); }
