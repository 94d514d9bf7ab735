// The preview of module changes in ports: the port rules' refusals and the
// sentences that word what memory a plug, removal or move loses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debugger/mem41_memory.h"
#include "instance/calc.h"
#include "instance/port_changes.h"
#include "instance/testsupport/hp41_port_calc.h"

namespace {

// Asks for the preview of a plug, removal or move and compares the whole sentence the user would
// read. Fixture tests load modules into ports, place the curtain or fill registers by hand, then
// call preview, which returns the text and leaves the verdict in ok. The curtain is the register
// that holds R00, so the expected register numbers follow from it and from where a module's memory
// begins. The later tests call the text helpers on their own, without a calculator.
class PortPreview : public Hp41PortTest {
 protected:
  // An empty path is passed on as null, for removals and moves, which need no file. ok belongs to
  // the latest call only, so check it before calling again.
  std::string preview(int kind, int port, int target = 0, const std::string& path = "") {
    char text[1000] = "";
    ok = port_change_preview(calc, kind, port, target, path.empty() ? nullptr : path.c_str(), text, sizeof text);
    return text;
  }
  bool ok = false;
};

TEST_F(PortPreview, RemovingMainMemoryAboveTheCurtainLosesDataRegisters) {
  const mod_build_t m = hp41_memory_module("82106A", 1, 0);
  for (int port : {1, 2, 3}) load(m, port);
  // Each module holds 64 registers, and port 3 has 384 to 447. With R00 at 300, register 384 is
  // R84 and 447 is R147, so 84 registers remain.
  hp41_port_set_curtain(calc, 300);
  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 3),
            "Data registers R84 to R147, held by the 82106A in port 3, are lost: SIZE becomes 084. Programs and the "
            "other registers are kept.");
  EXPECT_TRUE(ok);
  // 400 lies inside port 3's registers. The curtain must come down to 384 or lower before the
  // module can go, and 448 - 384 = 64 gives the SIZE in the advice.
  hp41_port_set_curtain(calc, 400);
  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 3),
            "The program/data partition is in the 82106A in port 3: removing it gives MEMORY LOST. Unplugging it "
            "clears all of Continuous Memory (HP-41C/41CV Operating Manual p. 23). To keep memory, execute SIZE 064 or "
            "more first.");
  // Replacing the module by another memory module brings the registers back cleared.
  hp41_port_set_curtain(calc, 300);
  const std::string other = file(hp41_memory_module("82106A", 1, 0));
  EXPECT_EQ(preview(PORT_CHANGE_PLUG, 3, 0, other),
            "Data registers R84 to R147, held by the 82106A, come back cleared: a module loses its contents when it is "
            "unplugged (00041-90328 p. 23). Programs and the other registers are kept.");
}

TEST_F(PortPreview, CurtainAtTheLostModulesFirstRegisterIsNotMemoryLost) {
  const mod_build_t m = hp41_memory_module("82106A", 1, 0);
  for (int port : {1, 2}) load(m, port);
  // Port 2 has 320 to 383. At 320 its 64 registers are R00 to R63 and no program is in it, so only
  // data is lost; one register higher, program memory reaches into the module.
  hp41_port_set_curtain(calc, 320);  // R00 exactly at port 2's first register
  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 2).rfind("Data registers R00 to R63,", 0), 0u);
  hp41_port_set_curtain(calc, 321);
  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 2).rfind("The program/data partition", 0), 0u);
}

