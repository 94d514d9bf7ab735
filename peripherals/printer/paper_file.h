// The paper kept between runs: a ".paper" file holds the dot bytes of the
// lines, 168 bytes a line, oldest first, with nothing else.
#pragma once

struct paper_t;

enum { PAPER_FILE_MAX = 1024 * 168 };  // bytes of the largest paper file

// Saves (`save`) or loads the calculator's paper. Saving an empty paper
// removes the file; loading a missing file leaves the paper as it is and
// succeeds; a file larger than PAPER_FILE_MAX or not a whole number of lines
// is refused before anything is allocated, and the paper stays as it was.
bool paper_file_io(paper_t* paper, const char* path, bool save);
