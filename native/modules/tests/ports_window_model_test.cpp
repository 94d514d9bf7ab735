// The Ports window's buttons on an HP-41 test machine: questions asked or
// not, refusals shown twice, ROM images converted through "From file...",
// and the choices a port's list offers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/modules/plugged_module.h"
#include "instance/calc.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "native/modules/ports_window_model.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/module_load.h"

namespace {

// Records what the window would show and answers the questions.
struct fake_window_t {
  std::vector<std::string> questions, errors, statuses;
  std::vector<int> answers;  // the next answers, Yes when none are left
  std::string chosen;        // the file dialog's choice, empty: cancelled
  std::string folder;        // the converted ROMs' folder, empty: none
  std::vector<int> remembered, browsers;
  int changes = 0;
};

// The data pointer given to ports_window_init is the fixture's ui, so each callback gets its state
// back through this cast.
fake_window_t* fake(void* data) { return (fake_window_t*)data; }

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// the table.
const ports_window_ops_t fake_ops = {
    .ask =
        [](void* d, const char* text, const char*, bool) {
          fake(d)->questions.push_back(text);
          // The cast gives both returns the type int; a lambda with a deduced return type may not
          // mix an enum and an int.
          if (fake(d)->answers.empty()) return (int)PORTS_ANSWER_YES;
          const int a = fake(d)->answers.front();
          fake(d)->answers.erase(fake(d)->answers.begin());
          return a;
        },
    .error = [](void* d, const char* text, const char*) { fake(d)->errors.push_back(text); },
    .status = [](void* d, const char* text) { fake(d)->statuses.push_back(text); },
    .choose_file =
        [](void* d, char* path, size_t cap) {
          snprintf(path, cap, "%s", fake(d)->chosen.c_str());
          return !fake(d)->chosen.empty();
        },
    .converted_folder =
        [](void* d, char* path, size_t cap) {
          snprintf(path, cap, "%s", fake(d)->folder.c_str());
          return !fake(d)->folder.empty();
        },
    .open_browser = [](void* d, int port) { fake(d)->browsers.push_back(port); },
    .remember = [](void* d, int row) { fake(d)->remembered.push_back(row); },
    .changed = [](void* d) { fake(d)->changes++; },
};

class PortsWindow : public Hp41PortTest {
 protected:
  void SetUp() override {
    // The base goes first because the lines below use its dir and calc.
    Hp41PortTest::SetUp();
    std::filesystem::create_directories(dir.path + "/root/modules");
    ports_window_init(&window, calc, &fake_ops, &ui, (dir.path + "/root").c_str());
    root = dir.path + "/root";
    // ports_window_init keeps the pointer it is given, and the temporary string passed above ends
    // with that statement. The window is therefore pointed at root, a member that lives as long as
    // the fixture.
    window.catalog_root = root.c_str();
  }
  // A module file under the catalog's file name of the row.
  void catalog_file(int row, const mod_build_t& build) {
    // Tests that skip this step have no file for a row, so ports_fill_choices drops that row from
    // the list.
    dir.write(std::string("root/modules/") + catalog_keys[row].file, mod_build_bytes(build));
  }
  const char* name_at(int port) { return module_name(module_at_port(calc->sim, port)); }

