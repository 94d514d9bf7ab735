/*
 * Records what an HP-IL loop asks of a device so that tests can look at it afterwards. The
 * callbacks get the same hpil_test_device_t back from their user pointer and count or collect what
 * they are given. A frame enters through hpil_test_device_hook, which logs it and then absorbs it,
 * returns it unchanged, or hands it to hpil_device_frame with device_ops as the callbacks. The
 * loop_ops table offers the same object to the HP-75's loop configuration.
 */
#include "core/hpil/testsupport/hpil_test_device.h"

namespace {

hpil_test_device_t* of(void* user) { return (hpil_test_device_t*)user; }

void clear(void* user, hpil_device_t*) { of(user)->clears++; }
void listener_command(void* user, hpil_device_t*, int n) { of(user)->listener_commands.push_back(n); }
void talker_command(void* user, hpil_device_t*, int n) { of(user)->talker_commands.push_back(n); }

int32_t next_data(void* user, hpil_device_t*) {
  hpil_test_device_t* t = of(user);
  // With two bytes in data the third call returns HPIL_ETO, and an empty vector returns it at
  // once.
  return t->next < t->data.size() ? (int32_t)t->data[t->next++] : (int32_t)HPIL_ETO;
}

int32_t send_data(void* user, hpil_device_t* d) {
  hpil_test_device_t* t = of(user);
  // Rewinding makes a second request send the same data again from its first byte.
  t->next = 0;
  d->state = (uint8_t)(HPIL_STATE_TALKER | HPIL_SENDING_DATA);
  return next_data(user, d);
}

void take_data(void* user, hpil_device_t*, hpil_frame_t frame) { of(user)->taken.push_back(frame); }

const hpil_device_ops_t device_ops = {
    .clear = clear,
    .listener_command = listener_command,
    .talker_command = talker_command,
    .send_data = send_data,
    .next_data = next_data,
    .take_data = take_data,
    .status_bytes = 2,
};

void init(void* device) { of(device)->inits++; }
const char* path(void* device, int which) { return of(device)->path[which & 1].c_str(); }
bool read_only(void* device) { return of(device)->read_only; }
void set_path(void* device, int which, const char* text, bool ro) {
  hpil_test_device_t* t = of(device);
  t->path[which & 1] = text;
  t->read_only = ro;
  t->path_sets++;
}
void close(void* device) { of(device)->closes++; }
void bind(void* device, sim_t*) { of(device)->binds++; }

const hp75_loop_device_ops_t loop_ops = {
    .frame = hpil_test_device_hook,
    .init = init,
    .path = path,
    .read_only = read_only,
    .set_path = set_path,
    .close = close,
    .bind = bind,
    .save_state = nullptr,
    .restore_state = nullptr,
    .remount = nullptr,
    .free_device = nullptr,
};

}  // namespace

void hpil_test_device_init(hpil_test_device_t* device, const char* id, uint8_t default_address) {
  *device = hpil_test_device_t{};
  hpil_device_init(&device->block, default_address, 0x20, id);
}

int32_t hpil_test_device_hook(void* user, hpil_frame_t frame) {
  hpil_test_device_t* t = of(user);
  // Logged before the flags are tested, so absorbed and passive frames appear in seen as well;
  // absorb wins when both flags are set.
  t->seen.push_back(frame);
  if (t->absorb) return -1;
  if (t->passive) return frame;
  return hpil_device_frame(&t->block, &device_ops, t, frame);
}

const hp75_loop_device_ops_t* hpil_test_loop_ops() { return &loop_ops; }
