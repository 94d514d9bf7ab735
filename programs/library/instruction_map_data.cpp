// The three verified instruction maps. The HP-67/HP-97 map pairs the two
// calculators' instruction tables by their mnemonics; the 97's printing
// instructions and flag 4 have no 67 instruction of the same effect. Of
// the HP-19C/HP-29C and HP-25 to HP-29C charts only the entries with issue
// notes are held: those maps are not complete and stay unused until their
// charts are filled in.
#include "programs/library/instruction_maps.h"

namespace {

const instruction_map_entry_t map_67_97[] = {
    {"31 23", "-11", nullptr},  // FIX
    {"32 23", "-12", nullptr},  // SCI
    {"35 23", "-13", nullptr},  // ENG
    {"31 84", "-14", "PRT X"},  // PRT X
    {"41", "-21", nullptr},  // ENT↑
    {"42", "-22", nullptr},  // CHS
    {"43", "-23", nullptr},  // EEX
    {"81", "-24", nullptr},  // ÷
    {"35 53", "-31", nullptr},  // R↓
    {"71", "-35", nullptr},  // ×
    {"35 52", "-41", nullptr},  // X⇄Y
    {"51", "-45", nullptr},  // −
    {"44", "-51", nullptr},  // CLX
    {"61", "-55", nullptr},  // +
    {"83", "-62", nullptr},  // .
    {"23 0", "-63 0", nullptr},  // DSP 0
    {"23 1", "-63 1", nullptr},  // DSP 1
    {"23 2", "-63 2", nullptr},  // DSP 2
    {"23 3", "-63 3", nullptr},  // DSP 3
    {"23 4", "-63 4", nullptr},  // DSP 4
    {"23 5", "-63 5", nullptr},  // DSP 5
    {"23 6", "-63 6", nullptr},  // DSP 6
    {"23 7", "-63 7", nullptr},  // DSP 7
    {"23 8", "-63 8", nullptr},  // DSP 8
    {"23 9", "-63 9", nullptr},  // DSP 9
    {"23 24", "-63 45", nullptr},  // DSP i
    {"0", "0", nullptr},  // 0
    {"1", "1", nullptr},  // 1
    {"2", "2", nullptr},  // 2
    {"3", "3", nullptr},  // 3
    {"4", "4", nullptr},  // 4
    {"5", "5", nullptr},  // 5
    {"6", "6", nullptr},  // 6
    {"7", "7", nullptr},  // 7
    {"8", "8", nullptr},  // 8
    {"9", "9", nullptr},  // 9
    {"35 84", "16 -11", "SPACE"},  // SPACE
    {"35 74", "16 -13", "PRT REG"},  // PRT REG
    {"32 84", "16 -14", "PRT STK"},  // PRT STK
    {"35 41", "16 -21", nullptr},  // DEG
    {"35 42", "16 -22", nullptr},  // RAD
    {"35 43", "16 -23", nullptr},  // GRAD
    {"35 73", "16 -24", nullptr},  // Pi
    {"35 54", "16 -31", nullptr},  // R↑
    {"32 61", "16 -32", nullptr},  // X≠Y?
    {"32 51", "16 -33", nullptr},  // X=Y?
    {"32 81", "16 -34", nullptr},  // X>Y?
    {"32 71", "16 -35", nullptr},  // X≤Y?
    {"35 24", "16 -41", nullptr},  // X⇄I
    {"31 61", "16 -42", nullptr},  // X≠0?
    {"31 51", "16 -43", nullptr},  // X=0?
    {"31 81", "16 -44", nullptr},  // X>0?
    {"31 71", "16 -45", nullptr},  // X<0?
    {"31 42", "16 -51", nullptr},  // P⇄S
    {"31 43", "16 -53", nullptr},  // CLRG
    {"35 83", "16 -55", nullptr},  // HMS+
    {"31 41", "16 -61", nullptr},  // WDTA
    {"32 41", "16 -62", nullptr},  // MRG
    {"35 82", "16 -63", nullptr},  // LSTX
    {"35 51 0", "16 21 0", nullptr},  // SF 0
    {"35 51 1", "16 21 1", nullptr},  // SF 1
    {"35 51 2", "16 21 2", nullptr},  // SF 2
    {"35 51 3", "16 21 3", nullptr},  // SF 3
    {"", "16 21 4", "SF 4"},  // SF 4
    {"35 61 0", "16 22 0", nullptr},  // CF 0
    {"35 61 1", "16 22 1", nullptr},  // CF 1
    {"35 61 2", "16 22 2", nullptr},  // CF 2
    {"35 61 3", "16 22 3", nullptr},  // CF 3
    {"", "16 22 4", "CF 4"},  // CF 4
    {"35 71 0", "16 23 0", nullptr},  // F0?
    {"35 71 1", "16 23 1", nullptr},  // F1?
    {"35 71 2", "16 23 2", nullptr},  // F2?
    {"35 71 3", "16 23 3", nullptr},  // F3?
    {"31 24", "16 24", nullptr},  // RND
    {"32 33", "16 25 45", nullptr},  // DSZi
    {"31 33", "16 25 46", nullptr},  // DSZI
    {"32 34", "16 26 45", nullptr},  // ISZi
    {"31 34", "16 26 46", nullptr},  // ISZI
    {"35 64", "16 31", nullptr},  // ABS
    {"31 53", "16 32", nullptr},  // LOG
    {"32 53", "16 33", nullptr},  // 10ˣ
    {"31 83", "16 34", nullptr},  // INT
    {"32 74", "16 35", nullptr},  // →HMS
    {"31 74", "16 36", nullptr},  // HMS→
    {"32 62", "16 41", nullptr},  // SIN⁻¹
    {"32 63", "16 42", nullptr},  // COS⁻¹
    {"32 64", "16 43", nullptr},  // TAN⁻¹
    {"32 83", "16 44", nullptr},  // FRC
    {"32 73", "16 45", nullptr},  // D→R
    {"31 73", "16 46", nullptr},  // R→D
    {"35 72", "16 51", nullptr},  // PSE
    {"35 81", "16 52", nullptr},  // N!
    {"31 21", "16 53", nullptr},  // x̄
    {"32 21", "16 54", nullptr},  // S
    {"32 82", "16 55", nullptr},  // %CH
    {"35 21", "16 56", nullptr},  // Σ−
    {"31 25 0", "21 0", nullptr},  // LBL 0
    {"31 25 1", "21 1", nullptr},  // LBL 1
    {"31 25 2", "21 2", nullptr},  // LBL 2
    {"31 25 3", "21 3", nullptr},  // LBL 3
    {"31 25 4", "21 4", nullptr},  // LBL 4
    {"31 25 5", "21 5", nullptr},  // LBL 5
    {"31 25 6", "21 6", nullptr},  // LBL 6
    {"31 25 7", "21 7", nullptr},  // LBL 7
    {"31 25 8", "21 8", nullptr},  // LBL 8
    {"31 25 9", "21 9", nullptr},  // LBL 9
    {"31 25 11", "21 11", nullptr},  // LBL A
    {"31 25 12", "21 12", nullptr},  // LBL B
    {"31 25 13", "21 13", nullptr},  // LBL C
    {"31 25 14", "21 14", nullptr},  // LBL D
    {"31 25 15", "21 15", nullptr},  // LBL E
    {"32 25 11", "21 16 11", nullptr},  // LBL a
    {"32 25 12", "21 16 12", nullptr},  // LBL b
    {"32 25 13", "21 16 13", nullptr},  // LBL c
    {"32 25 14", "21 16 14", nullptr},  // LBL d
    {"32 25 15", "21 16 15", nullptr},  // LBL e
    {"22 0", "22 0", nullptr},  // GTO 0
    {"22 1", "22 1", nullptr},  // GTO 1
    {"22 2", "22 2", nullptr},  // GTO 2
    {"22 3", "22 3", nullptr},  // GTO 3
    {"22 4", "22 4", nullptr},  // GTO 4
    {"22 5", "22 5", nullptr},  // GTO 5
    {"22 6", "22 6", nullptr},  // GTO 6
    {"22 7", "22 7", nullptr},  // GTO 7
    {"22 8", "22 8", nullptr},  // GTO 8
    {"22 9", "22 9", nullptr},  // GTO 9
    {"22 11", "22 11", nullptr},  // GTO A
    {"22 12", "22 12", nullptr},  // GTO B
    {"22 13", "22 13", nullptr},  // GTO C
    {"22 14", "22 14", nullptr},  // GTO D
    {"22 15", "22 15", nullptr},  // GTO E
    {"22 31 11", "22 16 11", nullptr},  // GTO a
    {"22 31 12", "22 16 12", nullptr},  // GTO b
    {"22 31 13", "22 16 13", nullptr},  // GTO c
    {"22 31 14", "22 16 14", nullptr},  // GTO d
    {"22 31 15", "22 16 15", nullptr},  // GTO e
    {"22 24", "22 45", nullptr},  // GTO i
    {"31 22 0", "23 0", nullptr},  // GSB 0
    {"31 22 1", "23 1", nullptr},  // GSB 1
    {"31 22 2", "23 2", nullptr},  // GSB 2
    {"31 22 3", "23 3", nullptr},  // GSB 3
    {"31 22 4", "23 4", nullptr},  // GSB 4
    {"31 22 5", "23 5", nullptr},  // GSB 5
    {"31 22 6", "23 6", nullptr},  // GSB 6
    {"31 22 7", "23 7", nullptr},  // GSB 7
    {"31 22 8", "23 8", nullptr},  // GSB 8
    {"31 22 9", "23 9", nullptr},  // GSB 9
    {"31 22 11", "23 11", nullptr},  // GSB A
    {"31 22 12", "23 12", nullptr},  // GSB B
    {"31 22 13", "23 13", nullptr},  // GSB C
    {"31 22 14", "23 14", nullptr},  // GSB D
    {"31 22 15", "23 15", nullptr},  // GSB E
    {"32 22 11", "23 16 11", nullptr},  // GSB a
    {"32 22 12", "23 16 12", nullptr},  // GSB b
    {"32 22 13", "23 16 13", nullptr},  // GSB c
    {"32 22 14", "23 16 14", nullptr},  // GSB d
    {"32 22 15", "23 16 15", nullptr},  // GSB e
    {"31 22 24", "23 45", nullptr},  // GSB i
    {"35 22", "24", nullptr},  // RTN
    {"35 63", "31", nullptr},  // Yˣ
    {"31 52", "32", nullptr},  // LN
    {"32 52", "33", nullptr},  // eˣ
    {"32 72", "34", nullptr},  // →P
    {"33 81 0", "35 -24 0", nullptr},  // STO ÷ 0
    {"33 81 1", "35 -24 1", nullptr},  // STO ÷ 1
    {"33 81 2", "35 -24 2", nullptr},  // STO ÷ 2
    {"33 81 3", "35 -24 3", nullptr},  // STO ÷ 3
    {"33 81 4", "35 -24 4", nullptr},  // STO ÷ 4
    {"33 81 5", "35 -24 5", nullptr},  // STO ÷ 5
    {"33 81 6", "35 -24 6", nullptr},  // STO ÷ 6
    {"33 81 7", "35 -24 7", nullptr},  // STO ÷ 7
    {"33 81 8", "35 -24 8", nullptr},  // STO ÷ 8
    {"33 81 9", "35 -24 9", nullptr},  // STO ÷ 9
    {"33 81 24", "35 -24 45", nullptr},  // STO ÷ i
    {"33 71 0", "35 -35 0", nullptr},  // STO × 0
    {"33 71 1", "35 -35 1", nullptr},  // STO × 1
    {"33 71 2", "35 -35 2", nullptr},  // STO × 2
    {"33 71 3", "35 -35 3", nullptr},  // STO × 3
    {"33 71 4", "35 -35 4", nullptr},  // STO × 4
    {"33 71 5", "35 -35 5", nullptr},  // STO × 5
    {"33 71 6", "35 -35 6", nullptr},  // STO × 6
    {"33 71 7", "35 -35 7", nullptr},  // STO × 7
    {"33 71 8", "35 -35 8", nullptr},  // STO × 8
    {"33 71 9", "35 -35 9", nullptr},  // STO × 9
    {"33 71 24", "35 -35 45", nullptr},  // STO × i
    {"33 51 0", "35 -45 0", nullptr},  // STO − 0
    {"33 51 1", "35 -45 1", nullptr},  // STO − 1
    {"33 51 2", "35 -45 2", nullptr},  // STO − 2
    {"33 51 3", "35 -45 3", nullptr},  // STO − 3
    {"33 51 4", "35 -45 4", nullptr},  // STO − 4
    {"33 51 5", "35 -45 5", nullptr},  // STO − 5
    {"33 51 6", "35 -45 6", nullptr},  // STO − 6
    {"33 51 7", "35 -45 7", nullptr},  // STO − 7
    {"33 51 8", "35 -45 8", nullptr},  // STO − 8
    {"33 51 9", "35 -45 9", nullptr},  // STO − 9
    {"33 51 24", "35 -45 45", nullptr},  // STO − i
    {"33 61 0", "35 -55 0", nullptr},  // STO + 0
    {"33 61 1", "35 -55 1", nullptr},  // STO + 1
    {"33 61 2", "35 -55 2", nullptr},  // STO + 2
    {"33 61 3", "35 -55 3", nullptr},  // STO + 3
    {"33 61 4", "35 -55 4", nullptr},  // STO + 4
    {"33 61 5", "35 -55 5", nullptr},  // STO + 5
    {"33 61 6", "35 -55 6", nullptr},  // STO + 6
    {"33 61 7", "35 -55 7", nullptr},  // STO + 7
    {"33 61 8", "35 -55 8", nullptr},  // STO + 8
    {"33 61 9", "35 -55 9", nullptr},  // STO + 9
    {"33 61 24", "35 -55 45", nullptr},  // STO + i
    {"33 0", "35 0", nullptr},  // STO 0
    {"33 1", "35 1", nullptr},  // STO 1
    {"33 2", "35 2", nullptr},  // STO 2
    {"33 3", "35 3", nullptr},  // STO 3
    {"33 4", "35 4", nullptr},  // STO 4
    {"33 5", "35 5", nullptr},  // STO 5
    {"33 6", "35 6", nullptr},  // STO 6
    {"33 7", "35 7", nullptr},  // STO 7
    {"33 8", "35 8", nullptr},  // STO 8
    {"33 9", "35 9", nullptr},  // STO 9
    {"33 11", "35 11", nullptr},  // STO A
    {"33 12", "35 12", nullptr},  // STO B
    {"33 13", "35 13", nullptr},  // STO C
    {"33 14", "35 14", nullptr},  // STO D
    {"33 15", "35 15", nullptr},  // STO E
    {"33 24", "35 45", nullptr},  // STO i
    {"35 33", "35 46", nullptr},  // STO I
    {"34 0", "36 0", nullptr},  // RCL 0
    {"34 1", "36 1", nullptr},  // RCL 1
    {"34 2", "36 2", nullptr},  // RCL 2
    {"34 3", "36 3", nullptr},  // RCL 3
    {"34 4", "36 4", nullptr},  // RCL 4
    {"34 5", "36 5", nullptr},  // RCL 5
    {"34 6", "36 6", nullptr},  // RCL 6
    {"34 7", "36 7", nullptr},  // RCL 7
    {"34 8", "36 8", nullptr},  // RCL 8
    {"34 9", "36 9", nullptr},  // RCL 9
    {"34 11", "36 11", nullptr},  // RCL A
    {"34 12", "36 12", nullptr},  // RCL B
    {"34 13", "36 13", nullptr},  // RCL C
    {"34 14", "36 14", nullptr},  // RCL D
    {"34 15", "36 15", nullptr},  // RCL E
    {"34 24", "36 45", nullptr},  // RCL i
    {"35 34", "36 46", nullptr},  // RCL I
    {"34 21", "36 56", nullptr},  // RCLΣ
    {"31 62", "41", nullptr},  // SIN
    {"31 63", "42", nullptr},  // COS
    {"31 64", "43", nullptr},  // TAN
    {"31 72", "44", nullptr},  // →R
    {"84", "51", nullptr},  // R/S
    {"35 62", "52", nullptr},  // 1/X
    {"32 54", "53", nullptr},  // X²
    {"31 54", "54", nullptr},  // √X
    {"31 82", "55", nullptr},  // %
    {"21", "56", nullptr},  // Σ+
};

const instruction_map_entry_t map_19c_29c[] = {
    {"65", "", "PRT X"},     // PRx
    {"16 65", "", "PRT STK"},
    {"25 65", "", "SPACE"},  // SPC
    {"16 45", "", "PRT Σ"},
    {"16 55", "", "PRT REG"},
};

const instruction_map_entry_t map_25_29c[] = {
    {"14 51", "14 51", "x≥y? (HP-29C skips on equality)"},
    {"14 64", "14 64", "yˣ (precision differs in a worked HP-25 example)"},
};

#define MAP_ENTRIES(table) .entries = table, .count = (int32_t)(sizeof table / sizeof table[0])

const instruction_map_t maps[INSTRUCTION_MAP_COUNT] = {
    {.first_model = "67", .second_model = "97", .both_ways = true, .fills_exit = false, .chart_size = 252, MAP_ENTRIES(map_67_97)},
    {.first_model = "19c", .second_model = "29c", .both_ways = true, .fills_exit = false, .chart_size = 213,
     MAP_ENTRIES(map_19c_29c)},
    {.first_model = "25", .second_model = "29c", .both_ways = false, .fills_exit = true, .chart_size = 135,
     MAP_ENTRIES(map_25_29c)},
};

}  // namespace

const instruction_map_t* instruction_map(int n) { return n >= 0 && n < INSTRUCTION_MAP_COUNT ? &maps[n] : nullptr; }