TEST_F(PortPreview, MovingTheCurtainsModuleSaysSoEvenIntoAnotherPort) {
  const mod_build_t m = hp41_memory_module("82106A", 1, 0);
  for (int port : {1, 2}) load(m, port);
  // 280 lies in port 1's registers, 256 to 319. Memory ends at 383 with two modules, so SIZE 128
  // brings the curtain down to 384 - 128 = 256, just clear of the module.
  hp41_port_set_curtain(calc, 280);
  const std::string text = preview(PORT_CHANGE_MOVE, 1, 2);  // the two swap: both leave their ports
  EXPECT_NE(text.find("in the 82106A in port 1: moving it gives MEMORY LOST"), std::string::npos) << text;
  EXPECT_NE(text.find("p. 23), even when it goes straight into another port."), std::string::npos) << text;
  EXPECT_NE(text.find("SIZE 128 or more"), std::string::npos) << text;
  // Port 2 would be left empty below port 3, so the move is refused before any loss is worded.
  EXPECT_EQ(preview(PORT_CHANGE_MOVE, 2, 3),
            "82106A Memory Modules go in port 1, then 2, 3 and 4, with no gap; remove them from the highest port "
            "first (82106A guide 82106-90006; HP-41C/41CV Operating Manual p. 20).");
  EXPECT_FALSE(ok);
}

TEST_F(PortPreview, ExtendedMemoryAndTimeModuleSentences) {
  load(hp41_memory_module("82180A", 0, 1), 1);
  load(hp41_memory_module("82181A", 0, 1), 3);
  load(hp41_rom_module("82182A", 3), 2);
  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 1),
            "All extended memory is lost (82181A instructions 82181-90001 p. 1: removing the 82180A loses all "
            "information in extended memory).");
  // The module spans 513 to 751, which is 239 registers; the lowest is the region's header,
  // leaving 238 for files.
  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 3),
            "The 238 extended-memory registers of the 82181A in port 3 are lost (82180A manual p. 20).");
  // Port 2 holds the time module, so plugging another module there also removes it. Port 4 in the
  // next case is empty, and nothing has to leave.
  EXPECT_EQ(preview(PORT_CHANGE_PLUG, 2, 0, file(hp41_rom_module("OTHER"))),
            "The time module's clock and settings reset (82182A manual p. 7).");
  EXPECT_EQ(preview(PORT_CHANGE_PLUG, 4, 0, file(hp41_rom_module("82143A", 1))), "Nothing in memory is lost.");
}

// The header register of an X-Memory region with its two links.
uint64_t links(uint32_t low, uint32_t high) { return (uint64_t)high << 12 | low; }

// A name in bytes 6 down to 0 of a header register.
uint64_t name_register(const char* name) {
  uint64_t v = 0;
  // i stops at the terminator, so short names are filled up with spaces: "ONE" becomes
  // 0x4F4E4520202020.
  for (int b = 6, i = 0; b >= 0; b--) v |= (uint64_t)(uint8_t)(name[i] ? name[i++] : ' ') << (8 * b);
  return v;
}

