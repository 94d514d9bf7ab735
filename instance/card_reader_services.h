// Fills the program tools' card reader slots (translation by the 82104A on
// a hidden copy, recording onto HP-67/97 tracks by a hidden sibling) over
// the table already installed.
#pragma once

void card_reader_services_install();
