// The loop devices of an HP-75 through its state image and a state file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_state.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/chips/chip.h"
#include "core/printer/helios_glyphs.h"
#include "core/sim/sim.h"
#include "core/state/state_reader.h"
#include "core/state/state_writer.h"
#include "hpil/drive/loop_device.h"
#include "hpil/hp75_loop_devices.h"
#include "hpil/printer/loop_printer.h"
#include "hpil/testsupport/hpil_test_files.h"
#include "peripherals/printer/paper.h"

namespace {

std::string temp_path(const std::string& name) { return hpil_test_path("loop_state_" + name); }

class Hp75LoopState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hp75_test_rom(".org 0\n.word start\n.org 0x100\nstart: JMP start\n", &rom));
    image = temp_path("disc.dat");
    hpil_test_write(image, std::vector<uint8_t>(16 * 256, 0xFF));
    config = hp75_loop_config_t{{true, false}, {image.c_str(), nullptr}, {false, false}, true, false, nullptr, nullptr};
  }
  void TearDown() override { std::filesystem::remove(image); }
  sim_t* open_hp75(bool install) {
    sim_t* sim = hp75_test_sim(rom);
    if (sim && install) {
      EXPECT_TRUE(hp75_loop_devices_install(sim));
    }
    return sim;
  }
  static int32_t send(hp75_machine_t* m, int32_t f) { return hpil_chain_pass(&m->hpil_outgoing, (hpil_frame_t)f); }
  static loop_device_t* drive(hp75_machine_t* m) { return (loop_device_t*)m->hpil_devices[HP75_LOOP_HDRIVE1].device; }
  static loop_printer_t* printer(hp75_machine_t* m) {
    // The printer's record starts with its loop_printer_t.
    return (loop_printer_t*)m->hpil_devices[HP75_LOOP_PRINTER].device;
  }
  // HDRIVE1 part-way through record 2, and the printer sending its ID.
  void work_the_loop(hp75_machine_t* m) {
    send(m, HPIL_AAU);
    send(m, HPIL_LAD + 2);
    send(m, HPIL_DDL + 4);
    send(m, 0);
    send(m, 2);
    send(m, HPIL_DDL + 2);
    for (int i = 0; i < 100; i++) send(m, i);
    send(m, HPIL_UNL);
    send(m, HPIL_TAD + 4);
    ASSERT_EQ(send(m, HPIL_SDI), 'L');
    ASSERT_EQ(send(m, 'L'), 'P');
  }
  std::vector<uint8_t> rom;
  std::string image;
  hp75_loop_config_t config;
};

TEST_F(Hp75LoopState, TheImageRowsHoldThePrinterAndTheDrivesThatAreOn) {
  sim_t* sim = open_hp75(true);
  hp75_machine_t* m = capricorn_machine(sim);
  hp75_loop_configure(sim, &config);
  work_the_loop(m);
  std::vector<uint8_t> rows;
  for (int p = 36890; p < 38582; p++) {
    uint64_t v = 0;
    ASSERT_TRUE(hp75_state_read(m, p, &v)) << p;
    rows.push_back((uint8_t)v);
  }
  const uint8_t printer_state[16] = {'I', 'L', 2, 'P', 0, 4, 0xC0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(rows.data(), printer_state, 16), 0);
  const uint8_t drive_head[4] = {'I', 'P', 1, 1};
  EXPECT_EQ(memcmp(rows.data() + 16, drive_head, 4), 0);
  EXPECT_EQ(rows[16 + 15], 100);  // byte pointer
  EXPECT_EQ(rows[16 + 17], 2);    // record
  EXPECT_EQ(rows[16 + 28 + 99], 99);
  for (size_t i = 556; i < rows.size(); i++) ASSERT_EQ(rows[i], 0) << i;  // HDRIVE2 and DOSLINK are off
  sim_quit(sim);
}

