// The HP-75's loop device settings: the start-up defaults from the stored
// values, claims between two windows, the window's edits and their texts,
// and the clock option.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/capricorn/hp75_machine.h"
#include "hp75/hp75_options.h"
#include "hpil/lif/lif_image_file.h"
#include "instance/calc.h"
#include "instance/hp75_loop_settings.h"
#include "instance/testsupport/fake_settings_store.h"
#include "instance/testsupport/hp75_test_calc.h"

namespace {

// Follows an hpil_device_settings_t from the stored values, through the window's edits, to the
// machines whose loops it fills. The edits work on a plain struct and a status buffer without a
// calculator, so a refusal is checked by its text and by what the struct still holds. Claims on
// files go through hooks for the whole process; claims_scope_t puts fakes there that keep their
// counts in globals. Two calculators then act as two windows, told apart only by the global
// window, which must be set before a call that claims files.
TEST(Hp75LoopSettings, DefaultsFromTheFolderAndTheStoredValues) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  hpil_device_settings_t d;
  hpil_device_defaults_read("C:\\Users\\u\\HP-75", '\\', &d);
  EXPECT_EQ(d.devices, 7u);
  EXPECT_STREQ(d.disc1, "C:\\Users\\u\\HP-75\\HDRIVE1.DAT");
  EXPECT_STREQ(d.dos_in, "C:\\Users\\u\\HP-75\\EMU_IN.DAT");
  EXPECT_STREQ(d.dos_out, "C:\\Users\\u\\HP-75\\EMU_OUT.DAT");
  EXPECT_STREQ(d.disc2, "");
  // Without a folder no default path can be made: bits 1 and 4 drop out of 7 and leave 2, and the
  // paths from the read before are cleared.
  hpil_device_defaults_read(nullptr, '\\', &d);
  EXPECT_EQ(d.devices, 2u);
  EXPECT_STREQ(d.disc1, "");

  store.at("HP75", "HpilDevices") = "9";
  store.at("HP75", "HpilDisc2") = "D:\\two.dat";
  store.at("HP75", "HpilDisc2ReadOnly") = "1";
  store.at("HP75", "HpilDisc1ReadOnly") = "yes";  // only "1" is on
  hpil_device_defaults_read("C:\\HP-75", '\\', &d);
  EXPECT_EQ(d.devices, 9u);  // both drives, nothing else
  EXPECT_STREQ(d.disc1, "C:\\HP-75\\HDRIVE1.DAT");  // not stored: the default stays
  EXPECT_STREQ(d.disc2, "D:\\two.dat");
  EXPECT_EQ(d.disc2_read_only, 1);
  EXPECT_EQ(d.disc1_read_only, 0);

  // Writing stores the settings as they were understood: the "yes" becomes "0", and the DOSLINK
  // output path, so far only a default, is now a stored value.
  hpil_device_settings_write(&d);
  EXPECT_EQ(store.at("HP75", "HpilDevices"), "9");
  EXPECT_EQ(store.at("HP75", "HpilDisc1ReadOnly"), "0");
  EXPECT_EQ(store.at("HP75", "HpilDosOut"), d.dos_out);
}

// Claims as two windows see them: a window's claim of a path is counted,
// another window's claim of a path held is refused. `window` says whose
// claims are made now.
struct holder_t {
  // The window counts only while count is above 0. A released path keeps its entry, so the test
  // can check at its end that each count came back to 0.
  int window = 0, count = 0;
};
std::map<std::string, holder_t> held;
// Global because the claim functions are plain function pointers and can capture nothing.
int window = 0;

// The token handed out as a claim; it keeps the path so that the release can find the entry to
// count down.
struct fake_claim_t {
  std::string path;
};

const lif_claim_ops_t one_holder = {
    .claim = [](const char* path) -> void* {
      holder_t& h = held[path];
      // With window 1 holding a path, window 2 gets null, but window 1 may claim it again and the
      // count goes to 2. Its own claim thus never stands in its way when settings are applied
      // again.
      if (h.count && h.window != window) return nullptr;
      h.window = window;
      h.count++;
      return new fake_claim_t{path};
    },
    .release = [](void* claim) {
      fake_claim_t* c = (fake_claim_t*)claim;
      // A device without a claim may be released too.
      if (!c) return;
      held[c->path].count--;
      delete c;
    },
};

