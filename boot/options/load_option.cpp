#include "boot/options/load_option.h"

#include "core/support/device_path.h"

namespace {

// Well formed, and ended by an end node of the standard 4 bytes, so that a copy of the path,
// which ends in such a node, has exactly its bytes.
bool IsWholeDevicePath(Bytes path) {
  return IsValidDevicePath(path) &&
         DevicePathSize(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path.data())) == path.size();
}

}  // namespace

std::optional<LOAD_OPTION_VIEW> ParseLoadOption(Bytes variable) {
  ByteReader in(variable);
  const auto attributes = in.Read<UINT32>();
  const auto pathLength = in.Read<UINT16>();
  const auto description = in.ReadWideString();
  const auto path = in.ReadBytes(pathLength);
  if (!in.Ok() || !IsWholeDevicePath(path)) return std::nullopt;
  return LOAD_OPTION_VIEW{attributes, description, path, in.Rest()};
}
