// HTTP/1.1 messages of the update download: the one GET request, and the status line and
// header block of its response (RFC 9112). Bodies are delimited by Content-Length only.
#pragma once

#include "runtime/bytes.h"
#include "uefi/base.h"

constexpr UINTN kHttpRequestBufferSize = 1024;
// Paths are copied into a buffer of this size with their terminator.
constexpr UINTN kHttpMaxPathLength = 127;
constexpr UINTN kHttpMaxHostLength = 255;
// The largest body the client accepts: an archive with its image and some room.
constexpr UINT64 kHttpMaxBodySize = 64ull * 1024 * 1024;
constexpr INT32 kHttpStatusOk = 200;

// Builds "GET <path> HTTP/1.1" with the client's fixed headers into Buffer (kHttpRequestBufferSize
// bytes, NUL-terminated) and sets *Length to the request's length without the NUL.
// EFI_INVALID_PARAMETER for an empty or over-long host or path, or one holding a blank or a
// control character, which would break the request line.
EFI_STATUS HttpBuildGet(const CHAR8* Host, const CHAR8* Path, CHAR8* Buffer, UINTN* Length);

struct HTTP_RESPONSE_HEADER {
  INT32 StatusCode;     // -1 when the status line is malformed
  INT64 ContentLength;  // -1 when the header block has none
  UINTN HeaderLength;   // through the blank line that ends the header block
};

// Parses the status line and header block at the start of Received. EFI_NOT_READY while the
// blank line that ends the block has not arrived; EFI_SUCCESS once it has, with *Header filled;
// EFI_PROTOCOL_ERROR for a malformed status line or a Content-Length that is not a number or is
// above kHttpMaxBodySize. Header names match in any case.
EFI_STATUS HttpParseResponseHeader(Bytes Received, HTTP_RESPONSE_HEADER* Header);

// The status code of the status line that begins with "HTTP/" somewhere in Text: the three
// digits that follow the version and a blank; -1 when there is no such status line.
INT32 GetResponseCode(Bytes Text);

// Dotted-quad text to an address; *Address (when not null) is written only for a valid text:
// four decimal parts up to 255, then the end of the text or a blank.
EFI_STATUS TextToIPv4(const CHAR16* Text, EFI_IPv4_ADDRESS* Address);
