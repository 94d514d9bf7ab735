// What the HP-75 windows show: the Modules window's ports, memory slot and
// Pod, the HP-IL Devices window's drives and DOSLINK, and the Load Program
// dialog's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/capricorn/hp75_machine.h"
#include "hpil/lif/hp75_files.h"
#include "instance/calc.h"
#include "instance/hp75_loop_settings.h"
#include "instance/hp75_windows_view.h"
#include "instance/testsupport/hp75_test_calc.h"

namespace {

// Fills the view structures the windows draw from and compares their texts and enabled flags, with
// no window open. The tests change machine fields, the ROM folder, device settings or file lists
// directly, then ask for the view again. A view is a snapshot: it shows a change only after the
// next call, so each change here is followed by a fresh one.
TEST(Hp75WindowsView, ModulesFromTheMachineAndTheRomFolder) {
  hp75_test_calc_t t("hp75_view");
  ASSERT_TRUE(t.m);
  hp75_modules_view_t v;
  ASSERT_TRUE(hp75_modules_view(t.calc, &v));
  for (const hp75_port_view_t& p : v.ports) {
    EXPECT_STREQ(p.label, "Empty");
    EXPECT_STREQ(p.load, "Load");
    EXPECT_TRUE(p.list_enabled);
    EXPECT_FALSE(p.remove_enabled);
  }
  EXPECT_EQ(v.catalog_count, 0);
  EXPECT_STREQ(v.memory_text, "Empty: 16 KB of memory, built in.");
  EXPECT_STREQ(v.memory_button, "Add");
  EXPECT_STREQ(v.pod_text, "Not attached. Its ROM (EXPPOD.BIN) is not in the ROM folder.");
  EXPECT_FALSE(v.pod_button_enabled);

  // A catalog module in the ROM folder is offered; the Pod's ROM enables
  // Attach.
  std::ofstream(t.dir / "MATH.BIN", std::ios::binary) << std::string(8192, '\0');
  // A file of 8192 zero bytes is enough here: the view offers the module and enables the Pod
  // button without the machine being rebuilt.
  std::ofstream(t.dir / "EXPPOD.BIN", std::ios::binary) << std::string(8192, '\0');
  ASSERT_TRUE(hp75_modules_view(t.calc, &v));
  ASSERT_EQ(v.catalog_count, 1);
  EXPECT_STREQ(hp75_module_catalog()[v.catalog[0]].title, "Math ROM");
  EXPECT_STREQ(v.pod_text, "Not attached. It takes port 3, which must be empty.");
  EXPECT_TRUE(v.pod_button_enabled);

  // Set straight in the machine, with no command run, to show that the view takes the Pod and
  // memory state from these fields.
  t.m->pod_kb = 64;
  t.m->ram_module = 1;
  ASSERT_TRUE(hp75_modules_view(t.calc, &v));
  EXPECT_STREQ(v.pod_text, "Attached, in port 3: its ROM and 64 KB of electronic disc (\":XMEM\").");
  EXPECT_STREQ(v.pod_button, "Take Away");
  EXPECT_FALSE(v.pod_size_enabled);
  EXPECT_EQ(v.pod_size_index, 1);
  // ports counts from 0, so ports[2] is port 3, which the attached Pod occupies; port 2 stays free
  // to load.
  EXPECT_FALSE(v.ports[2].list_enabled);
  EXPECT_FALSE(v.ports[2].load_enabled);
  EXPECT_TRUE(v.ports[1].load_enabled);
  EXPECT_STREQ(v.memory_button, "Remove");
  t.m->pod_kb = 0;

  EXPECT_FALSE(hp75_modules_view(nullptr, &v));
}

TEST(Hp75WindowsView, DevicesFromTheSettingsAndTheRefusals) {
  hp75_test_calc_t t("hp75_view_devices");
  ASSERT_TRUE(t.m);
  hpil_device_settings_t s = {};
  // HDRIVE1 is left out of the mask, so drives[0] is off and its buttons are disabled.
  s.devices = HPIL_DEVICE_DRIVE2 | HPIL_DEVICE_DOSLINK;
  snprintf(s.disc2, sizeof s.disc2, "%s", (t.dir / "75c.vcd").string().c_str());  // a file that is no image
  snprintf(s.dos_out, sizeof s.dos_out, "/x/out.dat");
  hpil_apply_settings(t.calc, &s);
  // Marks DOSLINK as refused by hand; the view keeps the chosen path and adds the reason behind
  // it.
  t.calc->hpil_refused = HPIL_DEVICE_DOSLINK;
  hpil_devices_view_t v;
  hpil_devices_view(t.calc, &v);
  EXPECT_STREQ(v.drives[0].path, "No medium");
  EXPECT_STREQ(v.drives[0].description, "");
  EXPECT_FALSE(v.drives[0].choose_enabled);  // off the loop
  EXPECT_FALSE(v.drives[0].eject_enabled);
  EXPECT_TRUE(v.drives[1].on);
  EXPECT_STREQ(v.drives[1].description, "Not a LIF disc image");
  EXPECT_TRUE(v.drives[1].eject_enabled);
  EXPECT_STREQ(v.dos_in, "None: the HP-75 reads nothing");
  EXPECT_STREQ(v.dos_out, "/x/out.dat (in use by another window: no DOSLINK here)");
  // A None button is enabled only where there is a file to drop: dos_in is empty, dos_out is set.
  EXPECT_FALSE(v.in_none_enabled);
  EXPECT_TRUE(v.out_none_enabled);
  EXPECT_TRUE(v.clear_enabled);

  // This replaces the mask, so the DOSLINK note disappears. For the drive, the refusal is shown in
  // place of the complaint about its image.
  t.calc->hpil_refused = HPIL_DEVICE_DRIVE2;
  hpil_devices_view(t.calc, &v);
  EXPECT_STREQ(v.drives[1].description, "In use by another window: this HP-75 has no HDRIVE2.");
  EXPECT_STREQ(v.dos_out, "/x/out.dat");
}

TEST(Hp75WindowsView, LoadDialogRows) {
  hp75_file_t files[2] = {};
  snprintf(files[0].name, sizeof files[0].name, "GOOD");
  files[0].letter = 'B';
  files[0].lif_type = 0xE088;
  files[0].size = 20;
  files[0].chosen = true;
  // Two decimal digits to a byte, in the order year, month, day, hour, minute, second. The row
  // shows 03/07/26 13:05 and drops the seconds.
  const uint8_t date[6] = {0x26, 0x03, 0x07, 0x13, 0x05, 0x09};
  memcpy(files[0].date, date, 6);
  snprintf(files[1].name, sizeof files[1].name, "PROG41");
  files[1].lif_type = 0xE080;
  snprintf(files[1].note, sizeof files[1].note, "not an HP-75 file");
  // count starts at 1, so only GOOD is in the list at first; PROG41 joins when count becomes 2.
  hp75_file_list_t list = {files, 1, 2, ""};
  EXPECT_FALSE(hp75_load_needs_dialog(&list));
  list.count = 2;
  EXPECT_TRUE(hp75_load_needs_dialog(&list));
  // A single file skips the dialog only if it can be loaded. This list holds just PROG41, so the
  // dialog is needed to show its note.
  hp75_file_list_t foreign = {files + 1, 1, 1, ""};
  EXPECT_TRUE(hp75_load_needs_dialog(&foreign));

  hp75_load_row_t row;
  hp75_load_row(&list, 0, &row);
  EXPECT_STREQ(row.name, "GOOD");
  EXPECT_STREQ(row.type, "BASIC");
  EXPECT_STREQ(row.bytes, "20");
  EXPECT_STREQ(row.date, "03/07/26 13:05");
  EXPECT_TRUE(row.checked);
  EXPECT_TRUE(row.checkable);
  hp75_load_row(&list, 1, &row);
  EXPECT_FALSE(row.checked);
  EXPECT_FALSE(row.checkable);
  EXPECT_STREQ(row.date, "");  // month and day 0
  EXPECT_STREQ(row.description, "not an HP-75 file");
  // With type 0 the row has a dash for the type and no byte count.
  files[1].lif_type = 0;
  hp75_load_row(&list, 1, &row);
  EXPECT_STREQ(row.type, "-");
  EXPECT_STREQ(row.bytes, "");
}

}  // namespace
