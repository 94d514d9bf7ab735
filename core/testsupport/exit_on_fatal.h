// Death tests of fatal conditions: the program's handler ends the process
// with the fatal status, as the shell's does.
#pragma once

// Installs a fatal handler that ends the process with the status at once.
void exit_on_fatal();
