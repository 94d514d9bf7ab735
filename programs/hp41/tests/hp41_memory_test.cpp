// HP-41 program memory on synthetic RAM: reading, append, replacement,
// raw files, with literal RAM images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"

namespace {

struct Hp41Memory : ::testing::Test {
  hp41_test_machine_t m;
  char message[256] = "";
  std::vector<uint8_t> programs() {
    std::vector<uint8_t> out(HP41_MAX_CODE);
    out.resize(hp41_all_program_bytes(&m.calc, out.data(), out.size()));
    return out;
  }
};

TEST_F(Hp41Memory, EmptyMemory) {
  m.set_empty(0x100);
  std::vector<uint8_t> out(HP41_MAX_CODE);
  EXPECT_EQ(hp41_program_memory_bytes(&m.calc, out.data(), true, nullptr), 0u);
  EXPECT_EQ(hp41_list_programs(&m.calc, nullptr, 0), 0u);
  static hp41_listing_t listing;
  EXPECT_EQ(hp41_program_listing(&m.calc, 0, &listing), -1);
  hp41_memory_info_t info;
  ASSERT_TRUE(hp41_memory_info(&m.calc, 0, &info));
  EXPECT_EQ(info.free_bytes, (0xFF - 192) * 7);
  EXPECT_EQ(info.data_registers, 511 - 0x100 + 1);
  EXPECT_EQ(hp41_main_memory_registers(&m.calc), 320);
  m.set(HP41_REG_CHAIN, 0x100 | (0x100ull << 12));  // .END. at the curtain: not valid
  EXPECT_EQ(hp41_program_memory_bytes(&m.calc, out.data(), true, nullptr), 0u);
}

TEST_F(Hp41Memory, ReadsProgramsAndAddsAMissingEnd) {
  // LBL "AB", CLX, END; then SIN without END; the .END..
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D 59 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                               " 00 C0 00 2D"));
  std::vector<uint8_t> out(HP41_MAX_CODE);
  bool added = false;
  size_t n = hp41_program_memory_bytes(&m.calc, out.data(), true, &added);
  EXPECT_TRUE(added);
  out.resize(n);
  EXPECT_EQ(out, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D 59 C0 00 0D"));
  program_entry_t entries[4];
  ASSERT_EQ(hp41_list_programs(&m.calc, entries, 4), 2u);
  EXPECT_STREQ(entries[0].name, "AB");
  EXPECT_EQ(entries[0].size, 10u);
  EXPECT_STREQ(entries[1].name, "(unnamed) #2");
  static hp41_listing_t listing;
  EXPECT_EQ(hp41_program_listing(&m.calc, 0, &listing), 3);
  EXPECT_STREQ(listing.name, "AB");
  EXPECT_STREQ(listing.lines[1].text, "CLX");
  EXPECT_EQ(listing.lines[2].offset, 7u);
}

TEST_F(Hp41Memory, AppendListExportRoundTrip) {
  m.set_empty(0x100);
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t n = hp41_import_listing("LBL \"ONE\"\n1\n2\nGTO 01\nLBL 01\nXEQ \"ONE\"\nEND\n", code.data(), code.size(), nullptr, 0);
  ASSERT_GT(n, 0u);
  code.resize(n);
  ASSERT_TRUE(hp41_append_program(&m.calc, code.data(), code.size(), true, message, sizeof message)) << message;
  EXPECT_EQ(m.memory_changes, 1);
  ASSERT_TRUE(hp41_append_program(&m.calc, hp41_hex("C0 00 F4 00 54 57 4F 77 C0 00 0D").data(), 11, true, message,
                                  sizeof message))
      << message;
  std::vector<uint8_t> all = programs();
  hp41_user_code_check_t check;
  EXPECT_EQ(hp41_check_user_code(all.data(), all.size(), &check), 0u);  // links consistent
  EXPECT_FALSE(check.no_distance);
  char* text = hp41_program_export_text(&m.calc, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "01 LBL \"ONE\"\n02 1\n03 2\n04 GTO 01\n05 LBL 01\n06 XEQ \"ONE\"\n07 END\n");
  std::vector<uint8_t> back(HP41_MAX_CODE);
  back.resize(hp41_read_listing(text, back.data(), back.size(), nullptr, 0));
  free(text);
  EXPECT_EQ(back, code);
  text = hp41_program_export_text(&m.calc, 1);
  EXPECT_STREQ(text, "01 LBL \"TWO\"\n02 CLX\n03 END\n");
  free(text);
  EXPECT_TRUE(hp41_program_name_used(&m.calc, "TWO"));
  EXPECT_FALSE(hp41_program_name_used(&m.calc, "TW"));
  EXPECT_FALSE(hp41_append_program(&m.calc, hp41_hex("C0 00 F4 00 54 57 4F C0 00 0D").data(), 10, false, message,
                                   sizeof message));
  EXPECT_STREQ(message, "That program name is already in use.");
  char name[8];
  hp41_unique_program_name(&m.calc, "TWO", 0, name);
  EXPECT_STREQ(name, "TWOAAAA");
}

