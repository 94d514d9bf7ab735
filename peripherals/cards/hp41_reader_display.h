// What the HP-41 display says while its card reader reads a track.
#pragma once

// The reader's error text the display contains ("CHKSUM ERR", "CARD ERR",
// ... "PROTECTED", first match in that order), none when there is none.
const char* hp41_reader_display_error(const char* display);
// The display asks for another side: "RDY %u OF %u" with the side not above
// the count.
bool hp41_reader_display_ready(const char* display, unsigned* side, unsigned* count);
