// The PIC16F1 core: each instruction from literal words, the memory map,
// the stack, interrupts, sleep, the run loop and the peripherals' timing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/lp_board/pic16f1.h"

namespace {

// Holds one core together with a record of what it did to the outside. The callbacks get the
// address of this object as their user pointer, so a fixture has to stay where it was built. The
// tests make one as a local for each program or case, so that no register, cycle count or record
// carries over.
struct pic_fixture_t {
  std::unique_ptr<pic16f1_t> pic = std::make_unique<pic16f1_t>();
  std::vector<uint8_t> spi_sent;
  int port_writes = 0;

  explicit pic_fixture_t(std::initializer_list<uint16_t> words = {}) {
    pic16f1_io_t io{};
    io.user = this;
    io.port_write = [](void* user, pic16f1_t*) { static_cast<pic_fixture_t*>(user)->port_writes++; };
    // The reply is the complement of the byte sent, so a received byte can't be mistaken for the
    // sent one: 0x3C goes out and 0xC3 comes back, which is what the SPI test reads from SSP1BUF.
    io.spi_exchange = [](void* user, uint8_t out) {
      static_cast<pic_fixture_t*>(user)->spi_sent.push_back(out);
      return static_cast<uint8_t>(out ^ 0xFF);
    };
    // The result carries the channel number: channel 31 gives 0x21F, so a wrong channel shows in
    // ADRESL and a wrong alignment in both result bytes.
    io.convert = [](void*, int channel) { return static_cast<uint16_t>(0x200 + channel); };
    pic16f1_build(pic.get(), &io);
    load(words);
  }
  // Puts the words one after another from the given address and leaves all others as they are, so
  // a test can add a handler at address 4 after the constructor has filled address 0. The caller
  // keeps the address plus the count within program memory.
  void load(std::initializer_list<uint16_t> words, uint32_t at = 0) {
    for (uint16_t w : words) pic->program[at++] = w;
  }
  // Direct access to the stored byte, past the register rules: an assignment here sets up a state
  // that an instruction could not write, and a read shows what is stored, without bits that are
  // worked out at read time. Tests of those rules go through pic16f1_write and pic16f1_read
  // instead.
  uint8_t& mem(uint32_t a) { return pic->mem[a]; }
  int64_t step() { return pic16f1_step(pic.get(), 1); }
};

// One instruction at address 0 with W, the file register 0x20, STATUS and
// FSR0 set up; the word at address 1 matters to skips.
struct instruction_case_t {
  const char* name;
  uint16_t word;
  uint16_t next;
  uint8_t w, f, status;
  uint16_t fsr0;
  uint8_t w_out, f_out, flags_out;  // flags: STATUS bits 2..0 (Z DC C)
  uint32_t pc_out;
  int64_t cycles;
};

// Two words to be skipped, one that takes one cycle and one that takes two. A skip costs as much
// as the word it passes over: DECFSZ over MOVLW takes 1 cycle and over GOTO 2, with pc 2 in both
// cases.
const uint16_t MOVLW_1 = 0x3001;
const uint16_t GOTO_9 = 0x2809;

// In the byte operations, bit 7 of the word picks the target: 0x02A0 stores the difference in
// 0x20, 0x0220 in W. Subtraction sets C when there is no borrow: 0x22 - 0x01 gives 0x21 with flags
// 3, 0x22 - 0x23 gives 0xFF with flags 0, and equal values give Z, DC and C, 7. SUBWFB takes one
// more off when C is clear: 5 - 1 - 1 = 3. Branch offsets count from the next address, so 0x33FF,
// offset -1, lands on 1 - 1 = 0.
const instruction_case_t instruction_cases[] = {
    {"NOP", 0x0000, 0, 0x11, 0x22, 0, 0, 0x11, 0x22, 0, 1, 1},
    {"MOVWF", 0x00A0, 0, 0x11, 0x22, 0, 0, 0x11, 0x11, 0, 1, 1},
    {"CLRW", 0x0103, 0, 0x11, 0x22, 0, 0, 0x00, 0x22, 4, 1, 1},
    {"CLRF", 0x01A0, 0, 0x11, 0x22, 0, 0, 0x11, 0x00, 4, 1, 1},
    {"SUBWF no borrow", 0x02A0, 0, 0x01, 0x22, 0, 0, 0x01, 0x21, 3, 1, 1},
    {"SUBWF borrow", 0x02A0, 0, 0x23, 0x22, 0, 0, 0x23, 0xFF, 0, 1, 1},
    {"SUBWF equal", 0x0220, 0, 0x22, 0x22, 0, 0, 0x00, 0x22, 7, 1, 1},
    {"DECF", 0x03A0, 0, 0, 0x01, 0, 0, 0, 0x00, 4, 1, 1},
    {"IORWF", 0x0420, 0, 0x0F, 0xF0, 0, 0, 0xFF, 0xF0, 0, 1, 1},
    {"ANDWF", 0x0520, 0, 0x0F, 0xF0, 0, 0, 0x00, 0xF0, 4, 1, 1},
    {"XORWF", 0x06A0, 0, 0xFF, 0x0F, 0, 0, 0xFF, 0xF0, 0, 1, 1},
    {"ADDWF digit carry", 0x07A0, 0, 0x01, 0x0F, 0, 0, 0x01, 0x10, 2, 1, 1},
    {"ADDWF no digit carry", 0x07A0, 0, 0x01, 0x0E, 0, 0, 0x01, 0x0F, 0, 1, 1},
    {"ADDWF carry to zero", 0x07A0, 0, 0x01, 0xFF, 0, 0, 0x01, 0x00, 7, 1, 1},
    {"MOVF zero", 0x0820, 0, 0x55, 0x00, 0, 0, 0x00, 0x00, 4, 1, 1},
    {"COMF", 0x09A0, 0, 0, 0x5A, 0, 0, 0, 0xA5, 0, 1, 1},
    {"INCF wraps", 0x0AA0, 0, 0, 0xFF, 0, 0, 0, 0x00, 4, 1, 1},
    {"DECFSZ no skip", 0x0BA0, MOVLW_1, 0, 0x02, 0, 0, 0, 0x01, 0, 1, 1},
    {"DECFSZ skips MOVLW", 0x0BA0, MOVLW_1, 0, 0x01, 0, 0, 0, 0x00, 0, 2, 1},
    {"DECFSZ skips GOTO", 0x0BA0, GOTO_9, 0, 0x01, 0, 0, 0, 0x00, 0, 2, 2},
    {"RRF", 0x0CA0, 0, 0, 0x03, 1, 0, 0, 0x81, 1, 1, 1},
    {"RLF", 0x0DA0, 0, 0, 0x80, 0, 0, 0, 0x00, 1, 1, 1},
    {"SWAPF", 0x0E20, 0, 0, 0x12, 0, 0, 0x21, 0x12, 0, 1, 1},
    {"INCFSZ skip", 0x0FA0, MOVLW_1, 0, 0xFF, 0, 0, 0, 0x00, 0, 2, 1},
    {"INCFSZ no skip", 0x0FA0, MOVLW_1, 0, 0xFE, 0, 0, 0, 0xFF, 0, 1, 1},
    {"BCF bit 0", 0x1020, 0, 0, 0xFF, 0, 0, 0, 0xFE, 0, 1, 1},
    {"BSF bit 7", 0x17A0, 0, 0, 0x00, 0, 0, 0, 0x80, 0, 1, 1},
    {"BTFSC clear skips", 0x1820, MOVLW_1, 0, 0xFE, 0, 0, 0, 0xFE, 0, 2, 1},
    {"BTFSC set runs on", 0x1820, MOVLW_1, 0, 0x01, 0, 0, 0, 0x01, 0, 1, 1},
    {"BTFSS set skips GOTO", 0x1C20, GOTO_9, 0, 0x01, 0, 0, 0, 0x01, 0, 2, 2},
    {"BTFSS clear runs on", 0x1C20, GOTO_9, 0, 0x00, 0, 0, 0, 0x00, 0, 1, 1},
    // The branch words of the control group, 0x0008 to 0x000B, and their
    // neighbours on both sides.
    {"BTFSS skips 0x0007", 0x1C20, 0x0007, 0, 0x01, 0, 0, 0, 0x01, 0, 2, 1},
    {"BTFSS skips RETURN", 0x1C20, 0x0008, 0, 0x01, 0, 0, 0, 0x01, 0, 2, 2},
    {"BTFSS skips BRW", 0x1C20, 0x000B, 0, 0x01, 0, 0, 0, 0x01, 0, 2, 2},
    {"BTFSS skips 0x000C", 0x1C20, 0x000C, 0, 0x01, 0, 0, 0, 0x01, 0, 2, 1},
    {"DECFSZ skips BRW", 0x0BA0, 0x000B, 0, 0x01, 0, 0, 0, 0x00, 0, 2, 2},
    {"GOTO", 0x2FFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x7FF, 2},
    {"MOVLW", 0x3042, 0, 0, 0, 0, 0, 0x42, 0, 0, 1, 1},
    {"BRA forward", 0x3203, 0, 0, 0, 0, 0, 0, 0, 0, 4, 2},
    {"BRA back", 0x33FF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    {"LSLF", 0x35A0, 0, 0, 0x81, 0, 0, 0, 0x02, 1, 1, 1},
    {"LSRF to zero", 0x36A0, 0, 0, 0x01, 0, 0, 0, 0x00, 5, 1, 1},
    {"ASRF keeps bit 7", 0x37A0, 0, 0, 0x81, 0, 0, 0, 0xC0, 1, 1, 1},
    {"IORLW", 0x380F, 0, 0xF0, 0, 0, 0, 0xFF, 0, 0, 1, 1},
    {"ANDLW", 0x390F, 0, 0xF0, 0, 0, 0, 0x00, 0, 4, 1, 1},
    {"XORLW", 0x3AFF, 0, 0x0F, 0, 0, 0, 0xF0, 0, 0, 1, 1},
    {"SUBWFB borrow in", 0x3BA0, 0, 0x01, 0x05, 0, 0, 0x01, 0x03, 3, 1, 1},
    {"SUBWFB no borrow in", 0x3BA0, 0, 0x01, 0x05, 1, 0, 0x01, 0x04, 3, 1, 1},
    {"SUBLW", 0x3C10, 0, 0x11, 0, 0, 0, 0xFF, 0, 0, 1, 1},
    {"ADDWFC carry in", 0x3DA0, 0, 0x01, 0x0E, 1, 0, 0x01, 0x10, 2, 1, 1},
    {"ADDLW", 0x3E01, 0, 0xFF, 0, 0, 0, 0x00, 0, 7, 1, 1},
    {"MOVIW 1[FSR0]", 0x3F01, 0, 0, 0x33, 0, 0x001F, 0x33, 0x33, 0, 1, 1},
    {"MOVIW -1[FSR0]", 0x3F3F, 0, 0, 0x33, 0, 0x0021, 0x33, 0x33, 0, 1, 1},
    {"MOVWI 1[FSR0]", 0x3F81, 0, 0x44, 0x33, 0, 0x001F, 0x44, 0x44, 0, 1, 1},
    {"MOVIW ++FSR0", 0x0010, 0, 0, 0x33, 0, 0x001F, 0x33, 0x33, 0, 1, 1},
    {"MOVIW FSR0-- zero", 0x0013, 0, 0x12, 0x00, 0, 0x0020, 0x00, 0x00, 4, 1, 1},
    {"MOVWI --FSR0", 0x0019, 0, 0x44, 0x33, 0, 0x0021, 0x44, 0x44, 0, 1, 1},
    {"MOVIW through INDF0", 0x0800, 0, 0, 0x66, 0, 0x0020, 0x66, 0x66, 0, 1, 1},
    {"MOVIW program word 5", 0x0012, 0, 0, 0, 0, 0x8005, 0xAB, 0, 0, 1, 2},
    {"MOVIW 0[FSR0] below program memory", 0x3F00, 0, 0x12, 0, 0, 0x7FFF, 0x00, 0, 4, 1, 1},
    // A write through an FSR into program memory changes nothing and still
    // costs the access cycle.
    {"MOVWI 0[FSR0] program memory", 0x3F80, 0, 0x44, 0x33, 0, 0x8000, 0x44, 0x33, 0, 1, 2},
    {"MOVWI 0[FSR0] below program memory", 0x3F80, 0, 0x44, 0x33, 0, 0x7FFF, 0x44, 0x33, 0, 1, 1},
    {"MOVWF INDF0 program memory", 0x0080, 0, 0x44, 0x33, 0, 0xFFFF, 0x44, 0x33, 0, 1, 2},
};

class Pic16f1Instruction : public ::testing::TestWithParam<instruction_case_t> {};

// Runs one row of the table: sets up the registers, steps once, then compares W, 0x20, the three
// flags, pc and the cycles. The step's return value and the core's own cycle counter have to
// agree, as the counter starts at 0.
TEST_P(Pic16f1Instruction, ChangesRegistersAndTakesItsCycles) {
  const instruction_case_t& c = GetParam();
  pic_fixture_t t{c.word, c.next};
  // FSR value 0x8005 stands for program address 5, and a read through it gives the low byte of the
  // word: 0x3FAB gives 0xAB.
  t.pic->program[5] = 0x3FAB;
  t.mem(PIC_WREG) = c.w;
  t.mem(0x20) = c.f;
  // 0x18 sets the TO and PD bits, the value STATUS has after a reset, so that the row supplies
  // just the three flags.
  t.mem(PIC_STATUS) = static_cast<uint8_t>(0x18 | c.status);
  t.mem(PIC_FSR0L) = static_cast<uint8_t>(c.fsr0);
  t.mem(PIC_FSR0H) = static_cast<uint8_t>(c.fsr0 >> 8);
  EXPECT_EQ(t.step(), c.cycles);
  EXPECT_EQ(t.mem(PIC_WREG), c.w_out);
  EXPECT_EQ(t.mem(0x20), c.f_out);
  EXPECT_EQ(t.mem(PIC_STATUS) & 7, c.flags_out);
  EXPECT_EQ(t.pic->pc, c.pc_out);
  EXPECT_EQ(t.pic->cycle, static_cast<uint64_t>(c.cycles));
  // Together with the next line this shows that the writes through an FSR left program memory
  // alone. FSR 0x8000 points at address 0, the very word being run, so that one is compared too.
  EXPECT_EQ(t.pic->program[5], 0x3FAB);
  EXPECT_EQ(t.pic->program[0], c.word);
}

INSTANTIATE_TEST_SUITE_P(Words, Pic16f1Instruction, ::testing::ValuesIn(instruction_cases),
                         [](const testing::TestParamInfo<instruction_case_t>& info) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters become underscores. Row names must still differ after
                           // that: "MOVIW 1[FSR0]" becomes MOVIW_1_FSR0_, and "MOVIW -1[FSR0]"
                           // becomes MOVIW__1_FSR0_, one underscore apart.
                           std::string s;
                           for (const char* p = info.param.name; *p; p++)
                             s += (isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return s;
                         });

// Follows FSR1 through five steps: the read at 0x30 moves it to 0x31, the write at 0x31 moves it
// to 0x32, the offset form writes at 0x32 - 2 = 0x30 and leaves it at 0x32, and ADDFSR makes it
// 0x33. Post-increment uses the old address and then adds one.
TEST(Pic16f1Indirect, PostIncrementAndOffsetFormsMoveTheRightFsr) {
  pic_fixture_t t{0x0016, 0x001E, 0x3FFE, 0x3141, 0x313F};  // MOVIW FSR1++, MOVWI FSR1++, MOVWI -2[FSR1], ADDFSR FSR1,1, FSR0,-1
  t.mem(PIC_FSR1L) = 0x30;
  t.mem(0x30) = 0x77;
  // FSR0 starts at a different value and is touched just by the last word, so 0x0F at the end also
  // shows that the four FSR1 forms before it did not move FSR0.
  t.mem(PIC_FSR0L) = 0x10;
  t.step();
  EXPECT_EQ(t.mem(PIC_WREG), 0x77);
  EXPECT_EQ(t.mem(PIC_FSR1L), 0x31);
  t.mem(PIC_WREG) = 0x99;
  t.step();
  EXPECT_EQ(t.mem(0x31), 0x99);
  EXPECT_EQ(t.mem(PIC_FSR1L), 0x32);
  t.mem(PIC_WREG) = 0x5A;
  t.step();  // MOVWI -2[FSR1]: bit 7 picks MOVWI, bit 6 FSR1, offset -2
  EXPECT_EQ(t.mem(0x30), 0x5A);
  t.step();
  EXPECT_EQ(t.mem(PIC_FSR1L), 0x33);
  t.step();
  EXPECT_EQ(t.mem(PIC_FSR0L), 0x0F);
}

struct fsr_case_t {
  uint16_t fsr;
  uint32_t address;  // -1: no memory
};

// The linear region from 0x2000 strings together bytes 0x20 to 0x6F of each bank, 80 per bank.
// 0x2050 is offset 80, so it falls on the first such byte of bank 1, 0x0A0. 0x23FF is offset 1023
// = 12 * 80 + 63, so bank 12, byte 0x20 + 63, address 0x65F. Below 0x1000 the FSR value is the
// address itself, except that 0x70 to 0x7F of any bank goes to bank 0: 0x0FFF becomes 0x07F.
TEST(Pic16f1Memory, FsrMapsLinearAndAbsoluteAddresses) {
  const fsr_case_t cases[] = {
      {0x2000, 0x020}, {0x204F, 0x06F}, {0x2050, 0x0A0}, {0x209F, 0x0EF},
      {0x23FF, 12 * 128 + 0x20 + 1023 % 80}, {0x2400, 0xFFFFFFFF}, {0x1000, 0xFFFFFFFF},
      {0x0FFF, 0x07F}, {0x0120, 0x120}, {0x00F0, 0x070},
  };
  for (const fsr_case_t& c : cases) {
    // A new core for each case, so that a 0xC3 left by an earlier case can't be taken for a stray
    // write.
    pic_fixture_t t;
    SCOPED_TRACE(c.fsr);
    pic16f1_write_fsr(t.pic.get(), c.fsr, 0xC3);
    if (c.address == 0xFFFFFFFF) {
      EXPECT_EQ(pic16f1_read_fsr(t.pic.get(), c.fsr), 0);
      // With no memory behind the address, the write must not turn up elsewhere. The search leaves
      // out the first 32 bytes of each bank, where the registers are, and looks through the rest.
      for (int a = 0x20; a < PIC16F1_DATA_BYTES; a++)
        if ((a & 0x7F) >= 0x20 && t.mem(a) == 0xC3) ADD_FAILURE() << "wrote 0x" << std::hex << a;
    } else {
      EXPECT_EQ(t.mem(c.address), 0xC3);
      EXPECT_EQ(pic16f1_read_fsr(t.pic.get(), c.fsr), 0xC3);
    }
  }
}

// Addresses 0 and 1 are INDF0 and INDF1, which stand for the byte their FSR points at. An FSR that
// points at them would refer to itself, so the read ends there with 0.
TEST(Pic16f1Memory, IndfThroughItselfReadsZero) {
  pic_fixture_t t;
  EXPECT_EQ(pic16f1_read_fsr(t.pic.get(), 0), 0);
  EXPECT_EQ(pic16f1_read_fsr(t.pic.get(), 1), 0);
}

// The core registers and the common RAM are stored once, at their bank 0 addresses. With bank 12
// selected, word 0x0089 copies W onto itself, so 0x42 stays and the byte at 12 * 128 + 9 stays 0.
// Word 0x00F0 likewise lands at 0x70 and not in bank 12.
TEST(Pic16f1Memory, BankedCoreRegistersAndCommonRamExistOnce) {
  pic_fixture_t t{0x002C, 0x0089, 0x00F0};  // MOVLB 12, MOVWF WREG-offset 0x09, MOVWF 0x70
  t.mem(PIC_WREG) = 0x42;
  t.step();
  EXPECT_EQ(t.mem(PIC_BSR), 12);
  t.step();
  EXPECT_EQ(t.mem(PIC_WREG), 0x42);
  EXPECT_EQ(t.mem(12 * 128 + 9), 0);
  t.step();
  EXPECT_EQ(t.mem(0x70), 0x42);
}

TEST(Pic16f1Memory, PortWritesGoToTheLatchAndReadsShowThePins) {
  pic_fixture_t t{0x008D, 0x0A8D, 0x080D};  // MOVWF PORTB, INCF PORTB,f, MOVF PORTB,w
  t.mem(PIC_WREG) = 0x3C;
  // The arguments are the port (1 is port B), the levels, and a mask of the pins they apply to.
  // 0x81 is chosen to differ from the latch value 0x3C: an INCF working from the pins would leave
  // 0x82 instead of 0x3D.
  pic16f1_set_pins(t.pic.get(), 1, 0x81, 0xFF);
  t.step();
  EXPECT_EQ(t.mem(PIC_LATB), 0x3C);
  EXPECT_EQ(t.port_writes, 1);
  t.step();  // read-modify-write uses the latch, not the pins
  EXPECT_EQ(t.mem(PIC_LATB), 0x3D);
  t.step();  // TRISB all inputs: the pins
  EXPECT_EQ(t.mem(PIC_WREG), 0x81);
  // Bits 7 to 4 are now outputs and read from the latch, bits 3 to 0 are inputs and read from the
  // pins: (0x3D & 0xF0) | (0x81 & 0x0F) = 0x31.
  t.mem(PIC_TRISA + 1) = 0x0F;
  EXPECT_EQ(pic16f1_read(t.pic.get(), PIC_PORTB), 0x31);
}

TEST(Pic16f1Memory, WriteRulesOfStatusIntconAndTheInterruptFlags) {
  pic_fixture_t t;
  pic16f1_t* p = t.pic.get();
  // Just the three flag bits of STATUS take a written value. TO and PD keep their reset state, and
  // the top three bits stay 0.
  pic16f1_write(p, PIC_STATUS, 0xE7);
  EXPECT_EQ(t.mem(PIC_STATUS), 0x18 | 0x07);
  pic16f1_write(p, PIC_PIR1, 0xFF);
  // Bits 5 and 4 of PIR1 ignore writes, so 0xFF is stored as 0xCF. Bit 4, TXIF, is worked out when
  // the register is read, which is why the stored byte and the read value differ.
  EXPECT_EQ(t.mem(PIC_PIR1), 0xCF);
  EXPECT_EQ(pic16f1_read(p, PIC_PIR1), 0xDF);  // TXIF: nothing to send
  pic16f1_write(p, PIC_PIR2, 0xFF);
  EXPECT_EQ(t.mem(PIC_PIR2), 0x97);
  // IOCIF in INTCON follows the port B change flags and can't be cleared by writing INTCON. It
  // goes away only once the last bit of IOCBF is cleared, so a handler has to clear the flags in
  // IOCBF.
  t.mem(PIC_IOCBF) = 0x06;
  pic16f1_write(p, PIC_INTCON, 0x00);
  EXPECT_EQ(t.mem(PIC_INTCON), PIC_INTCON_IOCIF);
  pic16f1_write(p, PIC_IOCBF, 0x04);
  EXPECT_EQ(t.mem(PIC_IOCBF), 0x04);
  pic16f1_write(p, PIC_IOCBF, 0x00);
  EXPECT_EQ(t.mem(PIC_INTCON) & PIC_INTCON_IOCIF, 0);
  pic16f1_write(p, PIC_BSR, 0xFF);
  EXPECT_EQ(t.mem(PIC_BSR), 0x1F);
  pic16f1_write(p, PIC_SSP1STAT, 0xFF);
  EXPECT_EQ(t.mem(PIC_SSP1STAT), 0xC0);
}

TEST(Pic16f1Branches, BrwCallwAndPclWrites) {
  // BRW adds W to the address of the next instruction: 1 + 200 = 201.
  pic_fixture_t t{0x000B};
  t.mem(PIC_WREG) = 200;
  EXPECT_EQ(t.step(), 2);
  EXPECT_EQ(t.pic->pc, 201u);

  pic_fixture_t c{0x000A};  // CALLW
  // CALLW puts PCLATH above W to form the target, 0x12 and 0x34 giving 0x1234, and pushes the
  // return address 1. A push stores at the old pointer and then moves it, so the first entry is
  // stack[0] with STKPTR 1.
  c.mem(PIC_PCLATH) = 0x12;
  c.mem(PIC_WREG) = 0x34;
  EXPECT_EQ(c.step(), 2);
  EXPECT_EQ(c.pic->pc, 0x1234u);
  EXPECT_EQ(c.pic->stack[0], 1);
  EXPECT_EQ(c.mem(PIC_STKPTR), 1);
  EXPECT_EQ(c.mem(PIC_TOSL), 1);

  // A write to PCL jumps, with the upper bits from PCLATH, and takes 2 cycles. ADDWF reads PCL as
  // the address after itself: at address 1 that is 2, so 2 + 0x10 = 0x12, and PCLATH 3 makes it
  // 0x312.
  pic_fixture_t p{0x0082, 0x0782};  // MOVWF PCL, ADDWF PCL,f
  p.mem(PIC_PCLATH) = 0x03;
  p.mem(PIC_WREG) = 0x10;
  EXPECT_EQ(p.step(), 2);
  EXPECT_EQ(p.pic->pc, 0x310u);
  p.pic->pc = 1;
  EXPECT_EQ(p.step(), 2);
  EXPECT_EQ(p.pic->pc, 0x312u);

  pic_fixture_t g{0x2005, 0, 0, 0, 0, 0x0008};  // CALL 5 with PCLATH 0x0F: page 1
  g.mem(PIC_PCLATH) = 0x0F;
  EXPECT_EQ(g.step(), 2);
  EXPECT_EQ(g.pic->pc, 0x805u);
  g.pic->program[0x805] = 0x0008;
  EXPECT_EQ(g.step(), 2);  // RETURN
  EXPECT_EQ(g.pic->pc, 1u);
  EXPECT_EQ(g.mem(PIC_STKPTR), 0);
}

// One jump from address 0. As an example, PCLATH 0x47 has bits 6 to 3 equal to 8, page 8 starts at
// 0x4000, and CALL 5 goes to 0x4005, just as with 0x40.
struct page_case_t {
  uint16_t word;
  uint8_t pclath;
  uint32_t pc_out;
};

// CALL and GOTO take PCLATH bits 6..3 as the 2 KiB page; bits 2..0 do not count.
TEST(Pic16f1Branches, CallAndGotoTakeThePageFromPclathBits6To3) {
  const page_case_t cases[] = {
      {0x2005, 0x40, 0x4005}, {0x2005, 0x47, 0x4005}, {0x2005, 0x78, 0x7805}, {0x27FF, 0x07, 0x07FF},
      {0x2805, 0x40, 0x4005}, {0x2FFF, 0x7F, 0x7FFF}, {0x2800, 0x08, 0x0800},
  };
  for (const page_case_t& c : cases) {
    pic_fixture_t t{c.word};
    t.mem(PIC_PCLATH) = c.pclath;
    EXPECT_EQ(t.step(), 2);
    EXPECT_EQ(t.pic->pc, c.pc_out) << std::hex << "word 0x" << c.word << " PCLATH 0x" << int(c.pclath);
    // Bit 11 tells the two words apart: it is set in GOTO, which pushes nothing, and clear in
    // CALL, which pushes one entry.
    EXPECT_EQ(t.mem(PIC_STKPTR), (c.word & 0x0800) ? 0 : 1);
  }
}

// A program that writes STKPTR and reads TOSL and TOSH: they show the entry a
// pop would read for the new pointer, at once.
TEST(Pic16f1Stack, StkptrWriteMovesTheTopOfStack) {
  pic_fixture_t t{
      0x2002,          // 0: CALL 2          stack[0] = 1
      0x0000,          // 1: NOP
      0x2004,          // 2: CALL 4          stack[1] = 3
      0x0000,          // 3: NOP
      0x003F,          // 4: MOVLB 31
      0x3001,          // 5: MOVLW 1
      0x00ED,          // 6: MOVWF STKPTR
      0x086E,          // 7: MOVF TOSL,w     entry 0
      0x0000,          // 8: NOP
      0x3000,          // 9: MOVLW 0
      0x00ED,          // 10: MOVWF STKPTR   empty: entry 30
      0x086E,          // 11: MOVF TOSL,w
      0x00F0,          // 12: MOVWF 0x70
      0x086F,          // 13: MOVF TOSH,w
      0x00F1,          // 14: MOVWF 0x71
      0x301F,          // 15: MOVLW 31
      0x00ED,          // 16: MOVWF STKPTR   31 also reads entry 30
      0x3002,          // 17: MOVLW 2
      0x00ED,          // 18: MOVWF STKPTR   back to entry 1
      0x086E,          // 19: MOVF TOSL,w
      0x00F2,          // 20: MOVWF 0x72
      0x0008,          // 21: RETURN         pops entry 1: pc 3
  };
  // An entry that the program never pushes. Its two bytes differ, so a swap of TOSL and TOSH would
  // show.
  t.pic->stack[30] = 0x2A55;
  for (int i = 0; i < 2; i++) t.step();
  EXPECT_EQ(t.mem(PIC_STKPTR), 2);
  EXPECT_EQ(t.mem(PIC_TOSL), 3);
  for (int i = 0; i < 4; i++) t.step();
  EXPECT_EQ(t.mem(PIC_STKPTR), 1);
  EXPECT_EQ(t.mem(PIC_WREG), 1);
  EXPECT_EQ(t.mem(PIC_TOSH), 0);
  // Runs addresses 8 to 14. The results go to 0x70 and 0x71 because common RAM is reachable while
  // bank 31 is selected for the stack registers.
  for (int i = 0; i < 7; i++) t.step();
  EXPECT_EQ(t.mem(0x70), 0x55);
  EXPECT_EQ(t.mem(0x71), 0x2A);
  t.step();
  t.step();
  EXPECT_EQ(t.mem(PIC_STKPTR), 31);
  EXPECT_EQ(t.mem(PIC_TOSL), 0x55);
  EXPECT_EQ(t.mem(PIC_TOSH), 0x2A);
  // Runs addresses 17 to 20. Entry 1 still holds 3: moving the pointer away and back does not
  // disturb what is stored, and the RETURN that follows pops it.
  for (int i = 0; i < 4; i++) t.step();
  EXPECT_EQ(t.mem(0x72), 3);
  t.step();
  EXPECT_EQ(t.pic->pc, 3u);
  EXPECT_EQ(t.mem(PIC_STKPTR), 1);
  EXPECT_EQ(t.mem(PIC_TOSL), 1);
}

TEST(Pic16f1Stack, OverflowWrapsAndUnderflowReadsTheLastEntry) {
  pic_fixture_t t;
  for (int i = 0; i < PIC16F1_STACK_DEPTH; i++) t.load({0x2000}, static_cast<uint32_t>(i));  // CALL 0 loops
  // Makes a chain in which the CALL at address n goes to n + 1 and pushes n + 1. Thirty steps fill
  // entries 0 to 29, and the CALL at address 30 pushes 31 into entry 30, the last one.
  t.pic->program[0] = 0x2001;
  for (uint32_t i = 1; i < 31; i++) t.pic->program[i] = static_cast<uint16_t>(0x2000 + i + 1);
  for (int i = 0; i < 30; i++) t.step();
  EXPECT_EQ(t.mem(PIC_STKPTR), 30);
  EXPECT_EQ(t.mem(PIC_PCON) & PIC_PCON_STKOVF, 0);
  t.step();  // the 31st push fills index 30 and wraps
  EXPECT_EQ(t.mem(PIC_STKPTR), 0);
  EXPECT_NE(t.mem(PIC_PCON) & PIC_PCON_STKOVF, 0);
  EXPECT_EQ(t.pic->stack[30], 31);

  // RETURN with the pointer at 0 steps back to entry 30: it takes the address from there, leaves
  // STKPTR at 30 and sets STKUNF.
  pic_fixture_t u{0x0008};
  u.pic->stack[30] = 0x1234;
  u.step();
  EXPECT_NE(u.mem(PIC_PCON) & PIC_PCON_STKUNF, 0);
  EXPECT_EQ(u.pic->pc, 0x1234u);
  EXPECT_EQ(u.mem(PIC_STKPTR), 30);

  pic_fixture_t e{0x2005};
  // A push with the pointer at 31 goes to entry 0 and leaves 1, the same result as from pointer 0.
  e.mem(PIC_STKPTR) = 31;  // empty
  e.step();
  EXPECT_EQ(e.pic->stack[0], 1);
  EXPECT_EQ(e.mem(PIC_STKPTR), 1);
}

TEST(Pic16f1Interrupts, EntrySavesShadowsAndRetfieRestores) {
  // The word at address 0 does not run in the first step, because the pending interrupt is taken
  // instead. The entry takes 2 cycles, pushes pc 0, clears GIE and goes to address 4.
  pic_fixture_t t{0x3000};
  t.load({0x0023, 0x3099, 0x0009}, 4);  // MOVLB 3, MOVLW 0x99, RETFIE
  t.mem(PIC_WREG) = 0x55;
  t.mem(PIC_BSR) = 2;
  t.mem(PIC_FSR1H) = 0x21;
  t.mem(PIC_PCLATH) = 0x05;
  t.mem(PIC_STATUS) = 0x1B;
  t.mem(PIC_INTCON) = PIC_INTCON_GIE | PIC_INTCON_TMR0IE | PIC_INTCON_TMR0IF;
  EXPECT_EQ(t.step(), 2);
  EXPECT_EQ(t.pic->pc, 4u);
  EXPECT_EQ(t.mem(PIC_INTCON) & PIC_INTCON_GIE, 0);
  EXPECT_EQ(t.mem(PIC_STATUS_SHAD + 1), 0x55);
  EXPECT_EQ(t.mem(PIC_STATUS_SHAD + 2), 2);
  EXPECT_EQ(t.mem(PIC_STATUS_SHAD + 7), 0x21);
  t.step();
  t.step();
  // RETFIE sets GIE again, so with the flag still set the next step would enter the handler once
  // more.
  t.mem(PIC_INTCON) &= static_cast<uint8_t>(~PIC_INTCON_TMR0IF);
  EXPECT_EQ(t.step(), 2);
  EXPECT_EQ(t.pic->pc, 0u);
  EXPECT_EQ(t.mem(PIC_WREG), 0x55);
  EXPECT_EQ(t.mem(PIC_BSR), 2);
  EXPECT_EQ(t.mem(PIC_PCLATH), 0x05);
  EXPECT_EQ(t.mem(PIC_STATUS) & 7, 3);
  EXPECT_NE(t.mem(PIC_INTCON) & PIC_INTCON_GIE, 0);
}

// Whether an interrupt is pending does not depend on GIE, which is never set here. That is what
// lets a sleeping core wake without entering a handler. Flags in PIR1 need their PIE1 bit and
// PEIE, while INTF needs just INTE.
TEST(Pic16f1Interrupts, PendingNeedsEnableAndPeieForPeripherals) {
  pic_fixture_t t;
  pic16f1_t* p = t.pic.get();
  t.mem(PIC_PIR1) = PIC_PIR1_TMR2IF;
  t.mem(PIC_PIE1) = PIC_PIR1_TMR2IF;
  EXPECT_FALSE(pic16f1_interrupt_pending(p));
  t.mem(PIC_INTCON) = PIC_INTCON_PEIE;
  EXPECT_TRUE(pic16f1_interrupt_pending(p));
  t.mem(PIC_PIE1) = 0;
  EXPECT_FALSE(pic16f1_interrupt_pending(p));
  t.mem(PIC_INTCON) = PIC_INTCON_INTF;
  EXPECT_FALSE(pic16f1_interrupt_pending(p));
  t.mem(PIC_INTCON) = PIC_INTCON_INTF | PIC_INTCON_INTE;
  EXPECT_TRUE(pic16f1_interrupt_pending(p));
}

TEST(Pic16f1Control, ResetKeepsRamOutsideTheClearedRanges) {
  pic_fixture_t t{0x0001};
  // Several addresses of the two lists are neighbours on the edge of a cleared range, such as
  // 0x290 and 0x291, 0x29A and 0x29B, or 0xFE3 and 0xFE4. A range that is off by one byte fails on
  // one of them.
  const uint32_t kept[] = {0x020, 0x06F, 0x0A0, 0x08B + 0x15, 0x120, 0x218, 0x290, 0x29B, 0x397, 0x4D0, 0xFE3};
  const uint32_t cleared[] = {0x01F, 0x09F, 0x11F, 0x19F, 0x20D, 0x217, 0x291, 0x29A, 0x394, 0x396, 0xFE4, 0xFEF};
  for (uint32_t a : kept) t.mem(a) = 0x5A;
  for (uint32_t a : cleared) t.mem(a) = 0x5A;
  t.mem(PIC_FSR0L) = 0x12;
  t.mem(PIC_BSR) = 3;
  t.pic->pc = 0;
  t.step();
  for (uint32_t a : kept) EXPECT_EQ(t.mem(a), 0x5A) << std::hex << a;
  for (uint32_t a : cleared) EXPECT_EQ(t.mem(a), 0) << std::hex << a;
  EXPECT_EQ(t.mem(PIC_FSR0L), 0);
  EXPECT_EQ(t.mem(PIC_BSR), 0);
  EXPECT_EQ(t.mem(PIC_STATUS), 0x18);
  // These registers do not reset to 0, so the core has to set them after the clearing.
  EXPECT_EQ(t.mem(PIC_OPTION_REG), 0xFF);
  EXPECT_EQ(t.mem(PIC_TRISE), 0xFF);
  EXPECT_EQ(t.mem(PIC_TXSTA), 0x02);
  EXPECT_EQ(t.pic->pc, 0u);
}

TEST(Pic16f1Control, OptionTrisClrwdtAndSleep) {
  pic_fixture_t t{0x0062, 0x0060, 0x0061, 0x0064, 0x0063};
  t.mem(PIC_WREG) = 0x3C;
  t.mem(PIC_STATUS) = 0x00;
  t.step();
  EXPECT_EQ(t.mem(PIC_OPTION_REG), 0x3C);
  t.step();
  EXPECT_EQ(t.mem(PIC_TRISA), 0x3C);
  t.step();
  EXPECT_EQ(t.mem(PIC_TRISA + 1), 0x3C);
  t.step();
  EXPECT_EQ(t.mem(PIC_STATUS), PIC_STATUS_TO);
  t.step();
  EXPECT_NE(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  EXPECT_EQ(t.mem(PIC_STATUS) & (PIC_STATUS_TO | PIC_STATUS_PD), PIC_STATUS_TO);
  // Asleep, a run passes the whole balance at once.
  uint64_t before = t.pic->cycle;
  pic16f1_run(t.pic.get(), 100000);
  EXPECT_EQ(t.pic->cycle, before + 100000);
  // The pc already stands behind the SLEEP word while the core sleeps, so that waking goes on with
  // the next instruction.
  EXPECT_EQ(t.pic->pc, 5u);
}

TEST(Pic16f1Control, SleepWithAnInterruptPendingDoesNotSleep) {
  pic_fixture_t t{0x0063};
  // GIE is clear, so the step runs the SLEEP word instead of entering the interrupt. The core
  // stays awake, and both TO and PD end up set.
  t.mem(PIC_INTCON) = PIC_INTCON_TMR0IE | PIC_INTCON_TMR0IF;
  t.mem(PIC_STATUS) = 0;
  t.step();
  EXPECT_EQ(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  EXPECT_EQ(t.mem(PIC_STATUS) & 0x18, 0x18);
}

TEST(Pic16f1Control, PinChangeWakesAndFlagsInterruptOnChange) {
  pic_fixture_t t{0x0063};
  t.mem(PIC_IOCBN) = 0x02;
  t.mem(PIC_INTCON) = PIC_INTCON_IOCIE;
  // All pins start high so that the later changes are falling edges, which IOCBN watches. Here
  // just bit 1 is enabled, so RB2 falling sets no flag and wakes nothing.
  pic16f1_set_pins(t.pic.get(), 1, 0xFF, 0xFF);
  t.step();
  ASSERT_NE(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  pic16f1_set_pins(t.pic.get(), 1, 0x00, 0x04);  // RB2 falls: not enabled
  EXPECT_NE(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  pic16f1_set_pins(t.pic.get(), 1, 0x00, 0x02);  // RB1 falls
  EXPECT_EQ(t.mem(PIC_IOCBF), 0x02);
  EXPECT_EQ(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  EXPECT_NE(t.mem(PIC_STATUS) & PIC_STATUS_PD, 0);
  // RB0 edge by INTEDG (set: rising).
  pic16f1_set_pins(t.pic.get(), 1, 0x00, 0x01);
  // Cleared after RB0 went low and before it rises, so that INTF can only come from the rising
  // edge. INTEDG is still set from the reset value of OPTION_REG.
  t.mem(PIC_INTCON) = 0;
  pic16f1_set_pins(t.pic.get(), 1, 0x01, 0x01);
  EXPECT_NE(t.mem(PIC_INTCON) & PIC_INTCON_INTF, 0);
}

TEST(Pic16f1Run, BalanceCarriesAcrossRuns) {
  pic_fixture_t t{0x0000, 0x2800};  // NOP, GOTO 0: 3 cycles a loop
  // Each run adds its cycles to the balance, and instructions run while it is above 0: 2 - 1 = 1,
  // then 1 - 2 = -1. The next run of 1 brings it to 0 and runs nothing, and the one after that
  // runs the NOP.
  pic16f1_run(t.pic.get(), 2);     // NOP (1), GOTO (2): one cycle owed
  EXPECT_EQ(t.pic->cycle, 3u);
  EXPECT_EQ(t.pic->balance, -1);
  pic16f1_run(t.pic.get(), 1);  // nothing runs
  EXPECT_EQ(t.pic->cycle, 3u);
  pic16f1_run(t.pic.get(), 1);
  EXPECT_EQ(t.pic->cycle, 4u);
}

TEST(Pic16f1Run, InstructionHookSeesEachPc) {
  auto pic = std::make_unique<pic16f1_t>();
  std::vector<uint32_t> seen;
  pic16f1_io_t io{};
  io.user = &seen;
  io.instruction_hook = [](void* user, uint32_t pc) { static_cast<std::vector<uint32_t>*>(user)->push_back(pc); };
  pic16f1_build(pic.get(), &io);
  pic->program[0] = 0x0000;
  pic->program[1] = 0x2800;  // GOTO 0
  // Six cycles are two loops of 3. The hook also stays in place over the reset, after which the
  // NOP at address 0 adds the fifth entry.
  pic16f1_run(pic.get(), 6);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 0, 1}));
  pic16f1_reset(pic.get());
  pic16f1_run(pic.get(), 1);
  EXPECT_EQ(seen.size(), 5u);
}

struct timer0_case_t {
  uint8_t option;
  uint32_t cycles;
  uint8_t tmr0;
};

// Bit 3 of the option value takes the prescaler away from the timer, so 5 cycles give 5 counts.
// With it clear, PS 0 divides by 2, so 9 cycles give 4 counts with one left over, and PS 7 divides
// by 256. Bit 5 picks the external pin, which never changes here, so 50 cycles count nothing.
TEST(Pic16f1Timers, Timer0PrescalerDividesByTwoShiftedByPs) {
  const timer0_case_t cases[] = {
      {0x08, 5, 5}, {0x00, 1, 0}, {0x00, 2, 1}, {0x00, 9, 4}, {0x07, 255, 0}, {0x07, 256, 1}, {0x20, 50, 0},
  };
  for (const timer0_case_t& c : cases) {
    pic_fixture_t t;
    for (uint32_t i = 0; i < c.cycles; i++) t.pic->program[i] = 0;
    pic16f1_write(t.pic.get(), PIC_OPTION_REG, c.option);
    pic16f1_run(t.pic.get(), c.cycles);
    EXPECT_EQ(t.mem(PIC_TMR0), c.tmr0) << "option " << int(c.option) << " cycles " << c.cycles;
  }
  pic_fixture_t o;
  pic16f1_write(o.pic.get(), PIC_OPTION_REG, 0x08);
  // The first cycle takes it to 0xFF, the second wraps it to 0. The flag comes with the wrap, not
  // with reaching 0xFF.
  o.mem(PIC_TMR0) = 0xFE;
  pic16f1_run(o.pic.get(), 1);
  EXPECT_EQ(o.mem(PIC_INTCON) & PIC_INTCON_TMR0IF, 0);
  pic16f1_run(o.pic.get(), 1);
  EXPECT_NE(o.mem(PIC_INTCON) & PIC_INTCON_TMR0IF, 0);
}

// Writing TMR0 starts the prescaler over: with 1:2, the count after the
// write comes two cycles later, not at the next cycle.
TEST(Pic16f1Timers, Tmr0WriteClearsThePrescalerCount) {
  pic_fixture_t t{0x0000, 0x0095, 0x0000, 0x0000};  // NOP, MOVWF TMR0, NOP, NOP
  pic16f1_write(t.pic.get(), PIC_OPTION_REG, 0x00);
  t.mem(PIC_WREG) = 0x10;
  t.step();  // prescaler count 1
  EXPECT_EQ(t.mem(PIC_TMR0), 0);
  t.step();  // the write clears the count; this cycle makes it 1
  EXPECT_EQ(t.mem(PIC_TMR0), 0x10);
  t.step();
  EXPECT_EQ(t.mem(PIC_TMR0), 0x11);
  t.step();
  EXPECT_EQ(t.mem(PIC_TMR0), 0x11);
}

TEST(Pic16f1Timers, Timer1CountsAndOverflows) {
  pic_fixture_t t;
  pic16f1_write(t.pic.get(), PIC_T1CON, 0x21);  // 1:4 on the instruction clock
  t.mem(PIC_TMR1L) = 0xFF;
  t.mem(PIC_TMR1H) = 0xFF;
  // At 1:4, three cycles give no count yet. The fourth gives the single count that takes 0xFFFF to
  // 0.
  pic16f1_run(t.pic.get(), 3);
  EXPECT_EQ(t.mem(PIC_PIR1) & PIC_PIR1_TMR1IF, 0);
  pic16f1_run(t.pic.get(), 1);
  EXPECT_NE(t.mem(PIC_PIR1) & PIC_PIR1_TMR1IF, 0);
  EXPECT_EQ(t.mem(PIC_TMR1L), 0);
}

// Timers 0 and 1 count by schedule inside a run: one long run must leave
// the core exactly as runs of one cycle each do, with the program reading
// both timers as they count and their overflow interrupts taken in between.
TEST(Pic16f1Timers, ScheduledTimersMatchRunsOfOneCycle) {
  const std::initializer_list<uint16_t> program = {
      0x2808,                          // 0: GOTO 8
      0x0000, 0x0000, 0x0000,          //
      0x0AA1,                          // 4: INCF 0x21,F (interrupts taken)
      0x110B,                          // 5: BCF INTCON,TMR0IF
      0x1011,                          // 6: BCF PIR1,TMR1IF
      0x0009,                          // 7: RETFIE
      0x0815, 0x00A0,                  // 8: MOVF TMR0,W; MOVWF 0x20
      0x0816, 0x00A3,                  // 10: MOVF TMR1L,W; MOVWF 0x23
      0x0AA2,                          // 12: INCF 0x22,F
      0x2808,                          // 13: GOTO 8
  };
  pic_fixture_t whole(program), single(program);
  for (pic_fixture_t* t : {&whole, &single}) {
    pic16f1_write(t->pic.get(), PIC_OPTION_REG, 0x01);  // timer 0 at 1:4
    pic16f1_write(t->pic.get(), PIC_T1CON, 0x11);       // timer 1 at 1:2
    // From 0xFF80 timer 1 has 128 counts to go, which at 1:2 is 256 cycles. Timer 0 at 1:4 wraps
    // after 1024 cycles. Both therefore interrupt within the 5000 cycles, timer 0 four times.
    t->mem(PIC_TMR1H) = 0xFF;
    t->mem(PIC_TMR1L) = 0x80;
    t->mem(PIC_PIE1) = PIC_PIR1_TMR1IF;
    t->mem(PIC_INTCON) = PIC_INTCON_GIE | PIC_INTCON_PEIE | PIC_INTCON_TMR0IE;
  }
  const int cycles = 5000;
  pic16f1_run(whole.pic.get(), cycles);
  // A two-cycle instruction puts the balance at -1, so some of these runs do nothing. After the
  // same total both cores have to stand at the same cycle.
  for (int i = 0; i < cycles; i++) pic16f1_run(single.pic.get(), 1);
  EXPECT_GE(whole.mem(0x21), 4) << "both overflows were taken, more than once";
  EXPECT_EQ(whole.pic->cycle, single.pic->cycle);
  EXPECT_EQ(whole.pic->pc, single.pic->pc);
  // The prescaler counts are not part of the data memory, so the byte comparison below would miss
  // a difference in them.
  EXPECT_EQ(whole.pic->t0_presc, single.pic->t0_presc);
  EXPECT_EQ(whole.pic->t1_presc, single.pic->t1_presc);
  for (uint32_t a = 0; a < PIC16F1_DATA_BYTES; a++) ASSERT_EQ(whole.mem(a), single.mem(a)) << std::hex << a;
}

TEST(Pic16f1Timers, Timer1OnItsExternalClockWakesFromSleep) {
  pic_fixture_t t{0x0063};
  t.pic->t1cki_hz = 32768;
  // Clock source 2 is the external input, and bit 2 leaves it unsynchronised, so the timer goes on
  // counting while the core sleeps.
  pic16f1_write(t.pic.get(), PIC_T1CON, 0x85);
  t.mem(PIC_TMR1L) = 0xFF;
  t.mem(PIC_TMR1H) = 0xFF;
  t.mem(PIC_INTCON) = PIC_INTCON_PEIE;
  t.mem(PIC_PIE1) = PIC_PIR1_TMR1IF;
  t.step();
  ASSERT_NE(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  pic16f1_run(t.pic.get(), 100);  // the first edge comes after 4e6/32768 = 122.07 cycles
  pic16f1_run(t.pic.get(), 21);
  EXPECT_NE(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  // SLEEP took cycle 1 and the two runs 121 more. An edge at 122.07 is seen on the first whole
  // cycle after it, 123.
  EXPECT_EQ(t.pic->cycle, 122u);
  pic16f1_run(t.pic.get(), 1);
  EXPECT_EQ(t.pic->flags & PIC16F1_FLAG_ASLEEP, 0);
  EXPECT_EQ(t.pic->cycle, 123u);
  EXPECT_NE(t.mem(PIC_STATUS) & PIC_STATUS_PD, 0);
}

TEST(Pic16f1Timers, Timer2PeriodPostscalerAndPwm) {
  pic_fixture_t t;
  pic16f1_t* p = t.pic.get();
  t.mem(PIC_PR2) = 9;
  t.mem(PIC_CCPR1L) = 1;  // duty 4 + 2 = 6 of a 10-count period
  pic16f1_write(p, PIC_CCP1CON, 0x2C);
  // PR2 of 9 restarts the timer every 10 cycles. With the postscaler at 1:2 the restart at cycle
  // 10 sets no flag and the one at cycle 20 sets TMR2IF.
  pic16f1_write(p, PIC_T2CON, 0x0C);  // on, 1:1, postscaler 1:2
  EXPECT_EQ(p->pwm[0], 1);
  pic16f1_run(p, 6);  // the duty value is latched at the first restart
  EXPECT_EQ(p->pwm[0], 1);
  pic16f1_run(p, 4);  // restart after PR2 + 1 counts
  EXPECT_EQ(t.mem(PIC_TMR2), 0);
  EXPECT_EQ(p->duty[0], 6);
  EXPECT_EQ(p->pwm[0], 1);
  pic16f1_run(p, 5);
  EXPECT_EQ(p->pwm[0], 1);
  pic16f1_run(p, 1);  // TMR2 reaches the duty value: low
  EXPECT_EQ(p->pwm[0], 0);
  EXPECT_EQ(t.mem(PIC_PIR1) & PIC_PIR1_TMR2IF, 0);
  pic16f1_run(p, 4);  // the second restart ends the 1:2 postscaler
  EXPECT_NE(t.mem(PIC_PIR1) & PIC_PIR1_TMR2IF, 0);
  EXPECT_EQ(p->pwm[0], 1);
  // Makes RC2 an output. The pin then shows the PWM level instead of the latch bit, which was
  // never set.
  t.mem(PIC_TRISA + 2) = 0xFB;
  EXPECT_EQ(pic16f1_read(p, PIC_PORTC) & 0x04, 0x04);
}

TEST(Pic16f1Serial, SpiTransferTimesBySpeed) {
  // Cycles for 8 bits at a quarter, a sixteenth and a sixty-fourth of the oscillator clock: 1, 4
  // and 16 cycles a bit. The index is the mode in the low bits of SSP1CON1.
  const uint32_t times[3] = {8, 32, 128};
  for (uint8_t mode = 0; mode < 3; mode++) {
    pic_fixture_t t;
    pic16f1_t* p = t.pic.get();
    t.mem(PIC_SSP1CON1) = static_cast<uint8_t>(PIC_SSP1CON1_SSPEN | mode);
    pic16f1_write(p, PIC_SSP1BUF, 0x3C);
    // A write during a transfer sets WCOL and is dropped: the transfer goes on with 0x3C, and the
    // host sees one byte in all.
    pic16f1_write(p, PIC_SSP1BUF, 0x11);  // collision
    EXPECT_NE(t.mem(PIC_SSP1CON1) & PIC_SSP1CON1_WCOL, 0);
    pic16f1_run(p, times[mode] - 1);
    EXPECT_EQ(t.mem(PIC_PIR1) & PIC_PIR1_SSP1IF, 0) << int(mode);
    pic16f1_run(p, 1);
    EXPECT_NE(t.mem(PIC_PIR1) & PIC_PIR1_SSP1IF, 0) << int(mode);
    EXPECT_NE(t.mem(PIC_SSP1STAT) & PIC_SSP1STAT_BF, 0);
    // Reading SSP1BUF through the register rules clears BF, which the next check relies on.
    EXPECT_EQ(pic16f1_read(p, PIC_SSP1BUF), 0xC3);
    EXPECT_EQ(t.mem(PIC_SSP1STAT) & PIC_SSP1STAT_BF, 0);
    ASSERT_EQ(t.spi_sent.size(), 1u);
  }
  pic_fixture_t off;
  pic16f1_write(off.pic.get(), PIC_SSP1BUF, 0x3C);
  EXPECT_EQ(off.pic->flags & PIC16F1_FLAG_SPI, 0);
}

TEST(Pic16f1Serial, ConversionTakes96Cycles) {
  pic_fixture_t t;
  pic16f1_t* p = t.pic.get();
  // Right-aligned result: 0x21F splits into 0x02 and 0x1F. Left-aligned it would be 0x87 and 0xC0.
  t.mem(PIC_ADCON1) = 0x80;
  pic16f1_write(p, PIC_ADCON0, 0x7F);  // channel 31, GO, ADON
  pic16f1_run(p, 95);
  EXPECT_EQ(t.mem(PIC_PIR1) & PIC_PIR1_ADIF, 0);
  EXPECT_NE(t.mem(PIC_ADCON0) & PIC_ADCON0_GO, 0);
  pic16f1_run(p, 1);
  EXPECT_NE(t.mem(PIC_PIR1) & PIC_PIR1_ADIF, 0);
  EXPECT_EQ(t.mem(PIC_ADCON0) & PIC_ADCON0_GO, 0);
  EXPECT_EQ(t.mem(PIC_ADRESH), 0x02);
  EXPECT_EQ(t.mem(PIC_ADRESL), 0x1F);
  pic16f1_write(p, PIC_ADCON0, 0x7E);  // ADON clear: nothing starts
  EXPECT_EQ(p->flags & PIC16F1_FLAG_ADC, 0);
}

TEST(Pic16f1Serial, TransmitterFrameTimeAndFlags) {
  pic_fixture_t t;
  pic16f1_t* p = t.pic.get();
  pic16f1_write(p, PIC_SPBRGL, 9);
  pic16f1_write(p, PIC_TXSTA, PIC_TXSTA_TXEN | PIC_TXSTA_BRGH);
  // Ten bits a frame. With BRGH alone a bit takes 4 * (9 + 1) = 40 cycles, so a frame takes 400.
  // With BRG16 too it takes 0x0109 + 1 = 266 cycles, so a frame takes 2660. The frame time is
  // worked out anew when one of these registers is written.
  EXPECT_EQ(p->tx_frame, 4u * 10 * 10);
  pic16f1_write(p, PIC_BAUDCON, PIC_BAUDCON_BRG16);
  pic16f1_write(p, PIC_SPBRGH, 1);
  EXPECT_EQ(p->tx_frame, 1u * 266 * 10);
  pic16f1_write(p, PIC_TXREG, 0x41);
  // TXIF and TRMT are read through pic16f1_read, since the stored PIR1 byte does not carry TXIF.
  // Both are low right after the write, and TXIF is back after one frame time.
  EXPECT_EQ(pic16f1_read(p, PIC_PIR1) & PIC_PIR1_TXIF, 0);
  EXPECT_EQ(pic16f1_read(p, PIC_TXSTA) & PIC_TXSTA_TRMT, 0);
  pic16f1_run(p, 2660);
  EXPECT_NE(pic16f1_read(p, PIC_PIR1) & PIC_PIR1_TXIF, 0);
}

}  // namespace
