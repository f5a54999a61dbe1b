// Device paths for the launch tests, built node by node.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "uefi/device_path.h"

namespace device_path_builders {

using PathBytes = std::vector<UINT8>;

inline const EFI_DEVICE_PATH_PROTOCOL* AsPath(const PathBytes& bytes) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes.data());
}

inline PathBytes Node(UINT8 type, UINT8 subType, const void* payload, UINTN size) {
  PathBytes node = {type, subType, static_cast<UINT8>(4 + size), 0};
  node.insert(node.end(), static_cast<const UINT8*>(payload), static_cast<const UINT8*>(payload) + size);
  return node;
}

// The nodes in order, then the end node.
inline PathBytes Path(std::initializer_list<PathBytes> nodes) {
  PathBytes path;
  for (const PathBytes& node : nodes) path.insert(path.end(), node.begin(), node.end());
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  return path;
}

inline PathBytes PciNode(UINT8 device) {
  const UINT8 payload[] = {0, device};
  return Node(DevicePathType::Hardware, 1, payload, sizeof(payload));
}

inline PathBytes FileNode(std::u16string_view name) {
  PathBytes payload(reinterpret_cast<const UINT8*>(name.data()),
                    reinterpret_cast<const UINT8*>(name.data() + name.size()));
  payload.insert(payload.end(), {0, 0});
  return Node(DevicePathType::Media, MediaSubType::FilePath, payload.data(), payload.size());
}

}  // namespace device_path_builders
