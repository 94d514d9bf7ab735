// The overlay parser's shared state: the line being read, its tokens and the
// report buffer. Used by the statement files of the parser only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "skins/overlay/overlay.h"

struct overlay_token_t {
  const char* text;  // NUL-terminated inside the parser's copy of the file
  bool quoted;
};

struct overlay_report_t {
  char* msg;
  size_t msg_size;
  int32_t line;
};

struct overlay_tokens_t {
  overlay_token_t t[OVERLAY_MAX_TOKENS];
  int32_t n;
};

// Writes "line %d: message" into the report's buffer; always false.
bool report_line_error(overlay_report_t* report, const char* message);

bool parse_number_in_range(const char* token, double low, double high, double* out);
bool parse_key_code(const char* token, uint32_t* out);
bool parse_hex_color(const char* token, uint32_t* out);
bool overlay_color_lookup(const overlay_t* overlay, const char* token, uint32_t* value, uint32_t* face_ref);
// Three tokens from t: KEY DX DY, board X Y, or (allow_front) wordmark DX DY
// and the front forms of DY.
bool overlay_parse_point(const overlay_token_t* t, overlay_point_t* out, bool allow_front);
bool overlay_add_item(overlay_t* overlay, overlay_report_t* report, const overlay_item_t& item);

// The statements of the drawing and board files; each true when performed.
bool overlay_statement_text(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v);
bool overlay_statement_rect(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v);
bool overlay_statement_line(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v);
bool overlay_statement_path(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v, bool continued);
bool overlay_statement_button(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v);
// The checks after the last line.
bool overlay_final_checks(overlay_t* o, overlay_report_t* r, bool header_seen);