// Gives the untyped release the signature that calc_set_claim_release takes.
void release_claim(claim_t* claim) { one_holder.release(claim); }

// Puts in both hooks with an empty table and takes them out in the destructor, so a test that
// stops at a failed ASSERT does not leave the fakes to the next one.
struct claims_scope_t {
  claims_scope_t() {
    held.clear();
    lif_set_claim_ops(&one_holder);
    calc_set_claim_release(release_claim);
  }
  ~claims_scope_t() {
    lif_set_claim_ops(nullptr);
    calc_set_claim_release(nullptr);
  }
};

TEST(Hp75LoopSettings, ASecondWindowIsRefusedTheFilesTheFirstWrites) {
  claims_scope_t claims;
  hpil_device_settings_t s = {};
  s.devices = HPIL_DEVICE_BITS;
  snprintf(s.disc1, sizeof s.disc1, "/tmp/vl-one.dat");
  snprintf(s.disc2, sizeof s.disc2, "/tmp/vl-two.dat");
  // A read-only drive needs no claim of its own, so both windows can have this image.
  s.disc2_read_only = 1;
  snprintf(s.dos_out, sizeof s.dos_out, "/tmp/vl-out.dat");
  hpil_set_default_devices(&s);
  {
    // The inner block frees both calculators before the counts are checked. The scope object is
    // declared before them, so the hooks are still there when their claims are released.
    window = 1;
    hp75_test_calc_t first("hp75_first");
    ASSERT_TRUE(first.m);
    EXPECT_EQ(hpil_refused_devices(first.calc), 0u);
    window = 2;
    hp75_test_calc_t second("hp75_second");
    ASSERT_TRUE(second.m);
    // Just the two devices that write a file the first window holds. The printer has no file, and
    // drive 2 is read-only.
    EXPECT_EQ(hpil_refused_devices(second.calc), HPIL_DEVICE_DRIVE1 | HPIL_DEVICE_DOSLINK);
    EXPECT_FALSE(second.m->hpil_device_on[HP75_LOOP_HDRIVE1]);
    EXPECT_TRUE(second.m->hpil_device_on[HP75_LOOP_HDRIVE2]);  // read-only: shared
    EXPECT_FALSE(second.m->hpil_device_on[HP75_LOOP_DOSLINK]);
    EXPECT_STREQ(second.calc->hpil_settings.disc1, "/tmp/vl-one.dat");  // still named
    EXPECT_EQ(second.calc->printer_chip, second.m->chip);

    // The first lets go of drive 1: the second gets it at its next change.
    hpil_device_settings_t off = first.calc->hpil_settings;
    off.devices &= ~HPIL_DEVICE_DRIVE1;
    window = 1;
    hpil_apply_settings(first.calc, &off);
    EXPECT_EQ(hpil_refused_devices(first.calc), 0u);  // its own DOSLINK file stays held
    window = 2;
    // Applying the second window's own unchanged settings is enough to try again, because a
    // refused device keeps its path there.
    hpil_apply_settings(second.calc, &second.calc->hpil_settings);
    // The first window still holds the output file, so only drive 1 comes free.
    EXPECT_EQ(hpil_refused_devices(second.calc), HPIL_DEVICE_DOSLINK);
    EXPECT_TRUE(second.m->hpil_device_on[HP75_LOOP_HDRIVE1]);

    // Drive 1 is still off in this copy, so the first window now drops the printer as well.
    off.devices &= ~HPIL_DEVICE_PRINTER;
    window = 1;
    hpil_apply_settings(first.calc, &off);
    EXPECT_EQ(first.calc->printer_chip, nullptr);
  }
  // A claim that was not released would leave a count above 0, one released twice a count below.
  for (const auto& [path, h] : held) EXPECT_EQ(h.count, 0) << path;
  // Later tests must not open their calculators with these devices.
  hpil_set_default_devices(nullptr);
}

