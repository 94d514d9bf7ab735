// KML scanner: turns skin text into tokens, tracks the line number and the
// text of the current line, and prints the three-line error reports.
#pragma once
#include <cstddef>
#include <cstdint>

struct kml_diag_t;

enum kml_token_t : int {
  KT_EOF = 0,
  KT_NUMBER,
  KT_STRING,
  KT_CHAR,
  KT_SWITCHLABEL,
  KT_CARDSCALE,
  // Keywords, in the order of the keyword table.
  KT_ALPHA,
  KT_ANNUNCIATOR,
  KT_ANNUNCIATORS,
  KT_AUTHOR,
  KT_BACKGROUND,
  KT_BITMAP,
  KT_BUTTON,
  KT_CARD,
  KT_CARDCLIP,
  KT_CHARACTER,
  KT_COLOR,
  KT_CREDIT,
  KT_DEBUG,
  KT_DEFAULT,
  KT_DIGITS,
  KT_DISPLAY,
  KT_DMSTYLE,
  KT_DOWN,
  KT_ELSE,
  KT_END,
  KT_FACE,
  KT_FLAG,
  KT_GLOBAL,
  KT_HARDWARE,
  KT_IFFLAG,
  KT_IFPRESSED,
  KT_IMAGE,
  KT_KEYCODE,
  KT_LABEL,
  KT_LCD,
  KT_LINE,
  KT_LISTING,
  KT_MAP,
  KT_MATRIX,
  KT_MENUITEM,
  KT_MODEL,
  KT_NOHOLD,
  KT_OFFSET,
  KT_ONDOWN,
  KT_ONUP,
  KT_ORIENTATION,
  KT_OUTIN,
  KT_OVERLAY,
  KT_PAPER,
  KT_PAPERBUTTON,
  KT_POSITION,
  KT_PRESS,
  KT_PRINT,
  KT_RECT,
  KT_RELEASE,
  KT_RESETFLAG,
  KT_ROM,
  KT_SCALED,
  KT_SCANCODE,
  KT_SEGMENT,
  KT_SEGMENTS,
  KT_SETFLAG,
  KT_SIGN,
  KT_SIZE,
  KT_SWITCH,
  KT_TERMINAL,
  KT_TITLE,
  KT_TRANSPARENCY,
  KT_TRANSPARENT,
  KT_TYPE,
  KT_VIRTUAL,
  KT_ZOOM,
  KT_COUNT
};

enum { KML_KEYWORD_COUNT = KT_COUNT - KT_ALPHA, KML_LINE_TEXT_MAX = 499 };

struct kml_scanner_t {
  char* text;  // the input with carriage returns before newlines removed
  size_t size;
  size_t pos;
  bool stopped;  // a scanner error ended the token stream
  int line;
  char line_text[KML_LINE_TEXT_MAX + 1];
  int error_count;
  kml_diag_t* diag;
};

struct kml_token_value_t {
  int32_t number;  // NUMBER and CHAR
  char* string;    // STRING: newly allocated, owned by the receiver
};

// Copies the input (dropping each carriage return that precedes a newline)
// and starts at line 1 with an empty line text. False when there is no
// memory for the copy (the scanner then holds nothing).
bool kml_scanner_init(kml_scanner_t* scanner, const char* data, size_t size, kml_diag_t* diag);
void kml_scanner_destroy(kml_scanner_t* scanner);
kml_token_t kml_scan(kml_scanner_t* scanner, kml_token_value_t* value);

// Prints "line: message", the current line's text and a caret line on
// standard error, and counts the error.
void kml_report_error(kml_scanner_t* scanner, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
