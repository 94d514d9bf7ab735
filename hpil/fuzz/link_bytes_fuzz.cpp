// libFuzzer harness of the bytes that come in on the links: the first byte
// chooses the PIL-Box's handshake answer and how the rest is cut into reads;
// the rest arrives as the PIL-Box's serial input (through pilbox_poll, on a
// link layer of memory) and as a TCP byte stream (through the pair decoder),
// and every frame goes into an HP-41 HP-IL controller. Nothing may crash,
// leak, or hand the chip a value that is no frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/hpil/hpil_port.h"
#include "core/nut/hpil_controller.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "hpil/link_codec.h"
#include "hpil/pilbox_link.h"

namespace {

struct input_t {
  const uint8_t* data;
  size_t size;
  size_t at;
  size_t chunk;
  uint64_t now;
};
input_t input;
link_serial_t* const PORT = (link_serial_t*)&input;

uint64_t now_ms() { return input.now += 7; }
link_serial_t* serial_open(const char*, uint32_t, bool) { return PORT; }
int serial_write(link_serial_t*, const uint8_t*, int size) { return size; }
int serial_read(link_serial_t*, uint8_t* data, int size) {
  size_t n = input.size - input.at;
  if (n > input.chunk) n = input.chunk;
  if (n > (size_t)size) n = (size_t)size;
  memcpy(data, input.data + input.at, n);
  input.at += n;
  return (int)n;
}
void serial_close(link_serial_t* port, bool) {
  if (port != PORT) abort();
}

const link_io_t memory_io = {
    .now_ms = now_ms,
    .serial_open = serial_open,
    .serial_write = serial_write,
    .serial_read = serial_read,
    .serial_close = serial_close,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->ops->new_processor(sim);
  chip_t* chip = hpil_chip_create(sim, nullptr, CHIP_KIND_HPIL, 0, 0);
  if (!chip) abort();
  hpil_chip_write(sim, chip, 0, (uint8_t)(data[0] & 0x70));  // listener, talker, controller
  input = {data + 1, size - 1, 0, (size_t)(data[0] & 7) + 1, 0};

  const link_io_t* previous = link_io_use(&memory_io);
  pilbox_link_t* link = pilbox_open(sim, chip, "COM1", 115200);
  if (!link) abort();
  for (int polls = 0; polls < 5000 && input.at < input.size && !link->closed; polls++) {
    if (polls % 3 == 0) hpil_chip_send(sim, chip, (hpil_frame_t)(0x400 + polls % 0x300));
    pilbox_poll(link);
  }
  pilbox_close(link);
  link_io_use(previous == link_io_platform() ? nullptr : previous);

  tcp_frame_decoder_t decoder{};
  for (size_t i = 1; i < size; i++) {
    uint32_t value = 0;
    if (!tcp_frame_decode(&decoder, data[i], &value)) continue;
    if (value >= 0x10000) abort();
    if (hpil_frame_valid(value)) hpil_port_receive(sim, chip, value);
  }
  sim_quit(sim);
  return 0;
}
