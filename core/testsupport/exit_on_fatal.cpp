/*
 * Makes a fatal error end the process at once with its status.
 */
#include "core/testsupport/exit_on_fatal.h"

#include <cstdlib>

#include "core/util/diagnostics.h"

// _Exit runs no exit handlers and no static destructors.
static void exit_now(int status) { _Exit(status); }

void exit_on_fatal() { diag_set_fatal_handler(exit_now); }
