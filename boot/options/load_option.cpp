#include "boot/options/load_option.h"

#include "core/support/device_path.h"

std::optional<LOAD_OPTION_VIEW> ParseLoadOption(Bytes variable) {
  ByteReader in(variable);
  const auto attributes = in.Read<UINT32>();
  const auto pathLength = in.Read<UINT16>();
  const auto description = in.ReadWideString();
  const auto path = in.ReadBytes(pathLength);
  if (!in.Ok() || !IsValidDevicePath(path)) return std::nullopt;
  return LOAD_OPTION_VIEW{attributes, description, path, in.Rest()};
}
