// The common frame handling of a virtual HP-IL device: commands, ready
// frames, identify frames and the data frames that pass a talker or reach a
// listener.
#include "core/hpil/hpil_device.h"

#include <cstring>

namespace {

// ADDRESS_KEEP holds on to bit 7, the assigned mark, along with the five address bits.
enum : uint8_t { ADDRESS_BITS = 0x1F, ADDRESS_KEEP = 0x9F, SENDING_MASK = 0x03, ACTIVE_MASK = 0xC0 };

uint8_t sending_mode(const hpil_device_t* d) { return d->state & SENDING_MASK; }

void set_sending_mode(hpil_device_t* d, uint8_t mode) { d->state = (uint8_t)((d->state & ~SENDING_MASK) | mode); }

// Both role bits are compared, so a state with listener and talker set together would count as
// neither.
bool active_talker(const hpil_device_t* d) { return (d->state & ACTIVE_MASK) == HPIL_STATE_TALKER; }

bool active_listener(const hpil_device_t* d) { return (d->state & ACTIVE_MASK) == HPIL_STATE_LISTENER; }

// A device with an assigned secondary address is not active after its primary address alone; it
// waits for the SAD frame that completes it.
uint8_t addressed_state(const hpil_device_t* d, uint8_t waiting, uint8_t active) {
  return (d->secondary & HPIL_ADDRESS_ASSIGNED) ? waiting : active;
}

void command(hpil_device_t* d, const hpil_device_ops_t* ops, void* user, hpil_frame_t f) {
  // Bits 7-5 pick the command group and bits 4-0 are its number: 425 hex gives group 1 and n = 5,
  // listen address 5.
  int n = f & ADDRESS_BITS;
  bool own = n == (d->primary & ADDRESS_BITS);
  switch ((f >> 5) & 7) {
    case 0:
      if ((f == HPIL_SDC && (d->state & HPIL_STATE_LISTENER)) || f == HPIL_DCL) {
        if (ops->clear) ops->clear(user, d);
      }
      break;
    case 1:
      if (f == HPIL_UNL) {
        // The mask 50 hex keeps the two talker bits and drops the listener bits and the sending
        // mode.
        if (d->state & (HPIL_STATE_LISTENER | HPIL_STATE_LISTENER_SECONDARY)) d->state &= 0x50;
      } else if (!(d->state & HPIL_STATE_LISTENER) && own) {
        // The whole state is replaced, so a talker told to listen stops talking. A device that
        // already listens does not get here.
        d->state = addressed_state(d, HPIL_STATE_LISTENER_SECONDARY, HPIL_STATE_LISTENER);
      }
      break;
    case 2:
      // A talk address for another device, or UNT, ends this device's talker role, so that one
      // talker remains on the loop.
      if (own && f != HPIL_UNT) {
        d->state = addressed_state(d, HPIL_STATE_TALKER_SECONDARY, HPIL_STATE_TALKER);
      } else if (d->state & (HPIL_STATE_TALKER | HPIL_STATE_TALKER_SECONDARY)) {
        d->state &= 0xA0;
      }
      break;
    case 3:
      // The shift by two turns a waiting bit into its active one, 20 to 80 hex or 10 to 40 hex; a
      // secondary address that differs drops the state to 0.
      if (d->state & (HPIL_STATE_LISTENER_SECONDARY | HPIL_STATE_TALKER_SECONDARY))
        d->state = n == (d->secondary & ADDRESS_BITS) ? (uint8_t)(d->state << 2) : 0;
      break;
    case 4:
      if (f == HPIL_IFC) {
        d->state = 0;
      } else if (f == HPIL_AAU) {
        d->primary = d->default_address;
        // With no secondary address left, the next matching talk or listen address makes the
        // device active at once.
        d->secondary = 0;
      }
      break;
    case 5:
      if (ops->listener_command) ops->listener_command(user, d, n);
      break;
    case 6:
      if (ops->talker_command) ops->talker_command(user, d, n);
      break;
    default: break;
  }
}

// The status byte the count of bytes left points at; none past the two the
// status holds.
uint8_t status_byte(const hpil_device_t* d) {
  // With two bytes left the shift is 8, the high byte; with one it is 0; with none it is negative
  // and the answer is 0.
  int shift = 8 * (d->status_left - 1);
  return shift >= 0 && shift < 16 ? (uint8_t)(d->status >> shift) : 0;
}

// A ready frame of the talker group (data byte below 80 hex) to the active talker.
int32_t talker_ready(hpil_device_t* d, const hpil_device_ops_t* ops, void* user, hpil_frame_t f) {
  switch (f) {
    case HPIL_NRD:
      // Answer mode has talker_data follow the next matching data frame with ETO, and the cleared
      // counters drop status or ID bytes still to go.
      d->state = HPIL_STATE_TALKER | HPIL_SENDING_ANSWER;
      d->id_position = 0;
      d->status_left = 0;
      return f;
    case HPIL_SDA: return ops->send_data ? ops->send_data(user, d) : f;
    case HPIL_SST:
      // For two status bytes and a status of 1234 hex, 12 goes out here, next_text then sends 34,
      // and ETO ends the answer.
      d->status_left = ops->status_bytes ? ops->status_bytes : 1;
      d->state = HPIL_STATE_TALKER | HPIL_SENDING_TEXT;
      return status_byte(d);
    case HPIL_SDI:
      if (!d->id[0]) return f;
      // Character 0 is the answer to SDI itself, so next_text continues from position 1.
      d->id_position = 1;
      d->state = HPIL_STATE_TALKER | HPIL_SENDING_TEXT;
      return (uint8_t)d->id[0];
    case HPIL_SAI:
      d->state = HPIL_STATE_TALKER | HPIL_SENDING_ANSWER;
      return d->accessory_id;
    default: return f;
  }
}

hpil_frame_t ready(hpil_device_t* d, const hpil_device_ops_t* ops, void* user, hpil_frame_t f) {
  uint8_t b = (uint8_t)f;
  if (b < 0x80) {
    if (!active_talker(d)) return f;
    int32_t out = talker_ready(d, ops, user, f) & (HPIL_FRAME_LIMIT - 1);
    // An answer is remembered so that talker_data can compare it when it returns; a ready frame
    // that merely passes is not.
    if (out != f) d->last_sent = (hpil_frame_t)out;
    return (hpil_frame_t)out;
  }
  bool free_primary = !(d->primary & HPIL_ADDRESS_ASSIGNED);
  if (b <= 0x9E) {
    // An unassigned device keeps the address, bit 7 included, and offers the next one: 580 hex
    // stores 80 and passes on 581. 59F is outside the range, so it goes round untaken.
    if (!free_primary || d->secondary != 0) return f;
    d->primary = b;
    return (hpil_frame_t)(f + 1);
  }
  if (b >= 0xA0 && b <= 0xBE && d->extended) {
    // The primary address is taken after a secondary one has been assigned, and the same one
    // serves several devices, so the frame is not counted up. A5 hex is stored as 85.
    if (free_primary && (d->secondary & HPIL_ADDRESS_ASSIGNED)) d->primary = b & ADDRESS_KEEP;
    return f;
  }
  if (b >= 0xC0 && b <= 0xDE && d->extended && free_primary) {
    // C3 hex is stored as 83, and C4 goes on to the next device.
    d->secondary = b & ADDRESS_KEEP;
    return (hpil_frame_t)(f + 1);
  }
  return f;
}

// The next frame of sending mode 3: status bytes, then device ID characters.
int32_t next_text(hpil_device_t* d) {
  int32_t next = HPIL_ETO;
  if (d->status_left) {
    d->status_left--;
    // The byte counted off here is the one that just came back, so the count now points at the
    // next.
    if (d->status_left) next = status_byte(d);
  }
  if (d->id_position) {
    // The bound and the terminating zero both end the ID text.
    uint8_t c = d->id_position < HPIL_DEVICE_ID_MAX ? (uint8_t)d->id[d->id_position] : 0;
    if (c) {
      next = c;
      d->id_position++;
    } else {
      d->id_position = 0;
    }
  }
  // ETO goes out once both counters have run down.
  return d->status_left || d->id_position ? next : HPIL_ETO;
}

// A data frame that came back to the active talker: the next one it sends.
hpil_frame_t talker_data(hpil_device_t* d, const hpil_device_ops_t* ops, void* user, hpil_frame_t f) {
  uint8_t mode = sending_mode(d);
  // With nothing being sent, the talker passes the frame on and just remembers it.
  if (mode == HPIL_SENDING_IDLE) {
    d->last_sent = f;
    return f;
  }
  hpil_frame_t out;
  // The service request bit is left out of the comparison, because another device may set it on
  // the way round. Other differences stop the sending with ETE.
  if ((f ^ d->last_sent) & ~HPIL_SRQ_BIT & (HPIL_FRAME_LIMIT - 1)) {
    set_sending_mode(d, HPIL_SENDING_IDLE);
    out = HPIL_ETE;
  } else {
    int32_t next = HPIL_ETO;
    if (mode == HPIL_SENDING_DATA && ops->next_data) next = ops->next_data(user, d);
    if (mode == HPIL_SENDING_TEXT) next = next_text(d);
    // A service request that came in is carried over to the next byte. ETO has bit 8 set already,
    // so the test below still recognises it.
    out = (hpil_frame_t)((next | (f & HPIL_SRQ_BIT)) & (HPIL_FRAME_LIMIT - 1));
    if (out == HPIL_ETO) set_sending_mode(d, HPIL_SENDING_IDLE);
  }
  d->last_sent = out;
  return out;
}

}  // namespace

void hpil_device_init(hpil_device_t* device, uint8_t default_address, uint8_t accessory_id, const char* id) {
  memset(device, 0, sizeof *device);
  device->default_address = default_address;
  device->primary = default_address;
  device->accessory_id = accessory_id;
  if (id) {
    // One byte less than the field is copied, so the zero from memset ends the text.
    size_t n = strnlen(id, HPIL_DEVICE_ID_MAX - 1);
    memcpy(device->id, id, n);
  }
}

hpil_frame_t hpil_device_frame(hpil_device_t* device, const hpil_device_ops_t* ops, void* user, hpil_frame_t frame) {
  hpil_frame_t f = frame & (HPIL_FRAME_LIMIT - 1);
  switch (hpil_frame_class(f)) {
    case HPIL_COMMAND: command(device, ops, user, f); return f;
    case HPIL_READY: return ready(device, ops, user, f);
    case HPIL_IDENTIFY: return f;
    case HPIL_DATA: break;
  }
  if (active_talker(device)) f = talker_data(device, ops, user, f);
  // A listener reads the byte without changing it, so listeners further on and the sender see the
  // same frame.
  if (active_listener(device) && ops->take_data) ops->take_data(user, device, f);
  return f;
}
