// The printed-line record lives with the chips that make it.
#pragma once
#include "core/printer/printed_line.h"