TEST_F(Hp41Memory, AppendLayoutInTheEndRegister) {
  // The .END. register has bytes 6-3 free: the new program starts at its
  // byte 6; it ends at byte 2, so the new .END. goes one register lower.
  m.set_empty(0x100);
  ASSERT_TRUE(hp41_append_raw(&m.calc, hp41_hex("77 59 C0 00 0D").data(), 5, true));
  EXPECT_EQ(m.get(0xFF), 0x7759C0000D0000ull);
  EXPECT_EQ(m.get(0xFE), 0xC4012Dull);  // link 9 back to the END
  EXPECT_EQ(m.get(HP41_REG_CHAIN), 0x1000FEull);
  EXPECT_EQ(m.key_releases, 1);
}

TEST_F(Hp41Memory, AppendedImages) {
  // Empty memory below the curtain 0x100: the .END. alone in register 0xFF.
  const struct {
    const char* code;
    uint64_t r255, r254, r253, chain;
  } rows[] = {
      // ends at byte 3: the .END. fits below it in the same register
      {"77 C0 00 0D", 0x77C0000DC6002Dull, 0, 0, 0x1000FF},
      // bytes after the last END are dropped
      {"77 C0 00 0D 59", 0x77C0000DC6002Dull, 0, 0, 0x1000FF},
      // a wrong compiled distance and a key assignment are cleared; the
      // program ends at byte 2, so the .END. goes one register lower
      {"C0 00 F2 11 41 B2 35 77 02 C0 00 0D", 0xC000F20041B200ull, 0x7702C4010D0000ull, 0xC4012Dull, 0x1000FD},
  };
  for (const auto& row : rows) {
    m.set_empty(0x100);
    std::vector<uint8_t> code = hp41_hex(row.code);
    ASSERT_TRUE(hp41_append_raw(&m.calc, code.data(), code.size(), true)) << row.code;
    EXPECT_EQ(m.get(0xFF), row.r255) << row.code;
    EXPECT_EQ(m.get(0xFE), row.r254) << row.code;
    EXPECT_EQ(m.get(0xFD), row.r253) << row.code;
    EXPECT_EQ(m.get(HP41_REG_CHAIN), row.chain) << row.code;
  }
  hp41_user_code_check_t check;
  std::vector<uint8_t> wrong = hp41_hex(rows[2].code);
  EXPECT_EQ(hp41_check_user_code(wrong.data(), wrong.size(), &check), 1u);
  EXPECT_FALSE(check.consistent);
  std::vector<uint8_t> open = hp41_hex("77 59");
  EXPECT_EQ(hp41_check_user_code(open.data(), open.size(), &check), 2u);
  EXPECT_FALSE(hp41_append_raw(&m.calc, open.data(), open.size(), true));
}

TEST_F(Hp41Memory, FiguresForExtraBytes) {
  m.set_empty(0x100);  // bytes 6-3 of the .END. register are free
  const struct {
    int32_t extra, needed;
  } rows[] = {{0, 0}, {4, 0}, {5, 1}, {11, 1}, {12, 2}};
  for (const auto& row : rows) {
    hp41_memory_info_t info;
    ASSERT_TRUE(hp41_memory_info(&m.calc, row.extra, &info));
    EXPECT_EQ(info.registers_needed, row.needed) << row.extra;
    EXPECT_EQ(info.bytes_to_top, (511 - 192) * 7);
  }
  // One free register (0xC0) below the .END. in 0xC1: 7 bytes fit, 8 do not.
  m.set_stream(0xC2, hp41_hex("00 00 00 00 C0 00 2D"));
  hp41_raw_check_t check;
  for (size_t size : {7u, 8u}) {
    std::vector<uint8_t> code(size - 3, 0x77);
    code.insert(code.end(), {0xC0, 0x00, 0x0D});
    ASSERT_TRUE(hp41_check_raw(&m.calc, code.data(), code.size(), &check));
    EXPECT_EQ(check.registers_needed, size == 7 ? 0 : 1) << size;
  }
  EXPECT_TRUE(hp41_check_raw(nullptr, hp41_hex("77 C0 00 0D").data(), 4, &check));
  EXPECT_EQ(check.registers_needed, -1);
}