  fake_window_t ui;
  ports_window_t window;
  std::string root;
};

int printer_row() { return catalog_key_by_file("82143a.mod", 10); }

// The title is what name_at returns once the module is plugged; the status line shows the display
// name, "HP 82143A Printer", instead.
mod_build_t printer() {
  mod_build_t b = hp41_rom_module("82143A", 1);
  b.title = "PRINTER";
  return b;
}

TEST_F(PortsWindow, EmptyPortPlugsWithoutAQuestionAndReplaceAlwaysAsks) {
  catalog_file(printer_row(), printer());
  // Port 1 is empty and the preview reports no loss, so the module goes in without a question.
  ports_load_clicked(&window, 1, true, printer_row());
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_STREQ(name_at(1), "PRINTER");
  ASSERT_EQ(ui.statuses.size(), 1u);
  EXPECT_EQ(ui.statuses[0], "HP 82143A Printer is in port 1.") << ui.statuses[0];
  EXPECT_EQ(ui.changes, 1);
  EXPECT_EQ(ui.remembered, std::vector<int>{printer_row()});

  ui.chosen = file(hp41_rom_module("OTHER"));
  // Covers one question only. The second attempt below finds the list empty and gets the default
  // Yes.
  ui.answers = {PORTS_ANSWER_NO};
  ports_load_clicked(&window, 1, true, PORTS_ITEM_FROM_FILE);
  ASSERT_EQ(ui.questions.size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the beginning of the
  // question and leaves its end open.
  EXPECT_EQ(ui.questions[0].rfind("Replace the module in port 1 with OTHER ROM?\n\nNothing in memory is lost.\n\nThe "
                                  "calculator is turned off for the change and on again, as on a real HP-41.",
                                  0),
            0u)
      << ui.questions[0];
  EXPECT_STREQ(name_at(1), "PRINTER");
  ports_load_clicked(&window, 1, true, PORTS_ITEM_FROM_FILE);
  EXPECT_EQ(ui.questions.size(), 2u);
  EXPECT_STREQ(name_at(1), "OTHER ROM");
  // Two plugs went through; the replacement answered with No must not refresh the views.
  EXPECT_EQ(ui.changes, 2);
}

TEST_F(PortsWindow, AnEmptyPortAsksWhenMemoryIsLostAndRefusalsShowTwice) {
  // With has_item false the item is not read, so the 0 does not stand for catalog row 0.
  ports_load_clicked(&window, 2, false, 0);
  EXPECT_EQ(ui.statuses.back(), "Choose a module for port 2 first.");
  load(hp41_memory_module("82106A", 1, 0), 1);
  load(hp41_memory_module("82106A", 1, 0), 2);
  hp41_port_set_curtain(calc, 200);
  ports_remove_clicked(&window, 1);  // port 1 before port 2
  ASSERT_EQ(ui.errors.size(), 1u);
  // A refusal must give the message box and the status line the same text.
  EXPECT_EQ(ui.statuses.back(), ui.errors[0]);
  // The preview refuses before confirmed is reached, so nothing is asked.
  EXPECT_TRUE(ui.questions.empty());
  ports_remove_clicked(&window, 2);
  ASSERT_EQ(ui.questions.size(), 1u);
  // With the curtain at 200, R120 to R183 are the addresses 320 to 383, the 64 registers of the
  // memory module in port 2.
  EXPECT_EQ(ui.questions[0].rfind("Remove the module in port 2?\n\nData registers R120 to R183,", 0), 0u)
      << ui.questions[0];
  EXPECT_EQ(ui.statuses.back(), "Port 2 is empty.");
  EXPECT_EQ(module_at_port(calc->sim, 2), nullptr);
}

TEST_F(PortsWindow, MoveAsksAboutTheSwapAndOwnModuleIsPluggedAgain) {
  load(hp41_rom_module("AAA"), 1);
  load(hp41_rom_module("BBB"), 2);
  // Target 0 means that no port was chosen: the click does nothing and asks nothing.
  ports_move_clicked(&window, 1, 0);
  EXPECT_TRUE(ui.questions.empty());
  ports_move_clicked(&window, 1, 2);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].rfind("Move the module in port 1 to port 2 (the two modules swap ports)?\n\n", 0), 0u);
  EXPECT_EQ(ui.statuses.back(), "Moved from port 1 to port 2.");
  EXPECT_STREQ(name_at(1), "BBB ROM");

