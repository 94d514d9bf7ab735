// The HP-75's address names: fixed names of the system firmware and the
// keyword routines of the system ROM and of every plugged ROM page.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/capricorn/capricorn_disasm.h"
#include "core/capricorn/hp75_machine.h"

namespace {

// Builds a table of address names and searches it in both directions, from address to name and
// from name to address. Fixed firmware names go in first, then the keyword names decoded from the
// system ROM and from each module's tables. An entry carries a page pointer when its address lies
// in the window at 6000-7FFF, since the same address means something else in another page. Both
// lookups first call ensure_names, which rebuilds the table once page_changes has moved on.
struct fixed_name_t {
  const char* name;
  uint16_t address;
};

// None of these addresses lies in 6000-7FFF, so they are all added without a page.
const fixed_name_t fixed_names[19] = {
    {"MELJSB", 0x4661}, {"SYSJSB", 0x466D}, {"ROMJSB", 0x4694}, {"INPBUF", 0x8180}, {"PRFILE", 0x8243},
    {"EDFILE", 0x8245}, {"NXTMEM", 0x8253}, {"TOS", 0x8257},    {"LAVAIL", 0x825B}, {"ROMFL", 0x829D},
    {"SLOT", 0x82A1},   {"ROMPTR", 0x82A3}, {"ROMOFF", 0x82A5}, {"DCOVFL", 0x82C8}, {"PRECNT", 0x8364},
    {"DCMLEN", 0x837F}, {"ONFLG", 0x83D3},  {"ROMNUM", 0x844C}, {"DIRECT", 0x854A},
};

// The first name for an address and page stays, which gives the fixed names precedence over
// keywords. Once the table is full, further names are dropped silently.
void add_name(hp75_machine_t* m, uint16_t address, const uint8_t* page, const char* name) {
  for (int i = 0; i < m->name_count; i++)
    if (m->names[i].address == address && m->names[i].page == page) return;
  if (m->name_count >= HP75_NAMES_MAX) return;
  hp75_name_t* n = &m->names[m->name_count++];
  n->address = address;
  n->page = page;
  snprintf(n->name, sizeof n->name, "%s", name);
}

// Reads through a given page in the window; false outside ROM.
bool table_byte(const hp75_machine_t* m, const uint8_t* page, uint32_t a, uint8_t* v) {
  // Follows the split of the ROM image: E018 is rom[6018]. The address is 32 bits wide so that
  // running past FFFF fails instead of wrapping to 0000.
  if (a < 0x6000) {
    *v = m->rom[a];
  } else if (a < 0x8000) {
    if (!page) return false;
    *v = page[a - 0x6000];
  } else if (a >= 0xE000 && a <= 0xFFFF) {
    *v = m->rom[0x6000 + (a - 0xE000)];
  } else {
    return false;
  }
  return true;
}

bool table_word(const hp75_machine_t* m, const uint8_t* page, uint32_t a, uint16_t* w) {
  uint8_t lo, hi;
  if (!table_byte(m, page, a, &lo) || !table_byte(m, page, a + 1, &hi)) return false;
  *w = (uint16_t)(lo | hi << 8);
  return true;
}

void read_table(hp75_machine_t* m, const uint8_t* page, uint16_t routines, uint16_t names, int first_token) {
  uint32_t a = names;
  // The bound ends the walk even if the data has no FF terminator.
  for (int index = 0; index < 256; index++) {
    char name[HP75_NAME_LEN];
    int n = 0;
    uint8_t b = 0;
    if (!table_byte(m, page, a, &b) || b == 0xFF) return;
    for (;;) {
      if (!table_byte(m, page, a++, &b)) return;
      // Names are packed, with bit 7 marking the last character: LET is 4C 45 D4. Characters past
      // the 22nd are read but not kept, so that a still arrives at the next name.
      if (n < 22) name[n++] = (char)(b & 0x7F);
      if (b & 0x80) break;
    }
    name[n] = 0;
    int start = 0;
    while (name[start] == ' ') start++;
    while (n > start && name[n - 1] == ' ') name[--n] = 0;
    // Skips an entry that doesn't start with a capital, but index still advances, which keeps
    // later names aligned with their routines.
    if (!isupper((unsigned char)name[start])) continue;
    uint16_t address;
    // The routine table holds one word per token. With first_token 37, the third name (index 2)
    // takes the word at routines + 78.
    if (!table_word(m, page, routines + 2u * (uint32_t)(first_token + index), &address)) continue;
    char dotted[HP75_NAME_LEN + 1];
    snprintf(dotted, sizeof dotted, "%s.", name + start);
    add_name(m, address, (address >= 0x6000 && address < 0x8000) ? page : nullptr, dotted);
  }
}

const uint8_t* page_data(const hp75_machine_t* m, uint8_t id) {
  for (int i = 0; i < m->page_count; i++)
    if (m->pages[i].id == id) return m->pages[i].data;
  return nullptr;
}

void build_names(hp75_machine_t* m) {
  m->name_count = 0;
  for (const fixed_name_t& f : fixed_names) add_name(m, f.address, nullptr, f.name);
  if (m->system_rom) {
    const uint8_t* alt = page_data(m, HP75_PAGE_ALT);
    uint16_t routines, names;
    // The system ROM keeps the addresses of its two tables at E018 and E01A. The ALT page is
    // passed along because they may lead into the window.
    if (table_word(m, alt, 0xE018, &routines) && table_word(m, alt, 0xE01A, &names))
      read_table(m, alt, routines, names, 37);
    for (int i = 0; i < m->page_count; i++) {
      const uint8_t* data = m->pages[i].data;
      bool later = false;
      // A page whose data starts 8 KB after an earlier page's is taken as the continuation of that
      // module's image, so just a module's first page is searched for tables.
      for (int j = 0; j < i; j++) later |= m->pages[j].data + HP75_BANK_SIZE == data;
      uint16_t w;
      // The names pointer must lie in the window; this turns away pages whose word at 601A isn't
      // such a pointer.
      if (later || !table_word(m, data, 0x601A, &w) || w < 0x6000 || w >= 0x8000) continue;
      // Counting starts at token 1 here, so the first name uses the second word of the routine
      // table.
      if (table_word(m, data, 0x6018, &routines)) read_table(m, data, routines, w, 1);
    }
  }
  m->name_stamp = m->page_changes;
  m->names_built = true;
}

void ensure_names(hp75_machine_t* m) {
  if (!m->names_built || m->name_stamp != m->page_changes) build_names(m);
}

}  // namespace