TEST_F(Hp75LoopState, AStateFileBringsBackADriveMidRecordAndThePrinter) {
  sim_t* sim = open_hp75(true);
  hp75_machine_t* m = capricorn_machine(sim);
  hp75_loop_configure(sim, &config);
  work_the_loop(m);
  std::string path = temp_path("saved.vst");
  ASSERT_TRUE(state_write_plain(sim, path.c_str()));
  sim_quit(sim);

  // As a calculator window loads a state: the file into a fresh machine,
  // then its devices, then the configuration.
  sim_t* fresh = open_hp75(false);
  state_read_result_t result{};
  ASSERT_TRUE(state_read(fresh, path.c_str(), "75c", nullptr, &result)) << result.message;
  state_read_result_free(&result);
  hp75_machine_t* n = capricorn_machine(fresh);
  ASSERT_TRUE(hp75_loop_devices_install(fresh));
  EXPECT_EQ(n->hpil_restored, HP75_RESTORED_HDRIVE1 | HP75_RESTORED_PRINTER);
  hp75_loop_configure(fresh, &config);
  EXPECT_EQ(n->hpil_restored, 0);
  loop_device_t* d = drive(n);
  EXPECT_STREQ(d->path, image.c_str());
  EXPECT_EQ(d->record, 2);
  EXPECT_EQ(d->byte_pointer, 100);
  EXPECT_EQ(d->listen_command, 2);
  EXPECT_EQ(d->buffer[0][99], 99);
  EXPECT_EQ(d->buffer[0][100], 0xFF);
  loop_printer_t* p = printer(n);
  EXPECT_EQ(p->address, 4);
  EXPECT_EQ(p->state, 0xC0);
  EXPECT_EQ(p->id_position, 2);
  // The printer goes on with its ID where it stopped.
  EXPECT_EQ(send(n, 'P'), 'R');

  // A second configuration is an ordinary one: the same path is not mounted again.
  hp75_loop_configure(fresh, &config);
  EXPECT_EQ(d->byte_pointer, 100);
  // The drive, listener again, finishes the record into the image.
  send(n, HPIL_LAD + 2);
  for (int i = 100; i < 256; i++) send(n, i);
  std::vector<uint8_t> disc = hpil_test_read(image);
  ASSERT_EQ(disc.size(), 16u * 256u);
  for (int i = 0; i < 256; i++) ASSERT_EQ(disc[512 + i], i) << i;
  EXPECT_EQ(d->record, 3);
  sim_quit(fresh);
  std::filesystem::remove(path);
}

TEST_F(Hp75LoopState, WithoutRecordsInTheLoadTheDevicesStartFresh) {
  sim_t* sim = open_hp75(true);
  hp75_machine_t* m = capricorn_machine(sim);
  hp75_loop_configure(sim, &config);
  work_the_loop(m);
  // A restore that wrote no loop records restores nothing.
  hp75_after_state_load(m);
  EXPECT_EQ(m->hpil_restored, 0);
  EXPECT_EQ(drive(m)->byte_pointer, 100);
  // Off and on again: the drive is initialised and mounted afresh.
  hp75_loop_config_t off = config;
  off.drive_on[0] = false;
  hp75_loop_configure(sim, &off);
  hp75_loop_configure(sim, &config);
  EXPECT_EQ(drive(m)->byte_pointer, 0);
  EXPECT_EQ(drive(m)->record, 0);
  sim_quit(sim);
}

TEST_F(Hp75LoopState, ThePrinterPrintsOnThePaperThroughTheProcessorChip) {
  sim_t* sim = open_hp75(true);
  hp75_machine_t* m = capricorn_machine(sim);
  paper_t paper{};
  ASSERT_TRUE(paper_alloc(&paper));
  chip_set_output(m->chip, paper_append_line_cb, &paper);
  hp75_loop_configure(sim, &config);
  send(m, HPIL_AAU);
  send(m, HPIL_LAD + 4);
  for (char c : std::string("HI\r\n")) send(m, (uint8_t)c);
  ASSERT_EQ(paper.row_count, 1);
  EXPECT_EQ(memcmp(paper.rows + 1, helios_glyphs['H'], 5), 0);
  EXPECT_EQ(memcmp(paper.rows + 8, helios_glyphs['I'], 5), 0);
  // Off the loop, nothing reaches it.
  hp75_loop_config_t off = config;
  off.printer_on = false;
  hp75_loop_configure(sim, &off);
  for (char c : std::string("NO\r")) send(m, (uint8_t)c);
  EXPECT_EQ(paper.row_count, 1);
  sim_quit(sim);
  paper_free(&paper);
}

}  // namespace
