// KML parser: reads the tokens of a scanner into a skin record.
#pragma once

struct kml_scanner_t;
struct kml_skin_t;

// KML_PARSE_NO_MEMORY is the loader's: no memory for a copy of the text.
enum { KML_PARSE_OK = 0, KML_PARSE_INVALID = 1, KML_PARSE_EXHAUSTED = 2, KML_PARSE_NO_MEMORY = 3 };
// Maximum number of entries of the parse stack; every list of the language
// except the segment letters of "character" keeps its items on it.
enum { KML_PARSE_STACK_MAX = 4096 };

// Parses the scanner's text into the zeroed record. Returns KML_PARSE_OK,
// KML_PARSE_INVALID (syntax error or a failed check) or KML_PARSE_EXHAUSTED.
// Whatever was stored before a failure stays in the record.
int kml_parse(kml_scanner_t* scanner, kml_skin_t* skin);
