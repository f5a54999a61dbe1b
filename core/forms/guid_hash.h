// Hashing of GUIDs for the look-up tables of the form build.
#pragma once

#include <cstring>
#include <functional>

#include "uefi/base.h"

struct GuidHash {
  UINTN operator()(const EFI_GUID& guid) const {
    UINT64 halves[2];
    std::memcpy(halves, &guid, sizeof(halves));
    return std::hash<UINT64>{}(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
  }
};