TEST_F(Hp41Memory, UniqueNamesSkipTheUsedOnes) {
  m.set_empty(0x100);
  for (const char* name : {"TWOAAAA", "TWOAAAB"}) {
    uint8_t label[11];
    hp41_make_global_label(name, label);
    std::vector<uint8_t> code(label, label + 11);
    code.insert(code.end(), {0xC0, 0x00, 0x0D});
    ASSERT_TRUE(hp41_append_raw(&m.calc, code.data(), code.size(), true)) << name;
  }
  uint8_t label[11];
  hp41_make_global_label("TWOAAAA", label);
  EXPECT_EQ(std::vector<uint8_t>(label, label + 11),
            std::vector<uint8_t>({0xC0, 0x00, 0xF8, 0x00, 0x54, 0x57, 0x4F, 0x41, 0x41, 0x41, 0x41}));
  char name[8];
  hp41_unique_program_name(&m.calc, "TWO", 0, name);
  EXPECT_STREQ(name, "TWOAAAC");
  hp41_unique_program_name(&m.calc, "TWO", 0x1234, name);
  EXPECT_STREQ(name, "TWOBCDE");
}

TEST_F(Hp41Memory, FailedWriteLeavesRamAsItWas) {
  m.set_empty(0x100);
  ASSERT_TRUE(hp41_append_raw(&m.calc, hp41_hex("77 C0 00 0D").data(), 4, true));
  const std::vector<uint64_t> before = m.image();
  m.fail_writes_at(HP41_REG_CHAIN);  // written last, after the program registers
  std::vector<uint8_t> code = hp41_hex("59 5A 5B 5C 5D 5E 5F 60 61 C0 00 0D");
  EXPECT_FALSE(hp41_append_raw(&m.calc, code.data(), code.size(), true));
  EXPECT_EQ(m.image(), before);
  EXPECT_FALSE(hp41_import_programs(&m.calc, code.data(), code.size(), message, sizeof message));
  EXPECT_STREQ(message, "Could not import programs. Check calculator initialization and free memory.");
  EXPECT_EQ(m.image(), before);
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, code.data(), code.size(), message, sizeof message));
  EXPECT_STREQ(message, "HP-41 RAM write failed; the prior image was restored.");
  EXPECT_EQ(m.image(), before);
  m.fail_writes_at(-1);
  EXPECT_TRUE(hp41_replace_program(&m.calc, 0, code.data(), code.size(), message, sizeof message)) << message;
  EXPECT_NE(m.image(), before);
}

TEST_F(Hp41Memory, AppendChecks) {
  m.set_empty(0x100);
  const struct {
    const char* hex;
    const char* message;
  } rows[] = {
      {"77 59", "Missing or oversized HP-41 program."},
      {"C0 00 F1 00 C0 00 0D", "Enter a valid HP-41 program name."},
      {"C0 00 F2 05 41 C0 00 0D", "Enter a valid HP-41 program name."},
      {"C0 00 F2 00 20 C0 00 0D", "Enter a valid HP-41 program name."},
      {"C0 00 F2 00 66 C0 00 0D", "Use HP-41 Alpha characters in the program name."},
      {"C0 00 F2 00 41 C0 00 0D", "That single letter is reserved for a local HP-41 label."},
      {"C0 00 F2 00 4B 77 77 77", "Finish the new program with one END."},
      {"C0 00 F2 00 4B C0 00 2D", "Finish the new program with one END."},
      {"77 C0 00 0D 77 C0 00 0D", "Finish the new program with one END."},
  };
  for (const auto& r : rows) {
    std::vector<uint8_t> b = hp41_hex(r.hex);
    EXPECT_FALSE(hp41_append_program(&m.calc, b.data(), b.size(), true, message, sizeof message)) << r.hex;
    EXPECT_STREQ(message, r.message) << r.hex;
  }
  m.key_held = true;
  EXPECT_FALSE(hp41_append_program(&m.calc, hp41_hex("77 C0 00 0D").data(), 4, true, message, sizeof message));
  EXPECT_STREQ(message, "Stop the HP-41 user program and release the keyboard before editing.");
  EXPECT_TRUE(hp41_append_program(&m.calc, hp41_hex("77 C0 00 0D").data(), 4, false, message, sizeof message));
  m.key_held = false;
  // No room: the first free register is just below the .END..
  m.set_stream(0xC2, hp41_hex("00 00 00 00 C0 00 2D"));
  std::vector<uint8_t> big(13, 0x77);
  big.insert(big.end(), {0xC0, 0x00, 0x0D});
  const std::vector<uint64_t> before = m.image();
  EXPECT_FALSE(hp41_append_program(&m.calc, big.data(), big.size(), true, message, sizeof message));
  EXPECT_STREQ(message, "Cannot append the program. Check that the calculator is initialized and has room.");
  EXPECT_EQ(m.image(), before);
}

