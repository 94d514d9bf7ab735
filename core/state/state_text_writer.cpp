/*
 * Streams indented XML into a stdio stream, using a writer struct that holds the nesting depth,
 * the open element names and the byte count. A start tag stays open after element_start so that
 * attributes can still follow; the next child or loc line closes it. Output passes through
 * text_writer_write, where a short write or an exceeded limit clears ok, and after that the calls
 * do nothing. Callers can therefore write a whole document and test ok once at the end.
 */
#include "core/state/state_text_writer.h"

#include <cinttypes>
#include <cstring>

#include "core/util/utf8_decode.h"

void text_writer_open(text_writer_t* w, FILE* sink, uint64_t limit) {
  memset(w, 0, sizeof *w);
  w->sink = sink;
  w->ok = sink != nullptr;
  w->limit = limit;
}

void text_writer_write(text_writer_t* w, const char* bytes, size_t len) {
  if (!w->ok) return;
  // Subtracting is free of wraparound because written never exceeds limit. With limit 100 and
  // written 90, a len of 10 passes and 11 fails before a byte is output.
  if (len >= (size_t)1 << 31 || len > w->limit - w->written) {
    w->ok = false;
    return;
  }
  if (len && fwrite(bytes, 1, len, w->sink) != len) {
    w->ok = false;
    return;
  }
  w->written += len;
}

void text_writer_puts(text_writer_t* w, const char* text) { text_writer_write(w, text, strlen(text)); }

static void indent(text_writer_t* w, int levels) {
  for (int i = 0; i < levels; i++) text_writer_write(w, "  ", 2);
}

static void close_start_tag(text_writer_t* w) {
  if (!w->start_tag_open) return;
  text_writer_write(w, ">\n", 2);
  w->start_tag_open = false;
}

void element_start(text_writer_t* w, const char* name) {
  if (!w->ok) return;
  if (w->depth >= TEXT_WRITER_DEPTH_MAX) {
    w->ok = false;
    return;
  }
  close_start_tag(w);
  indent(w, w->depth);
  text_writer_write(w, "<", 1);
  text_writer_puts(w, name);
  // Only the pointer is kept, so the name must stay valid until the matching element_end prints
  // it.
  w->names[w->depth++] = name;
  w->start_tag_open = true;
}

void element_end(text_writer_t* w) {
  if (!w->ok) return;
  if (w->depth == 0) {
    w->ok = false;
    return;
  }
  // A start tag still open means no child was written, so the element ends as an empty tag.
  if (w->start_tag_open) {
    text_writer_write(w, "/>\n", 3);
  } else {
    indent(w, w->depth - 1);
    text_writer_write(w, "</", 2);
    text_writer_puts(w, w->names[w->depth - 1]);
    text_writer_write(w, ">\n", 2);
  }
  w->depth--;
  w->start_tag_open = false;
}

void attr_write(text_writer_t* w, const char* name, const char* value) {
  if (!w->ok) return;
  // Attributes must come before any child, since the child closes the start tag. The value is
  // written as it stands; text that may hold markup characters needs attr_write_escaped.
  if (!w->start_tag_open || !value) {
    w->ok = false;
    return;
  }
  text_writer_write(w, " ", 1);
  text_writer_puts(w, name);
  text_writer_write(w, "=\"", 2);
  text_writer_puts(w, value);
  text_writer_write(w, "\"", 1);
}

static bool xml_char(uint32_t c) {
  if (c < 0x20) return c == 9 || c == 10 || c == 13;
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool xml_text_valid(const char* text) {
  if (!text) return false;
  size_t n = strlen(text);
  const unsigned char* p = (const unsigned char*)text;
  while (n) {
    uint32_t c = 0;
    int len = utf8_decode_one(p, n, &c);
    if (len <= 0 || !xml_char(c)) return false;
    p += len;
    n -= (size_t)len;
  }
  return true;
}

void attr_write_escaped(text_writer_t* w, const char* name, const char* text) {
  if (!w->ok) return;
  if (!w->start_tag_open || !text || !xml_text_valid(text)) {
    w->ok = false;
    return;
  }
  text_writer_write(w, " ", 1);
  text_writer_puts(w, name);
  text_writer_write(w, "=\"", 2);
  // Unescaped stretches are written in one piece: a&b goes out as a, then the entity, then b from
  // the final run. Tab, CR and LF become character references because an XML parser would
  // otherwise normalise them to spaces in an attribute.
  const char* run = text;
  for (const char* p = text; *p; p++) {
    const char* esc = nullptr;
    switch (*p) {
      case '&': esc = "&amp;"; break;
      case '<': esc = "&lt;"; break;
      case '>': esc = "&gt;"; break;
      case '"': esc = "&quot;"; break;
      case '\r': esc = "&#13;"; break;
      case '\n': esc = "&#10;"; break;
      case '\t': esc = "&#9;"; break;
      default: break;
    }
    if (!esc) continue;
    text_writer_write(w, run, (size_t)(p - run));
    text_writer_puts(w, esc);
    run = p + 1;
  }
  text_writer_puts(w, run);
  text_writer_write(w, "\"", 1);
}

void attr_write_u(text_writer_t* w, const char* name, uint32_t value) {
  char buf[24];
  snprintf(buf, sizeof buf, "%u", value);
  attr_write(w, name, buf);
}

void attr_write_hex(text_writer_t* w, const char* name, uint64_t value) {
  char buf[24];
  snprintf(buf, sizeof buf, "%" PRIx64, value);
  attr_write(w, name, buf);
}

void loc_write(text_writer_t* w, bool with_bank, uint32_t bank, uint32_t address, uint64_t data) {
  if (!w->ok) return;
  if (w->depth < 1 || w->depth > TEXT_WRITER_DEPTH_MAX - 1) {
    w->ok = false;
    return;
  }
  // The line is built in one buffer and leaves depth unchanged, as a loc element has no children.
  // At depth 2 it starts with four spaces.
  close_start_tag(w);
  char line[TEXT_WRITER_LINE_MAX];
  int n = 2 * w->depth;
  memset(line, ' ', (size_t)n);
  int m = with_bank ? snprintf(line + n, sizeof line - (size_t)n, "<loc bank=\"%u\" addr=\"%x\" data=\"%" PRIx64 "\"/>\n",
                               bank, address, data)
                    : snprintf(line + n, sizeof line - (size_t)n, "<loc addr=\"%x\" data=\"%" PRIx64 "\"/>\n", address, data);
  if (m < 0 || n + m >= TEXT_WRITER_LINE_MAX) {
    w->ok = false;
    return;
  }
  text_writer_write(w, line, (size_t)(n + m));
}
