// Definitions of the card-reading calculators for tests (an HP-67 with its
// CRC reader, an HP-65), and reading a test's output file.
#pragma once
#include <string>

std::string hp67_card_definition();
std::string hp65_card_definition();
// The file's bytes, empty when it does not read.
std::string test_file_text(const std::string& path);
