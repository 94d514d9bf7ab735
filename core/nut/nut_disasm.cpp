// The Nut disassembler: one instruction (one to three words) per call, in the
// vantrel, hp, mcode and zencode dialects. A "%s" left in a transfer's text
// is the place of its target, filled in by the caller.
#include "core/nut/nut_disasm.h"

#include <cstdint>

#include "core/debug/disasm_style.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_ops.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"

namespace {

// Turns Nut machine words into text, one instruction per call, by looking up spelling tables by
// opcode bits and dialect. The low two bits of the first word choose the class: 0 miscellaneous, 1
// long jumps and calls, 2 arithmetic, 3 short jumps. Decoding has state: the peripheral mode and
// whether the carry is known to be clear travel between calls in args, so code must be walked in
// order with the same args. On success args also receives the next address, the transfer kind and,
// for jumps and calls, the target.
typedef const char* const spelling_t[4];

// Write cursor over the caller's buffer. Both fields go to each print by address, so successive
// texts are appended.
struct disasm_out_t {
  char* pos;
  int left;
};

// --- class 0 ---

// What the argument of a class-0 spelling is.
enum arg_kind_t : uint8_t { ARG_NONE, ARG_FIELD, ARG_ROW, ARG_WORD };

struct class0_row_t {
  const char* text[4];
  uint8_t kind;  // transfer kind
};

// A format, not a finished text: it must go through put_class0 with ARG_WORD, since put_raw would
// copy the conversion literally.
const char* const illegal_text = "con $%03x";

// Indexed by bits 6 to 9 of the word. A null first spelling marks the row as no instruction, so
// 0x018 (row 0) prints as "con $018" while 0x058 (row 1) is "g=c".
const class0_row_t column6[16] = {
    {{nullptr}, 0},
    {{"g=c", "G=C", "G=C", "G=C"}, 0},
    {{"c=g", "C=G", "C=G", "C=G"}, 0},
    {{"c<>g", "CGEX", "C<>G", "C<>G"}, 0},
    {{nullptr}, 0},
    {{"m=c", "M=C", "M=C", "M=C"}, 0},
    {{"c=m", "C=M", "C=M", "C=M"}, 0},
    {{"c<>m", "CMEX", "C<>M", "C<>M"}, 0},
    {{nullptr}, 0},
    {{"f=sb", "F=SB", "T=ST", "F=ST"}, 0},
    {{"sb=f", "SB=F", "ST=T", "ST=F"}, 0},
    {{"f<>sb", "FEXSB", "ST<>T", "ST<>F"}, 0},
    {{nullptr}, 0},
    {{"st=c", "ST=C", "ST=C", "ST=C"}, 0},
    {{"c=st", "C=ST", "C=ST", "C=ST"}, 0},
    {{"c<>st", "CSTEX", "C<>ST", "C<>ST"}, 0},
};

// Every row is an instruction here, so no null check guards the lookup. The last three rows carry
// a transfer kind: 0x3E0 is row 15, the plain return.
const class0_row_t column8[16] = {
    {{"pop stk", "SPOPND", "XQ>GO", "CLRRTN"}, 0},
    {{"powoff", "POWOFF", "POWOFF", "POWOFF"}, 0},
    {{"sel p", "SELP", "SLCTP", "PT=P"}, 0},
    {{"sel q", "SELQ", "SLCTQ", "PT=Q"}, 0},
    {{"? p=q", "?P=Q", "?P=Q", "?P=Q"}, 0},
    {{"lld", "?LLD", "?LOWBAT", "?BAT"}, 0},
    {{"clr abc", "CLRABC", "A=B=C=0", "ABC=0"}, 0},
    {{"goto c", "GOTOC", "GOTOADR", "GTOC"}, 0},
    {{"c=keys", "C=KEYS", "C=KEY", "C=KEY"}, 0},
    {{"set hex", "SETHEX", "SETHEX", "SETHEX"}, 0},
    {{"set dec", "SETDEC", "SETDEC", "SETDEC"}, 0},
    {{"disp off", "DISOFF", "DSPOFF", "DISOFF"}, 0},
    {{"disp toggle", "DISTOG", "DSPTOG", "DISTOG"}, 0},
    {{"?c rtn", "RTNC", "?CRTN", "CRTN"}, NUT_TRANSFER_COND_RETURN},
    {{"?nc rtn", "RTNNC", "?NCRTN", "NCRTN"}, NUT_TRANSFER_COND_RETURN},
    {{"rtn", "RTN", "RTN", "RTN"}, TRANSFER_RETURN},
};

// Row 4 can stay null because its word, 4 << 6 | 12 << 2 = 0x130, is taken out by the caller
// before the class-0 decoder runs.
const class0_row_t column12[16] = {
    {{"romblk", "ROMBLK", "ROMBLK", "ROMBLK"}, 0},
    {{"n=c", "N=C", "N=C", "N=C"}, 0},
    {{"c=n", "C=N", "C=N", "C=N"}, 0},
    {{"c<>n", "CNEX", "C<>N", "C<>N"}, 0},
    {{nullptr}, 0},  // load immediate, a two-word instruction
    {{"stk=c", "STK=C", "PUSHADR", "STK=C"}, 0},
    {{"c=stk", "C=STK", "POPADR", "C=STK"}, 0},
    {{"wptog", "WPTOG", "WPTOG", "WPTOG"}, 0},
    {{"goto keys", "GOKEYS", "GTOKEY", "GTOKEY"}, 0},
    {{"sel ram", "DADD=C", "RAMSLCT", "RAMSLCT"}, 0},
    {{"clr regs", "clr regs", "clr regs", "clr regs"}, 0},
    {{"data=c", "DATA=C", "WRITDATA", "WDATA"}, 0},
    {{"cxisa", "CXISA", "FETCHS&X", "RDROM"}, 0},
    {{"c=c|a", "C=CORA", "C=CORA", "C=CORA"}, 0},
    {{"c=c&a", "C=C&A", "C=CANDA", "C=CANDA"}, 0},
    {{"sel pfad", "PFAD=C", "PRPHSLCT", "PERSLCT"}, 0},
};

// Column 0 by row.
const char* const column0[8][4] = {
    {"nop", "NOP", "NOP", "NOP"},
    {"wrrom", "WMLDL", "WROM", "WMLDL"},
    {nullptr, "#080", "#080", "#080"},
    {nullptr, "#0C0", "#0C0", "#0C0"},
    {"enbank 1", "ENROM1", "ENROM1", "ENBANK1"},
    {"enbank 3", "ENROM3", "ENROM3", "ENBANK3"},
    {"enbank 2", "ENROM2", "ENROM2", "ENBANK2"},
    {"enbank 4", "ENROM4", "ENROM4", "ENBANK4"},
};

// Columns whose spelling takes the field number of the row, with the text of
// row 15 where that row is an instruction of its own.
struct field_column_t {
  // Formats with one integer conversion, chosen by dialect.
  const char* text[4];
  arg_kind_t arg;
  // A null first entry means that row 15 gets no spelling of its own.
  const char* row15[4];
  bool test;         // the instruction leaves a condition in the carry
  // Kept apart from `test` because row 15 can differ from its column: "? pt= %d" leaves a
  // condition, but "dec pt" in the same column does not.
  bool row15_test;
};

// Indexed by field number, not by row, so it has an entry for each of the fields 0 to 13.
const char* const zencode_flag_tests[14] = {"?PBSY", "?CRDR", "?WNDB", "?PF 3",  "?PF 4", "?EDAV", "?IFCR",
                                            "?SRQR", "?FRAV", "?FRNS", "?ORAV", "?TFAIL", "?ALM", "?SERV"};

// Indexed by bits 2 to 5 of the word. The empty columns are handled wholly by the switch in
// disasm_class0; column 14 is too, but it borrows its spelling from here. Column 11 has no zencode
// format because that dialect names each flag.
const field_column_t field_columns[16] = {
    {{nullptr}, ARG_NONE, {nullptr}, false, false},
    {{"s=0 %d", "S%d=0", "CLRF %d", "CF %d"}, ARG_FIELD, {"clr s", "CLRST", "ST=0", "ST=0"}, false, false},
    {{"s=1 %d", "S%d=1", "SETF %d", "SF %d"}, ARG_FIELD, {"clr kb", "RSTKB", "CLRKEY", "CLRKEY"}, false, false},
    {{"? s=1 %d", "?S%d=1", "?FSET %d", "?FS %d"}, ARG_FIELD, {"? kb", "CHKKB", "?KEY", "?KEY"}, true, true},
    {{"lc %d", "LC %d", "LD@R %X", "LC %X"}, ARG_ROW, {nullptr}, false, false},
    {{"? pt= %d", "?PT= %d", "?R= %d", "?PT= %d"}, ARG_FIELD, {"dec pt", "DECPT", "R=R-1", "-PT"}, true, false},
    {{nullptr}, ARG_NONE, {nullptr}, false, false},
    {{"pt= %d", "PT= %d", "R= %d", "PT= %d"}, ARG_FIELD, {"inc pt", "INCPT", "R=R+1", "+PT"}, false, false},
    {{nullptr}, ARG_NONE, {nullptr}, false, false},
    {{"selpf %d", "SELPF %d", "SELPF %X", "PERTCT %X"}, ARG_ROW, {nullptr}, false, false},
    {{"reg=c %d", "REGN=C %d", "WRIT %d", "REG=C %d"}, ARG_ROW, {nullptr}, false, false},
    {{"? ext %d", "?F%d=1", "?FI= %d", nullptr}, ARG_FIELD, {nullptr}, true, true},
    {{nullptr}, ARG_NONE, {nullptr}, false, false},
    {{nullptr}, ARG_NONE, {nullptr}, false, false},
    {{"c=reg %d", "C=REGN %d", "READ %d", "C=REG %d"}, ARG_ROW, {nullptr}, false, false},
    {{"rcr %d", "RCR %d", "RCR %d", "RCR %d"}, ARG_FIELD,
     {"disp compensation", "disp compensation", "disp compensation", "disp compensation"}, false, false},
};

// Row 0 of column 14, which reads without a register number.
const char* const read_data_text[4] = {"c=data", "C=DATA", "READDATA", "RDATA"};
const char* const hpil_text[4] = {"wr pil%d", "HPIL=C %d", "HPIL=C %d", "HPIL=C %d"};
// The operand is octal in the first dialect and hexadecimal in the others: 0x20 gives "ldi 0040"
// but "LDI 020".
const char* const ldi_text[4] = {"ldi %04o", "LDI %03X", "LDIS&X %03X", "LDI %03X"};

// --- class 2 ---

struct arith_text_t {
  const char* text[4];
  bool carry_clear;  // the operation never sets the carry
};

// Indexed by the top five bits of the word, so the order is fixed by the encoding. A wrong carry
// flag here would make the following no-carry jump print as unconditional, or the reverse.
const arith_text_t arith_texts[32] = {
    {{"a=0", "A=0", "A=0", "A=0"}, true},
    {{"b=0", "B=0", "B=0", "B=0"}, true},
    {{"c=0", "C=0", "C=0", "C=0"}, true},
    {{"ab ex", "ABEX", "A<>B", "A<>B"}, true},
    {{"b=a", "B=A", "B=A", "B=A"}, true},
    {{"ac ex", "ACEX", "A<>C", "A<>C"}, true},
    {{"c=b", "C=B", "C=B", "C=B"}, true},
    {{"bc ex", "BCEX", "B<>C", "B<>C"}, true},
    {{"a=c", "A=C", "A=C", "A=C"}, true},
    {{"a=a+b", "A=A+B", "A=A+B", "A=A+B"}, false},
    {{"a=a+c", "A=A+C", "A=A+C", "A=A+C"}, false},
    {{"a=a+1", "A=A+1", "A=A+1", "A=A+1"}, false},
    {{"a=a-b", "A=A-B", "A=A-B", "A=A-B"}, false},
    {{"a=a-1", "A=A-1", "A=A-1", "A=A-1"}, false},
    {{"a=a-c", "A=A-C", "A=A-C", "A=A-C"}, false},
    {{"c=c+c", "C=C+C", "C=C+C", "C=C+C"}, false},
    {{"c=a+c", "C=A+C", "C=A+C", "C=A+C"}, false},
    {{"c=c+1", "C=C+1", "C=C+1", "C=C+1"}, false},
    {{"c=a-c", "C=A-C", "C=A-C", "C=A-C"}, false},
    {{"c=c-1", "C=C-1", "C=C-1", "C=C-1"}, false},
    {{"c=-c", "C=-C", "C=0-C", "C=-C"}, false},
    {{"c=-c-1", "C=-C-1", "C=-C-1", "C=-C-1"}, false},
    {{"? b<>0", "?B#0", "?B#0", "?B#0"}, false},
    {{"? c#0", "?C#0", "?C#0", "?C#0"}, false},
    {{"? a<c", "?A<C", "?A<C", "?A<C"}, false},
    {{"? a<b", "?A<B", "?A<B", "?A<B"}, false},
    {{"? a#0", "?A#0", "?A#0", "?A#0"}, false},
    {{"? a#c", "?A#C", "?A#C", "?A#C"}, false},
    {{"a sr", "ASR", "RSHFA", "ASR"}, true},
    {{"b sr", "BSR", "RSHFB", "BSR"}, true},
    {{"c sr", "CSR", "RSHFC", "CSR"}, true},
    {{"a sl", "ASL", "LSHFA", "ASL"}, true},
};

// Indexed by dialect, then by bits 2 to 4 of an arithmetic word.
const char* const field_texts[4][8] = {
    {"p", "x", "wp", "w", "pq", "xs", "m", "s"},
    {"PT", "X", "WPT", "W", "PQ", "XS", "M", "S"},
    {"@R", "S&X", "R<", "ALL", "P-Q", "XS", "M", "MS"},
    {"PT", "X", "WPT", "ALL", "PQ", "XS", "M", "S"},
};

// --- transfers ---

enum condition_t { COND_CARRY = 0, COND_NO_CARRY = 1, COND_ALWAYS = 2 };

// Rows follow condition_t. The last two dialects have no unconditional spelling and repeat the
// no-carry one.
const char* const short_jump_text[3][4] = {
    {"?c goto %s", "GOC %s", "JC %s", "JC %s"},
    {"?nc goto %s", "GONC %s", "JNC %s", "JNC %s"},
    {"goto %s", "GOTO %s", "JNC %s", "JNC %s"},
};

const char* const long_call_text[3][4] = {
    {"?c  gosub %s", "GSUBC %s", "?CXQ %s", "CXQ %s"},
    {"?nc gosub %s", "GSUBNC %s", "?NCXQ %s", "NCXQ %s"},
    {"gosub %s", "GOSUB %s", "?NCXQ %s", "NCXQ %s"},
};

const char* const long_jump_text[3][4] = {
    {"?c  golong %s", "GOLC %s", "?CGO %s", "CGO %s"},
    {"?nc golong %s", "GOLNC %s", "?NCGO %s", "NCGO %s"},
    {"golong %s", "GOLONG %s", "?NCGO %s", "NCGO %s"},
};

// The first dialect is null because its spelling comes from the routine's own entry.
const char* const relative_jump_text[4] = {nullptr, "GOL41C %s", "?NCGOREL %s", "NCGOREL %s"};
const char* const relative_call_text[4] = {nullptr, "GSB41C %s", "?NCXQREL %s", "NCXQREL %s"};

// Operating-system routines that take their target from the word after the call.
struct inline_routine_t {
  uint16_t address;
  // True when control comes back after the inline target word, false when the routine acts as a
  // jump.
  bool call;
  int quarter;          // -1: relative to the 1K block of the next address
  const char* vantrel;  // with the quarter as "%d" where there is one
};

// The doubled percent sign survives the first formatting as "%s", leaving the place for the
// target: "xgosub%d %%s" with quarter 2 becomes "xgosub2 %s".
const inline_routine_t inline_routines[] = {
    {0x0FD9, false, -1, "xgolongh %%s"}, {0x0FDA, false, -1, "xgolong %%s"}, {0x0FDD, true, -1, "xgosubh %%s"},
    {0x0FDE, true, -1, "xgosub %%s"},    {0x23D0, false, 0, "xgolong%d %%s"}, {0x23D2, true, 0, "xgosub%d %%s"},
    {0x23D9, false, 1, "xgolong%d %%s"}, {0x23DB, true, 1, "xgosub%d %%s"},   {0x23E2, false, 2, "xgolong%d %%s"},
    {0x23E4, true, 2, "xgosub%d %%s"},   {0x23EB, false, 3, "xgolong%d %%s"}, {0x23ED, true, 3, "xgosub%d %%s"},
};

// Exact match on the called address; null means an ordinary call, which has no third word.
const inline_routine_t* find_inline_routine(uint32_t target) {
  for (const inline_routine_t& r : inline_routines)
    if (r.address == target) return &r;
  return nullptr;
}

// Copies a text that keeps its "%s" target placeholder.
void put_raw(disasm_out_t* out, const char* text) { buffer_printf(&out->pos, &out->left, "%s", text); }

// With any other kind than ARG_NONE the text is itself the format and must contain exactly one
// integer conversion.
void put_class0(disasm_out_t* out, const char* text, arg_kind_t arg, int value) {
  if (arg == ARG_NONE)
    put_raw(out, text);
  else
    buffer_printf(&out->pos, &out->left, text, value);
}

// Class 0 into `out`; returns the transfer kind and sets the carry-clear flag.
int disasm_class0(const sim_t* sim, nut_dialect_t d, int word, disasm_out_t* out, int* carry_clear, int* mode) {
  int row = (word >> 6) & 15;
  int column = (word >> 2) & 15;
  // Rows do not number the fields in order, so the table translates; a negative entry means the
  // row names no field.
  int field = nut_row_field[row];
  *carry_clear = 1;
  switch (column) {
    case 0:
      // Rows 8 to 15 form one instruction with a register number of 0 to 7: 0x200 is row 8 and
      // prints "wr pil0".
      if (row >= 8) {
        put_class0(out, hpil_text[d], ARG_ROW, row - 8);
      } else if (column0[row][d]) {
        // Null only in the first dialect for rows 2 and 3, which then print as constants; the
        // others spell these words as "#080" and "#0C0".
        put_raw(out, column0[row][d]);
      } else {
        put_class0(out, illegal_text, ARG_WORD, word);
      }
      return 0;
    case 6:
      put_class0(out, column6[row].text[0] ? column6[row].text[d] : illegal_text, column6[row].text[0] ? ARG_NONE : ARG_WORD,
                 word);
      return 0;
    case 8:
      put_raw(out, column8[row].text[d]);
      // Rows 4 and 5 are tests that may set the carry, so a no-carry jump after them is truly
      // conditional.
      if (row == 4 || row == 5) *carry_clear = 0;
      return column8[row].kind;
    case 12:
      // The same word has another meaning on the Voyager, spelled alike in all dialects.
      if (row == 0 && sim->platform == PLATFORM_VOYAGER)
        put_raw(out, "disp blink");
      else
        put_raw(out, column12[row].text[d]);
      return 0;
    case 13: put_class0(out, illegal_text, ARG_WORD, word); return 0;
    case 14:
      if (row == 0)
        put_raw(out, read_data_text[d]);
      else
        put_class0(out, field_columns[14].text[d], ARG_ROW, row);
      return 0;
    default: break;
  }
  const field_column_t& fc = field_columns[column];
  // The words that follow belong to the selected peripheral; the mode is handed back through args
  // so that the next call decodes them so.
  if (column == 9) *mode = NUT_DISASM_MODE_PERIPHERAL;
  if (fc.arg == ARG_ROW) {
    put_class0(out, fc.text[d], ARG_ROW, row);
    return 0;
  }
  // Must come before the field lookup, or row 15 would be treated as an ordinary field number.
  if (row == 15 && fc.row15[0]) {
    put_raw(out, fc.row15[d]);
    if (fc.row15_test) *carry_clear = 0;
    return 0;
  }
  if (fc.test) *carry_clear = 0;
  // Also protects the flag-name table below from a negative index.
  if (field < 0) {
    put_class0(out, illegal_text, ARG_WORD, word);
    return 0;
  }
  if (column == 11 && d == NUT_DIALECT_ZENCODE)
    put_raw(out, zencode_flag_tests[field]);
  else
    put_class0(out, fc.text[d], ARG_FIELD, field);
  return 0;
}

// Decodes one word after a select-peripheral instruction. The full six-bit patterns end in 2 or 3
// and the character forms in 0 or 1, so they cannot collide; what remains prints as unknown.
void disasm_peripheral(int word, disasm_out_t* out, int* carry_clear, int* mode) {
  int d8 = (word >> 2) & 0xff;
  int n = (word >> 6) & 15;
  *carry_clear = 1;
  if ((word & 0x3f) == 0x3a)
    buffer_printf(&out->pos, &out->left, "c=pfnr %d", n);
  else if ((word & 0x3f) == 0x3b)
    buffer_printf(&out->pos, &out->left, "c=pfr  %d", n);
  else if ((word & 0x3f) == 3) {
    // The only peripheral word that can leave a condition in the carry.
    buffer_printf(&out->pos, &out->left, "?pfsft %d", n);
    *carry_clear = 0;
  } else if ((word & 3) == 0)
    buffer_printf(&out->pos, &out->left, "pfchnr 0x%02x", d8);
  else if ((word & 3) == 1)
    buffer_printf(&out->pos, &out->left, "pfchr  0x%02x", d8);
  else
    buffer_printf(&out->pos, &out->left, "??? 0x%03x", word);
  // Bit 0 marks the last word of the sequence: 0x03A keeps the peripheral mode, 0x03B returns to
  // normal decoding.
  if (word & 1) *mode = NUT_DISASM_MODE_NORMAL;
}

// Reads one word, refusing a bank outside 0 to 4 or a negative address before the casts to
// unsigned could hide it.
bool read_word(sim_t* sim, int bank, int address, int* word) {
  rom_word_t w;
  if (bank < 0 || bank >= NUT_BANKS || address < 0 || !nut_read_rom(sim, (uint8_t)bank, (uint32_t)address, &w)) return false;
  *word = w & 0x3ff;  // instruction words are 10 bits; a ROM cell may hold more
  return true;
}

}  // namespace