TEST_F(Hp41Memory, ReplaceAndDelete) {
  m.set_empty(0x100);
  ASSERT_TRUE(hp41_append_raw(&m.calc, hp41_hex("C0 00 F2 00 4B 77 C0 00 0D").data(), 9, true));
  ASSERT_TRUE(hp41_append_raw(&m.calc, hp41_hex("C0 00 F2 00 4C 59 C0 00 0D").data(), 9, true));
  std::vector<uint8_t> first = hp41_hex("C0 00 F2 00 4B 77 C0 00 0D");
  int changes = m.memory_changes;
  EXPECT_TRUE(hp41_replace_program(&m.calc, 0, first.data(), first.size(), message, sizeof message));
  EXPECT_EQ(m.memory_changes, changes);  // the same program: nothing written
  std::vector<uint8_t> bad = hp41_hex("77 C0 00 2D");
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, bad.data(), bad.size(), message, sizeof message));
  EXPECT_STREQ(message, "Another program follows this one. Use END here and .END. at the end of memory.");
  bad = hp41_hex("C0 00 2D 77 C0 00 0D");
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, bad.data(), bad.size(), message, sizeof message));
  EXPECT_STREQ(message, "The permanent .END. must be last in memory.");
  bad = hp41_hex("77 F3 41");
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, bad.data(), bad.size(), message, sizeof message));
  EXPECT_STREQ(message, "Truncated HP-41 instruction at byte 2.");
  bad = hp41_hex("77 59");
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, bad.data(), bad.size(), message, sizeof message));
  EXPECT_STREQ(message, "The listing must finish with END.");
  EXPECT_FALSE(hp41_delete_selected_program(&m.calc, 2, message, sizeof message));
  EXPECT_STREQ(message, "No HP-41 program selected.");
  EXPECT_FALSE(hp41_replace_selected_program(&m.calc, 0, nullptr, 0, message, sizeof message));
  EXPECT_STREQ(message, "Missing HP-41 program.");
  // Deleting the second program packs the first: fresh links, the END
  // marked packed (bit 2 cleared).
  ASSERT_TRUE(hp41_delete_selected_program(&m.calc, 1, message, sizeof message)) << message;
  EXPECT_EQ(programs(), hp41_hex("C0 00 F2 00 4B 77 CC 00 09"));
  EXPECT_EQ(hp41_list_programs(&m.calc, nullptr, 0), 1u);
  char* text = hp41_program_export_text(&m.calc, 0);
  EXPECT_STREQ(text, "01 LBL \"K\"\n02 CLX\n03 END\n");
  free(text);
  // Two numbers keep one null between them; the other nulls go.
  std::vector<uint8_t> nulls = hp41_hex("00 C0 00 F2 00 4B 11 00 00 12 00 77 C0 00 0D");
  ASSERT_TRUE(hp41_replace_program(&m.calc, 0, nulls.data(), nulls.size(), message, sizeof message)) << message;
  EXPECT_EQ(programs(), hp41_hex("C0 00 F2 00 4B 11 00 12 77 C4 01 09"));
}