TEST_F(PortPreview, RemovingAnExtendedMemoryModuleNamesTheFilesThatReachIntoIt) {
  load(hp41_memory_module("82180A", 0, 1), 1);  // 64..191
  load(hp41_memory_module("82181A", 0, 1), 3);  // 513..751
  // 0x201 is 513, the header of the module in port 3, so region 0 continues there. The 0 in the
  // same field of 513 ends the chain.
  hp41_port_set_ram(calc, 64, links(0x0F0, 0x201));
  hp41_port_set_ram(calc, 513, links(0x201, 0x000));
  // ONE: 100 data registers from 189; TWO: from 89 down past 65 into 751...;
  // THREE: an 18-byte program file, its checksum last, then the end.
  int reg = 191;
  // Files run downward. Register 64 is region 0's header, so after 65 the next one is 751, the top
  // of the linked region.
  auto next = [&] { return reg == 65 ? (reg = 751) : --reg; };
  auto put = [&](uint64_t v) {
    hp41_port_set_ram(calc, reg, v);
    next();
  };
  put(name_register("ONE"));
  // The type sits from bit 52 up, 2 for data and 1 for a program, and the length in registers in
  // the low 12 bits.
  put((uint64_t)2 << 52 | 100);
  for (int i = 0; i < 100; i++) put(i);
  put(name_register("TWO"));
  put((uint64_t)2 << 52 | 40);
  // TWO's 40 registers take 87 down to 65, which is 23, and then 751 down to 735 for the other 17.
  // THREE therefore starts at 734, wholly inside the module.
  for (int i = 0; i < 40; i++) put(i);
  put(name_register("THREE"));
  // The byte field holds 17, the program bytes without the checksum. With it there are 18 bytes,
  // or 7 + 7 + 4, so the checksum is the fourth byte of the third register, which is byte 3.
  put((uint64_t)1 << 52 | (uint64_t)(18 - 1) << 12 | 3);
  put(0x01020304050607ull);                // 28
  put(0x08090A0B0C0D0Eull);                // 77
  put(0x0F101100000000ull | 0x2Aull << 24);  // 15 + 16 + 17 = 48, checksum 0x2A at byte 3
  put(0);

  mem41_xmem_file_t files[4];
  int count = 0;
  debug_target_t target;
  target.sim = calc->sim;
  ASSERT_EQ(mem41_list_xmem(&target, files, 4, &count), MEM41_OK);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(files[0].name, "ONE");
  EXPECT_EQ(files[0].region_mask, 1u << 4);
  EXPECT_EQ(files[1].header, 89u);
  EXPECT_EQ(files[1].region_mask, (1u << 4) | (1u << 5));
  EXPECT_STREQ(files[2].name, "THREE");
  EXPECT_EQ(files[2].type, 1u);
  // The sum is 153 and the stored byte 0x2A, or 42. The listing reports both and still succeeds: a
  // wrong checksum does not make the memory corrupt.
  EXPECT_EQ(files[2].computed, (28 + 77 + 48) & 0xFF);
  EXPECT_EQ(files[2].stored, 0x2A);
  EXPECT_EQ(files[2].checksum_byte, 3u);
  // Two places are too few for three files, yet count still gives the full number, so a caller can
  // tell how much room it needs.
  EXPECT_EQ(mem41_list_xmem(&target, files, 2, &count), MEM41_TOO_MANY);
  EXPECT_EQ(count, 3);

  EXPECT_EQ(preview(PORT_CHANGE_REMOVE, 3),
            "The 238 extended-memory registers of the 82181A in port 3 are lost, and with them the files TWO, THREE, "
            "which reach into it or follow one that does (82180A manual p. 20).");
  // A first file longer than both regions walks past region 1, which links to itself.
  hp41_port_set_ram(calc, 190, (uint64_t)2 << 52 | 400);
  // Below 190 there are 125 registers in region 0 and 238 in region 1, 363 in all, so a file of
  // 400 must follow region 1's link. That link leads back to itself, and the walk has to stop with
  // an error instead of looping.
  hp41_port_set_ram(calc, 513, links(0x201, 0x201));
  EXPECT_EQ(mem41_list_xmem(&target, files, 4, &count), MEM41_CORRUPT);
  // Region 0 linking to both extended memory modules is a fork.
  hp41_port_set_ram(calc, 513, links(0x201, 0x000));
  // 125 registers fit in region 0 and 5 go on into region 1, so the length is valid. The listing
  // succeeds first, which ties the later error to the added module alone.
  hp41_port_set_ram(calc, 190, (uint64_t)2 << 52 | 130);  // just past region 0
  ASSERT_EQ(mem41_list_xmem(&target, files, 4, &count), MEM41_OK);
  load(hp41_memory_module("82181A", 0, 1), 4);  // 769..1007
  hp41_port_set_ram(calc, 769, links(0x201, 0x000));
  EXPECT_EQ(mem41_list_xmem(&target, files, 4, &count), MEM41_CORRUPT);
}