// Falls back to the first dialect when the global style is out of range or not supported for this
// processor, so the result can index the spelling tables.
nut_dialect_t nut_current_dialect() {
  int style = mnemonic_style_get();
  if (style < NUT_DIALECT_VANTREL || style > NUT_DIALECT_ZENCODE || !mnemonic_style_supported(nut_processor_ops(), style))
    return NUT_DIALECT_VANTREL;
  return (nut_dialect_t)style;
}

bool nut_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  return nut_disassemble_dialect(sim, args, nut_current_dialect(), buf, len);
}

// Every failing return comes before the first write to args, so a caller whose read failed still
// holds its old address and state.
bool nut_disassemble_dialect(sim_t* sim, disasm_args_t* args, nut_dialect_t d, char* buf, size_t len) {
  int mode = args->continuation;
  if (mode != NUT_DISASM_MODE_NORMAL && mode != NUT_DISASM_MODE_PERIPHERAL) return false;
  if (!buf || len == 0) return false;
  // The dialect indexes tables of four, so a value out of range is replaced.
  if (d < NUT_DIALECT_VANTREL || d > NUT_DIALECT_ZENCODE) d = NUT_DIALECT_VANTREL;
  int bank = args->bank;
  int start = args->address;
  int words[3] = {0, 0, 0};
  int count = 1;
  if (!read_word(sim, bank, start, &words[0])) return false;
  int w1 = words[0];
  // Long transfers and the load-immediate take a second word. In peripheral mode even a word
  // ending in 01 stands alone, hence the mode test.
  if (mode == NUT_DISASM_MODE_NORMAL && ((w1 & 3) == 1 || w1 == 0x130)) {
    if (!read_word(sim, bank, start + 1, &words[1])) return false;
    count = 2;
  }
  const inline_routine_t* routine = nullptr;
  // Only a call (bit 1 of the second word clear) can reach an inline routine. 0x369 0x03C gives
  // low byte 0xDA and high byte 0x0F, thus 0x0FDA, whose third word is the real target.
  if (count == 2 && (w1 & 3) == 1 && (args->options & NUT_DISASM_INLINE_TARGET) && !(words[1] & 2)) {
    routine = find_inline_routine((uint32_t)(((words[1] >> 2) & 0xff) << 8 | ((w1 >> 2) & 0xff)));
    if (routine) {
      if (!read_word(sim, bank, start + 2, &words[2])) return false;
      count = 3;
    }
  }
  // Advances past all words used, so the next call goes on from there. `start` keeps the old
  // address for the offsets below.
  args->address = start + count;

  disasm_out_t out = {buf, (int)len};
  // Leaves a valid empty string before anything is printed.
  buf[0] = 0;
  if (args->options & NUT_DISASM_ADDRESS) {
    buffer_printf(&out.pos, &out.left, "%04x: ", (unsigned)start);
    // Each form fills 13 columns, so mnemonics line up whatever the word count.
    if (count == 3)
      buffer_printf(&out.pos, &out.left, "%03x %03x %03x  ", words[0], words[1], words[2]);
    else if (count == 2)
      buffer_printf(&out.pos, &out.left, "%03x %03x      ", words[0], words[1]);
    else
      buffer_printf(&out.pos, &out.left, "%03x          ", words[0]);
  }
  if (args->options & NUT_DISASM_LABEL) buffer_printf(&out.pos, &out.left, "<label>  ");

  // True when the previous instruction cannot have set the carry. The transfer cases read it
  // before replacing it with their own result for the next instruction.
  int carry_clear = args->branch_hint;
  int kind = TRANSFER_NONE;
  int target = 0;

  if (mode == NUT_DISASM_MODE_PERIPHERAL) {
    disasm_peripheral(w1, &out, &carry_clear, &mode);
  } else {
    switch (w1 & 3) {
      case 0:
        if (w1 == 0x130) {
          buffer_printf(&out.pos, &out.left, ldi_text[d], words[1]);
          carry_clear = 1;
        } else {
          kind = disasm_class0(sim, d, w1, &out, &carry_clear, &mode);
        }
        break;
      case 2: {
        const arith_text_t& t = arith_texts[w1 >> 5];
        // The operation is padded to eight columns: 0x046 has operation 2 and field 1 and prints
        // "c=0", five spaces and "x".
        buffer_printf(&out.pos, &out.left, "%-8s%s", t.text[d], field_texts[d][(w1 >> 2) & 7]);
        carry_clear = t.carry_clear;
        break;
      }
      case 3: {
        // A signed seven-bit offset, counted from the jump itself and not from the next word:
        // 0x3FB holds 0x7F, which becomes -1 and targets start - 1. The mask wraps at 64K.
        int offset = (w1 >> 3) & 0x7f;
        if (offset & 0x40) offset -= 0x80;
        target = (start + offset) & (NUT_ROM_SPACE - 1);
        // A no-carry jump is always taken when the carry is known clear: after "a=0" it prints as
        // "goto", after "a=a+1" as "?nc goto".
        condition_t cond = (w1 & 4) ? COND_CARRY : (carry_clear ? COND_ALWAYS : COND_NO_CARRY);
        kind = cond == COND_ALWAYS ? TRANSFER_JUMP : TRANSFER_COND_BRANCH;
        put_raw(&out, short_jump_text[cond][d]);
        // The carry does not outlast the jump, so a no-carry jump right after a carry jump counts
        // as unconditional.
        carry_clear = 1;
        break;
      }
      default: {
        int w2 = words[1];
        bool jump = (w2 & 2) != 0;
        // Only the no-carry form can become unconditional; a carry transfer after a clear carry
        // keeps its condition.
        bool always = !(w2 & 1) && carry_clear;
        condition_t cond = always ? COND_ALWAYS : ((w2 & 1) ? COND_CARRY : COND_NO_CARRY);
        target = ((w2 >> 2) & 0xff) << 8 | ((w1 >> 2) & 0xff);
        // The third word is an offset within a 1K block. At start 0x1234 the next address is
        // 0x1237, so word 0x155 gives 0x1000 + 0x155 = 0x1155. With quarter 2 at start 0x5000,
        // word 0x010 gives 0x5000 + 0x800 + 0x010 = 0x5810.
        if (routine) {
          int next = start + count;
          if (routine->quarter < 0)
            target = (words[2] + (next & 0xFC00)) & (NUT_ROM_SPACE - 1);
          else
            target = (words[2] + (next & 0xF000) + 1024 * routine->quarter) & (NUT_ROM_SPACE - 1);
          // The words encode a call, but the effect is that of the routine, so a jump routine is
          // reported as a jump.
          jump = !routine->call;
          // A quarter of -1 is passed too, but those formats have no conversion for it and it is
          // ignored.
          if (d == NUT_DIALECT_VANTREL)
            buffer_printf(&out.pos, &out.left, routine->vantrel, routine->quarter);
          else if (routine->quarter < 0)
            put_raw(&out, jump ? relative_jump_text[d] : relative_call_text[d]);
          else
            put_raw(&out, jump ? long_jump_text[cond][d] : long_call_text[cond][d]);
        } else {
          put_raw(&out, jump ? long_jump_text[cond][d] : long_call_text[cond][d]);
        }
        // A conditional call is still reported as a call; only jumps distinguish the two cases.
        kind = jump ? (always ? TRANSFER_JUMP : TRANSFER_COND_BRANCH) : TRANSFER_CALL;
        carry_clear = 1;
        break;
      }
    }
  }

  args->continuation = mode;
  args->branch_hint = carry_clear;
  args->transfer_kind = kind;
  // For other kinds, returns included, the target fields keep what they held, so a caller must
  // check the kind first.
  if (kind == TRANSFER_COND_BRANCH || kind == TRANSFER_JUMP || kind == TRANSFER_CALL) {
    args->target_bank = bank;
    args->target_address = target;
  }
  return true;
}

// Gives the long-transfer spellings for flags laid out as the low two bits of a second word: bit 0
// for carry, bit 1 for jump. With no preceding instruction known, the unconditional spellings are
// never returned. Either output pointer may be null.
void nut_cond_jump_mnemonic_dialect(nut_dialect_t d, int flags, const char** spelling,
                                    const char** relative_spelling) {
  if (d < NUT_DIALECT_VANTREL || d > NUT_DIALECT_ZENCODE) d = NUT_DIALECT_VANTREL;
  bool jump = (flags & 2) != 0;
  condition_t cond = (flags & 1) ? COND_CARRY : COND_NO_CARRY;
  if (spelling) *spelling = jump ? long_jump_text[cond][d] : long_call_text[cond][d];
  // Null in the first dialect, which has no general relative spelling, so the caller must test it
  // before printing.
  if (relative_spelling) *relative_spelling = jump ? relative_jump_text[d] : relative_call_text[d];
}

void nut_cond_jump_mnemonic(int flags, const char** spelling, const char** relative_spelling) {
  nut_cond_jump_mnemonic_dialect(nut_current_dialect(), flags, spelling, relative_spelling);
}