TEST_F(Hp41Memory, RawFiles) {
  m.set_empty(0x100);
  char path[] = "/tmp/hp41rawXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  auto write_file = [&](const std::vector<uint8_t>& b) {
    FILE* f = fopen(path, "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
  };
  std::vector<uint8_t> code(HP41_MAX_CODE);
  std::vector<uint8_t> exact(8192, 0);
  exact[8189] = 0xC0, exact[8191] = 0x0D;
  write_file(exact);
  EXPECT_EQ(hp41_read_program_file(path, code.data(), code.size()), 8192u);
  exact.push_back(0);
  write_file(exact);
  EXPECT_EQ(hp41_read_program_file(path, code.data(), code.size()), 0u);
  hp41_raw_check_t check;
  EXPECT_FALSE(hp41_check_raw_file(&m.calc, path, &check));
  EXPECT_EQ(check.code.status, 2u);
  write_file(hp41_hex("C0 00 F2 00 4B 77 C0 00 0D 59 C0 00 0D"));
  EXPECT_TRUE(hp41_import_programs_file(&m.calc, path, message, sizeof message));
  EXPECT_STREQ(message, "Imported 2 programs. Non-native user code: jump offsets were normalized, and "
                        "calculator-specific instructions may differ.");
  ASSERT_TRUE(hp41_export_program(&m.calc, path, 1));
  EXPECT_EQ(hp41_read_program_file(path, code.data(), code.size()), 4u);
  write_file(hp41_hex("77 59"));
  EXPECT_FALSE(hp41_import_programs_file(&m.calc, path, message, sizeof message));
  EXPECT_STREQ(message, "The file contains no usable HP-41 program.");
  std::string lst = std::string(path) + ".lst";
  FILE* f = fopen(lst.c_str(), "wb");
  fputs("01 CLX\n02 SIN\n04 END\n", f);
  fclose(f);
  EXPECT_FALSE(hp41_import_programs_file(&m.calc, lst.c_str(), message, sizeof message));
  EXPECT_STREQ(message, "Invalid HP-41 listing or insufficient memory at line 3.");
  f = fopen(lst.c_str(), "wb");
  fputs("01 CLX\n02 SIN\n03 END\n", f);
  fclose(f);
  EXPECT_TRUE(hp41_import_programs_file(&m.calc, lst.c_str(), message, sizeof message));
  EXPECT_STREQ(message, "Imported 1 program. Non-native user code: jump offsets were normalized, and "
                        "calculator-specific instructions may differ.");
  m.set_stream(0xC2, hp41_hex("00 00 00 00 C0 00 2D"));
  std::vector<uint8_t> big(20, 0x77);
  big.insert(big.end(), {0xC0, 0x00, 0x0D});
  EXPECT_FALSE(hp41_import_programs(&m.calc, big.data(), big.size(), message, sizeof message));
  EXPECT_STREQ(message, "Not enough program memory: 3 more register(s) needed.");
  remove(lst.c_str());
  remove(path);
}

}  // namespace

namespace {

TEST_F(Hp41Memory, PointerStep) {
  // CLX END | 12, null, 3, STO 16, .END. (the .END. register 0xFE).
  m.set_stream(0x100, hp41_hex("00 77 C0 00 0D 11 12 00 13 91 10 C0 00 2D"));
  const struct {
    uint64_t pointer;  // register 12: register, byte in bits 12-15
    uint32_t exact, loose, program;
  } rows[] = {
      {0x50FF, 1, 1, 0},  // CLX
      {0x40FF, 2, 2, 0},  // END
      {0x30FF, 0, 2, 0},  // inside the END
      {0x10FF, 1, 1, 1},  // the number 12
      {0x00FF, 0, 1, 1},  // its second digit
      {0x60FE, 0, 0, 1},  // the null between the numbers
      {0x30FE, 0, 3, 1},  // the operand of STO 16
      {0x20FE, 4, 4, 1},  // the .END.
      {0x60FF, 0, 0, 0},  // the leading null
      {0x0100, 0, 0, 0},  // the curtain register
      {0x60FD, 0, 0, 0},  // below the .END. register
      {0x70FF, 0, 0, 0},  // byte 7
  };
  for (const auto& row : rows) {
    m.set(HP41_REG_POINTER, row.pointer | 0xABC0000ull);  // return addresses above
    uint32_t program = 99;
    EXPECT_EQ(hp41_pointer_step(m.sim, &program, true), row.exact) << std::hex << row.pointer;
    EXPECT_EQ(hp41_pointer_step(m.sim, &program, false), row.loose) << std::hex << row.pointer;
    if (row.loose) {
      EXPECT_EQ(program, row.program) << std::hex << row.pointer;
    }
  }
  // The highest curtain, 512, holds; one above it does not.
  m.set_stream(0x200, hp41_hex("00 00 00 77 C0 00 2D"));
  m.set(HP41_REG_POINTER, 0x31FF);
  EXPECT_EQ(hp41_pointer_step(m.sim, nullptr, true), 1u);
  m.set(HP41_REG_CHAIN, 0x1FF | (0x201ull << 12));
  EXPECT_EQ(hp41_pointer_step(m.sim, nullptr, false), 0u);
  m.set(HP41_REG_POINTER, 0x50FF);
  m.set(HP41_REG_CHAIN, 0xBF | (0x100ull << 12));  // .END. below main memory
  EXPECT_EQ(hp41_pointer_step(m.sim, nullptr, false), 0u);
}

}  // namespace