const char* hp75_address_label(hp75_machine_t* m, uint16_t address) {
  ensure_names(m);
  bool windowed = address >= 0x6000 && address < 0x8000;
  for (int i = 0; i < m->name_count; i++) {
    const hp75_name_t* n = &m->names[i];
    if (n->address != address) continue;
    // In the window just names of the page selected now count. The null test keeps an empty window
    // from matching an entry without a page.
    if (windowed ? (n->page && n->page == m->window) : !n->page) return n->name;
  }
  return nullptr;
}

bool hp75_label_address(hp75_machine_t* m, const char* name, uint16_t* address, int* page_id) {
  ensure_names(m);
  char key[HP75_NAME_LEN + 1];
  size_t n = 0;
  for (; name[n] && n < HP75_NAME_LEN - 1; n++) key[n] = (char)toupper((unsigned char)name[n]);
  key[n] = 0;
  // The first pass wants the exact name, the second adds the dot of a keyword routine: "let" is
  // tried as "LET" and then as "LET.".
  for (int pass = 0; pass < 2; pass++) {
    char want[HP75_NAME_LEN + 2];
    snprintf(want, sizeof want, pass ? "%s." : "%s", key);
    for (int i = 0; i < m->name_count; i++) {
      const hp75_name_t* e = &m->names[i];
      if (strcmp(e->name, want)) continue;
      *address = e->address;
      *page_id = -1;
      // page_id stays -1 for an address outside the window; otherwise it becomes the id of the
      // page that owns the name.
      for (int p = 0; e->page && p < m->page_count; p++)
        if (m->pages[p].data == e->page) *page_id = m->pages[p].id;
      return true;
    }
  }
  return false;
}