TEST_F(PortPreview, RefusalsChangeNothing) {
  load(hp41_rom_module("AAA"), 1);
  struct row_t {
    int kind, port, target;
    const char* expected;
  };
  const row_t rows[] = {
      {PORT_CHANGE_REMOVE, 0, 0, "Choose a port from 1 to 4."},
      {PORT_CHANGE_REMOVE, 5, 0, "Choose a port from 1 to 4."},
      {PORT_CHANGE_REMOVE, 2, 0, "Port 2 is empty."},
      {PORT_CHANGE_MOVE, 1, 1, "Choose an occupied port and a different port to move it to."},
      {PORT_CHANGE_MOVE, 2, 1, "Choose an occupied port and a different port to move it to."},
      {PORT_CHANGE_MOVE, 1, 5, "Choose an occupied port and a different port to move it to."},
      {PORT_CHANGE_PLUG, 2, 0, "This file is not an HP-41 module (MOD1 or MOD2)."},
  };
  // The simulator's address is kept to show that refused previews do not replace it.
  sim_t* before = calc->sim;
  for (const row_t& r : rows) {
    // The plug row uses the calculator's own definition: a file that exists but is no module.
    EXPECT_EQ(preview(r.kind, r.port, r.target, r.kind == PORT_CHANGE_PLUG ? definition : ""), r.expected);
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(calc->sim, before);
  // Port 2 is free, so it is the copy already in port 1 that causes the refusal.
  EXPECT_EQ(preview(PORT_CHANGE_PLUG, 2, 0, file(hp41_rom_module("AAA"))),
            "AAA ROM is already in port 1; a module can be plugged in only once.");
}

TEST(PortPreviewText, NotAnHp41) {
  char text[100] = "x";
  EXPECT_FALSE(port_change_preview(nullptr, PORT_CHANGE_REMOVE, 1, 0, nullptr, text, sizeof text));
  EXPECT_STREQ(text, "Modules plug into an HP-41.");
  // With no buffer at all the call still returns false and writes nothing.
  EXPECT_FALSE(port_change_preview(nullptr, PORT_CHANGE_REMOVE, 1, 0, nullptr, nullptr, 0));
}

TEST(PortPreviewText, SentencesJoinWithOneSpaceAsFarAsTheyFit) {
  char text[12] = "";
  text_append_sentence(text, sizeof text, "Abc.");
  text_append_sentence(text, sizeof text, "Defgh.");
  EXPECT_STREQ(text, "Abc. Defgh.");  // 11 characters and the terminator
  text_append_sentence(text, sizeof text, "X.");
  EXPECT_STREQ(text, "Abc. Defgh.");  // not even the space fits
  // 8 bytes leave 3 characters after "Abc.", so the space and "Lo" go in and the rest is cut.
  char cut[8] = "Abc.";
  text_append_sentence(cut, sizeof cut, "Long sentence.");
  EXPECT_STREQ(cut, "Abc. Lo");
  // Only the space fits before the terminator, and it stays although no letter follows it.
  char space_only[6] = "Abc.";
  text_append_sentence(space_only, sizeof space_only, "Z.");
  EXPECT_STREQ(space_only, "Abc. ");
}

TEST(PortPreviewText, LostXMemoryFilesStartAtTheFirstThatReachesIn) {
  mem41_xmem_file_t files[3] = {};
  const char* file_names[] = {"ONE", "TWO", "THREE"};
  const uint32_t regions[] = {1u << 4, (1u << 4) | (1u << 5), 1u << 5};
  for (int i = 0; i < 3; i++) {
    strcpy(files[i].name, file_names[i]);
    files[i].region_mask = regions[i];
  }
  char names[200];
  // Bit 5 first appears in TWO, so the names begin there and ONE is kept.
  EXPECT_EQ(xmem_lost_file_names(files, 3, 1u << 5, names, sizeof names), 2);
  EXPECT_STREQ(names, "TWO, THREE");
  // No file touches this region; names is emptied, so the text of the previous call does not
  // linger.
  EXPECT_EQ(xmem_lost_file_names(files, 3, 1u << 6, names, sizeof names), 0);
  EXPECT_STREQ(names, "");
  EXPECT_EQ(xmem_lost_file_names(files, 1, 1u << 4, names, sizeof names), 1);
  EXPECT_STREQ(names, "ONE");
}

}  // namespace