  ports_choice_t choices[PORTS_CHOICES_LIMIT];
  const int n = ports_fill_choices(&window, 1, "", choices, PORTS_CHOICES_LIMIT);
  ASSERT_GE(n, 3);
  EXPECT_EQ(choices[0].item, PORTS_ITEM_BROWSE);
  EXPECT_EQ(choices[n - 1].item, PORTS_ITEM_FROM_FILE);
  // Without module files under the root, the port's own module is the last candidate before "From
  // file...".
  EXPECT_EQ(choices[n - 2].item, PORTS_ITEM_OWN_MODULE);
  EXPECT_STREQ(choices[n - 2].text, "BBB ROM");
  const sim_t* before = calc->sim;
  ports_load_clicked(&window, 1, true, PORTS_ITEM_OWN_MODULE);
  // BBB would be in port 1 even if nothing had happened, so the name alone proves little; the new
  // sim shows that the module was really plugged again.
  EXPECT_NE(calc->sim, before);
  EXPECT_STREQ(name_at(1), "BBB ROM");
}

TEST_F(PortsWindow, HpModuleInThePortIsNotOfferedAgain) {
  catalog_file(printer_row(), printer());
  ports_choice_t choices[PORTS_CHOICES_LIMIT];
  // Fills the list anew for each call, so it reflects the modules and the picked rows of that
  // moment.
  auto offered = [&](int port) {
    const int n = ports_fill_choices(&window, port, "", choices, PORTS_CHOICES_LIMIT);
    for (int i = 0; i < n; i++)
      if (choices[i].item == printer_row()) return true;
    return false;
  };
  EXPECT_TRUE(offered(1));
  ports_load_clicked(&window, 1, true, printer_row());
  // The port holds this very module, and HP rows are not offered a second time there.
  EXPECT_FALSE(offered(1));
  EXPECT_FALSE(offered(2));  // plugged once only
  // picked is indexed from 0, so [2] belongs to port 3. The plug rules refuse a second printer, as
  // port 2 just showed, but a picked row skips that test.
  window.picked[2] = printer_row();  // picked in the browser: offered anyway
  EXPECT_TRUE(offered(3));
}

TEST_F(PortsWindow, RomImageFromFileIsConvertedAndCancelLeavesEverything) {
  ui.chosen = dir.write("two.rom", rom_build_image({12, -1}));
  ports_load_clicked(&window, 1, true, PORTS_ITEM_FROM_FILE);
  // This case shows the message box only: convert_rom calls error directly here instead of going
  // through refuse.
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0], "There is no folder for converted ROM images. Nothing changed.");

  ui.folder = dir.path + "/converted";
  std::filesystem::create_directories(ui.folder);
  // Goes to the question about how to read the image, which comes before any question about the
  // port.
  ui.answers = {PORTS_ANSWER_CANCEL};
  const sim_t* before = calc->sim;
  ports_load_clicked(&window, 1, true, PORTS_ITEM_FROM_FILE);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_NE(ui.questions[0].find("\n\nYes: "), std::string::npos);
  EXPECT_NE(ui.questions[0].find(".\nCancel: do not load it."), std::string::npos);
  // The same sim pointer shows that cancelling did not even start a change of the modules.
  EXPECT_EQ(calc->sim, before);
  EXPECT_EQ(module_at_port(calc->sim, 1), nullptr);
  // The first import pass only asks; no converted file may be written before an answer is given.
  EXPECT_TRUE(std::filesystem::is_empty(ui.folder));

  ports_load_clicked(&window, 1, true, PORTS_ITEM_FROM_FILE);  // Yes to both questions
  EXPECT_NE(module_at_port(calc->sim, 1), nullptr);
  EXPECT_FALSE(std::filesystem::is_empty(ui.folder));
  // Counted over the whole test: the attempts without a folder and with Cancel ended before
  // changed.
  EXPECT_EQ(ui.changes, 1);
}

TEST_F(PortsWindow, CardReaderHelpFollowsThe82104A) {
  EXPECT_FALSE(ports_card_reader_plugged(calc));
  EXPECT_STREQ(ports_card_reader_help(false), PORTS_HELP_UNPLUGGED);
  load(hp41_memory_module("82104A", 0, 0), 4);
  EXPECT_TRUE(ports_card_reader_plugged(calc));
  char text[96];
  // The card reader is next door in port 4, so this also checks that the text belongs to the port
  // asked for.
  ports_port_text(calc, 3, text, sizeof text);
  EXPECT_STREQ(text, "Empty");
}

}  // namespace
