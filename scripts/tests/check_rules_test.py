#!/usr/bin/env python3
"""scripts/check_rules.py on small trees: each planted fault is found at its
file and line under its rule, and the code beside it that keeps the rules
passes."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_rules.py")

# Code that keeps every rule: the words only in comments and strings, the
# allowed places, and the code the rules leave aside.
CLEAN = {
    "cmake/layers.txt": "# name : folders : below\ncore : core : -\nrender : render : core\n"
                        "peripherals : peripherals : render\nskins : skins : core\nprograms : programs : core\n"
                        "hpil : hpil : core\ndebugger : debugger : core\ninstance : instance : peripherals\n"
                        "native : native : instance\n",
    "core/util/words.cpp": '// throw, try and catch are words here; so is printf(stderr)\n'
                           'const char* again = "Stop and try again (printf, std::cerr, stderr).";\n'
                           "char quote = '\"';\n"
                           "/* case ARCH_NUT: sim->arch == ARCH_NUT */\n",
    "core/calcdef/named.cpp": "bool named(const calcdef_t* c) { return c->arch != ARCH_UNKNOWN; }\n",
    "core/nut/nut_facts.cpp": "bool is_nut(sim_t* sim) { return sim->arch == ARCH_NUT; }\n",
    "core/lp_board/board.cpp": "int f(int a) { switch (a) { case ARCH_NUT: return 1; } return 0; }\n",
    "core/sim/processor_lookup.cpp": "switch (arch) { case ARCH_CLASSIC: return classic_processor_ops(); }\n",
    "core/util/diagnostics.cpp": "void send(const char* t) { fputs(t, stderr); }\n",
    "peripherals/modules/mod_file.cpp": 'void bad() { fprintf(stderr, "Bad mod header field\\n"); }\n',
    "render/face/face_path.cpp": "bool grow() {\n  try {\n    v.resize(9);\n  } catch (const std::bad_alloc&) {\n"
                                 "    return false;\n  }\n  return true;\n}\n",
    "core/calcdef/calcdef_error.cpp": "static char calcdef_error_text[512];\n",
    "instance/tests/some_test.cpp": 'TEST(A, B) { printf("%d", sim->arch == ARCH_NUT); }\n',
    "native/tools/probe/probe.cpp": 'int main() { std::cout << "ok"; }\n',
    "debugger/raw.cpp": 'const char* r = R"(throw; printf("x"); case ARCH_NUT:)";\n',
    "core/util/names.cpp": "static char text[80];\nvoid f() { std::string message = g(); }\n"
                           'void g(char* out) { std::snprintf(out, 8, "%d", 1); my::printf(out); }\n',
    "skins/record.cpp": "struct result_t {\n  char message[256];\n};\n",
}

# One planted fault per row: file, code, the line it is on, the rule.
PLANTED = [
    ("core/util/thrower.cpp", "int f() {\n  throw 1;\n}\n", 2, "exception"),
    ("instance/tests/throw_test.cpp", "TEST(A, B) { try { g(); } catch (...) {} }\n", 1, "exception"),
    ("render/face/face_path.cpp", CLEAN["render/face/face_path.cpp"] + "void h() { try { g(); } catch (...) {} }\n",
     9, "exception"),
    ("render/face/face_raster.cpp", "void h() {\n  if (bad) throw std::bad_alloc();\n}\n", 2, "exception"),
    ("debugger/report.cpp", "void r(sim_t* sim) {\n  switch (sim->arch) {\n    case ARCH_NUT: break;\n  }\n}\n",
     3, "family-branch"),
    ("instance/keys.cpp", "\nbool k(sim_t* s) { return s->arch == ARCH_NUT; }\n", 2, "family-branch"),
    ("instance/keys2.cpp", "bool k(sim_t* s) { return ARCH_CRICKET != s->arch; }\n", 1, "family-branch"),
    ("core/calcdef/names.cpp", "bool same(flag_t* f, int arch) {\n  return f->arch == arch;\n}\n", 2,
     "family-branch"),
    ("core/sim/sim_other.cpp", "int f(int a) { switch (a) { case ARCH_NUT: return 1; } return 0; }\n", 1,
     "family-branch"),
    ("peripherals/printer/printer.cpp", 'void p() {\n  fprintf(stderr, "jam\\n");\n}\n', 2, "direct-output"),
    ("skins/kml_report.cpp", 'void r() { std::cerr << "bad"; }\n', 1, "direct-output"),
    ("programs/listing.cpp", 'void l() {\n\n  printf("%d\\n", 3);\n}\n', 3, "direct-output"),
    ("hpil/loop.cpp", 'void l() { puts("frame"); }\n', 1, "direct-output"),
    ("hpil/frame.cpp", 'void l() { std::printf("%d", 1); }\n', 1, "direct-output"),
    ("render/trace.cpp", 'void t(const char* s) {\n  std::fputs(s,\n             stdout);\n}\n', 3, "direct-output"),
    ("instance/calc_other.cpp", "static char last_error[640];\n", 1, "process-text"),
    ("native/shell_text.cpp", "\nchar status_message[256];\n", 2, "process-text"),
    ("debugger/why.cpp", 'const char* w() {\n  static char reason[128];\n  return reason;\n}\n', 2, "process-text"),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


class CheckRulesTest(unittest.TestCase):
    def test_code_that_keeps_the_rules_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN)
            code, lines = run(root)
            self.assertEqual(lines, [])
            self.assertEqual(code, 0)

    def test_each_planted_fault_is_named_by_file_line_and_rule(self):
        for rel, text, line, rule in PLANTED:
            with self.subTest(file=rel, rule=rule), tempfile.TemporaryDirectory() as root:
                files = dict(CLEAN)
                files[rel] = text
                write_tree(root, files)
                code, lines = run(root)
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f"{rel}:{line}: {rule}: "), lines)


if __name__ == "__main__":
    unittest.main()
