// Files of the HP-IL tests: paths in the test's temporary folder, and whole
// files read and written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string hpil_test_path(const std::string& name);
std::vector<uint8_t> hpil_test_read(const std::string& path);
void hpil_test_write(const std::string& path, const std::vector<uint8_t>& bytes);