// One struct goes through the whole test, so each step depends on what the steps before it left in
// the drives and DOSLINK files.
TEST(Hp75LoopSettings, EditsGiveTheirTextsAndRefusals) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vl_hp75_edits";
  std::filesystem::create_directories(dir);
  std::string one = (dir / "ONE.DAT").string(), text = (dir / "notes.txt").string();
  std::ofstream(text) << "not a disc\n";
  hpil_device_settings_t s = {};
  char status[600];

  ASSERT_TRUE(hpil_edit_drive_new(&s, 1, 0, one.c_str(), status, sizeof status)) << status;
  // rfind from position 0 asks whether the text starts this way; the rest of the message is left
  // open.
  EXPECT_EQ(std::string(status).rfind("HDRIVE1 holds a new, empty ", 0), 0u) << status;
  // Drive 1 may write a new image over its own writable one ...
  EXPECT_TRUE(hpil_edit_drive_new(&s, 1, 0, one.c_str(), status, sizeof status)) << status;
  // ... drive 2 not, in any case of letters, nor over a protected one.
  std::string upper = one;
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  // The edit is an argument, so it has run and filled status before the body compares the text.
  auto check = [&](bool ok, const char* expected) {
    EXPECT_FALSE(ok);
    EXPECT_STREQ(status, expected);
  };
  if (upper != one) check(hpil_edit_drive_new(&s, 2, 0, upper.c_str(), status, sizeof status),
                          "That image is in a drive already: eject it first.");
  check(hpil_edit_drive_new(&s, 2, 0, one.c_str(), status, sizeof status), "That image is in a drive already: eject it first.");
  // Set directly to protect drive 1's own image, then cleared again so that the later steps start
  // from a writable one.
  s.disc1_read_only = 1;
  check(hpil_edit_drive_new(&s, 1, 0, one.c_str(), status, sizeof status), "That image is in a drive already: eject it first.");
  s.disc1_read_only = 0;

  // The limit includes the closing zero: a path of HPIL_DEVICE_PATH_MAX characters is refused, one
  // character less fits.
  std::string long_path(HPIL_DEVICE_PATH_MAX, 'a');
  check(hpil_edit_drive_image(&s, 2, long_path.c_str(), status, sizeof status), "The path of that file is too long.");
  check(hpil_edit_doslink_file(&s, 0, long_path.c_str(), status, sizeof status), "The path of that file is too long.");
  std::string fits(HPIL_DEVICE_PATH_MAX - 1, 'a');
  // No such file exists. For DOSLINK's input only the length is checked here, not whether the file
  // can be opened.
  EXPECT_TRUE(hpil_edit_doslink_file(&s, 0, fits.c_str(), status, sizeof status));
  EXPECT_STREQ(status, "DOSLINK reads this file from its start.");

  EXPECT_FALSE(hpil_edit_drive_image(&s, 2, text.c_str(), status, sizeof status));
  EXPECT_EQ(std::string(status).rfind("This is not a LIF disc image: ", 0), 0u) << status;
  EXPECT_STREQ(s.disc2, "");  // the drive keeps what it had
  // Drive 1 holds this same file, yet inserting it as an existing image is allowed; only making a
  // new image over it was refused.
  EXPECT_TRUE(hpil_edit_drive_image(&s, 2, one.c_str(), status, sizeof status));
  EXPECT_EQ(std::string(status).rfind("HDRIVE2 holds " + one + " (", 0), 0u) << status;

  // First the input file itself is refused as output, then the drives' image, spelled in capitals.
  check(hpil_edit_doslink_file(&s, 1, fits.c_str(), status, sizeof status),
        "DOSLINK cannot write a file it reads or a drive's image.");
  check(hpil_edit_doslink_file(&s, 1, upper.c_str(), status, sizeof status),
        "DOSLINK cannot write a file it reads or a drive's image.");
  EXPECT_TRUE(hpil_edit_doslink_file(&s, 1, text.c_str(), status, sizeof status));
  EXPECT_STREQ(status, "DOSLINK writes this file, from its start, when the HP-75 next sends.");

  // The rows run in order on the same struct. The first two make the same call, which switches
  // drive 1 on and then off again.
  struct text_row_t {
    // A plain function pointer; each lambda captures nothing and fixes the drive, bit or file its
    // row is about.
    bool (*edit)(hpil_device_settings_t*, char*, size_t);
    const char* status;
  } rows[] = {
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_loop_bit(x, HPIL_DEVICE_DRIVE1, t, n); },
       "HDRIVE1 is on the loop, first. ASSIGN IO names the devices again."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_loop_bit(x, HPIL_DEVICE_DRIVE1, t, n); },
       "HDRIVE1 is off the loop. ASSIGN IO names the devices again."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_loop_bit(x, HPIL_DEVICE_DRIVE2, t, n); },
       "HDRIVE2 is on the loop, after HDRIVE1. ASSIGN IO names the devices again."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_loop_bit(x, HPIL_DEVICE_PRINTER, t, n); },
       "The printer is on the loop. ASSIGN IO names the devices again."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_loop_bit(x, HPIL_DEVICE_DOSLINK, t, n); },
       "DOSLINK is on the loop. ASSIGN IO names the devices again."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_drive_protect(x, 2, true, t, n); },
       "HDRIVE2 is write protected: the HP-75 reads it, and cannot change it."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_drive_protect(x, 2, false, t, n); },
       "HDRIVE2 can be written."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_drive_eject(x, 2, t, n); },
       "HDRIVE2 has no medium."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_doslink_file(x, 0, nullptr, t, n); },
       "DOSLINK has no input file."},
      {[](hpil_device_settings_t* x, char* t, size_t n) { return hpil_edit_doslink_file(x, 1, "", t, n); },
       "DOSLINK has no output file."},
  };
  for (const text_row_t& r : rows) {
    EXPECT_TRUE(r.edit(&s, status, sizeof status));
    EXPECT_STREQ(status, r.status);
  }
  // The devices started at 0. Drive 1 was switched twice and is off; the other three were switched
  // once.
  EXPECT_EQ(s.devices, HPIL_DEVICE_DRIVE2 | HPIL_DEVICE_PRINTER | HPIL_DEVICE_DOSLINK);
  EXPECT_STREQ(s.disc2, "");
  // Null and an empty path both take a DOSLINK file away.
  EXPECT_STREQ(s.dos_in, "");
  EXPECT_STREQ(s.dos_out, "");
  std::filesystem::remove_all(dir);
}

