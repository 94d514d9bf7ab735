// The peripherals' table of the services that the program tools call
// (programs/peripheral_services.h).
#pragma once

// Installs the table; the program start calls it once.
void peripherals_install_services();
