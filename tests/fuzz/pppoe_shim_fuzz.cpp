// Any frame in either direction through the board's PPPoE shim: it reads and writes only inside
// the frame and its buffer, and what it sends or delivers is a whole frame of the kind it claims.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "board/net/pppoe_shim_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  PPPOE_SESSION_DATA session{};
  session.Connected = 1;
  session.ServerAddress[0] = 0x52;
  session.SessionId = 0x3412;
  // The first byte picks the direction and how much room the buffer has past the frame.
  const bool outbound = data[0] & 1;
  const UINTN spare = data[0] >> 1;
  std::vector<UINT8> frame(data + 1, data + size);
  UINTN length = frame.size();
  frame.resize(length + spare);
  const PppoeShim::Action action = outbound ? PppoeShim::Outbound(session, frame, frame.size(), &length)
                                            : PppoeShim::Inbound(session, frame, &length);
  if (length > frame.size()) std::abort();
  if (action == PppoeShim::Action::Send && (length < 22 || frame[12] != 0x88 || frame[13] != 0x64)) std::abort();
  if (action == PppoeShim::Action::Deliver && length < 14 + 20 && !(frame[12] == 0x08 && frame[13] == 0x06)) {
    std::abort();
  }
  return 0;
}