// The loop bit is apart from the image: two switches restore the bit, and neither touches the path
// or the write protection.
TEST(Hp75LoopSettings, SwitchingADriveOffAndOnKeepsItsImage) {
  hpil_device_settings_t s = {};
  s.devices = HPIL_DEVICE_DRIVE1;
  snprintf(s.disc1, sizeof s.disc1, "/x/one.dat");
  s.disc1_read_only = 1;
  char status[200];
  hpil_edit_loop_bit(&s, HPIL_DEVICE_DRIVE1, status, sizeof status);
  hpil_edit_loop_bit(&s, HPIL_DEVICE_DRIVE1, status, sizeof status);
  EXPECT_EQ(s.devices, HPIL_DEVICE_DRIVE1);
  EXPECT_STREQ(s.disc1, "/x/one.dat");
  EXPECT_EQ(s.disc1_read_only, 1);
}

TEST(Hp75LoopSettings, ClockOptionTogglesAndIsStored) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  // A known start, since the option belongs to the process. The toggle returns the new state and
  // stores it as "0" or "1".
  hp75_set_host_clock(true);
  EXPECT_FALSE(hp75_toggle_host_clock());
  EXPECT_FALSE(hp75_host_clock_enabled());
  EXPECT_EQ(store.at("HP75", "HostClock"), "0");
  EXPECT_TRUE(hp75_toggle_host_clock());
  EXPECT_EQ(store.at("HP75", "HostClock"), "1");
}

}  // namespace
