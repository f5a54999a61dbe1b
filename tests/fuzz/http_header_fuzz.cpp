// A response header comes from whatever answers on port 80: the parser reads only the received
// bytes, and a header it accepts ends inside them with a length within the cap.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>

#include "update/net/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes received(data, size);
  HTTP_RESPONSE_HEADER header = {};
  const EFI_STATUS status = HttpParseResponseHeader(received, &header);
  if (status == EFI_SUCCESS) {
    if (header.HeaderLength > size || header.StatusCode < 0 || header.StatusCode > 999) std::abort();
    if (header.ContentLength < -1 || header.ContentLength > static_cast<INT64>(kHttpMaxBodySize)) std::abort();
  } else if (status != EFI_NOT_READY && status != EFI_PROTOCOL_ERROR) {
    std::abort();
  }
  const INT32 code = GetResponseCode(received);
  if (code < -1 || code > 999) std::abort();
  return 0;
}
