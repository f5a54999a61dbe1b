#include "tests/platform/variables.h"

#include <string.h>

#include <algorithm>

namespace {

constexpr UINT32 kKnownAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                    EFI_VARIABLE_RUNTIME_ACCESS | EFI_VARIABLE_HARDWARE_ERROR_RECORD |
                                    EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS | EFI_VARIABLE_APPEND_WRITE;
constexpr UINT32 kEnhancedAuthenticatedAccess = 0x80;
constexpr UINT32 kAuthenticatedWriteAccess = 0x10;  // deprecated; refused by current firmware

std::u16string_view NameView(const CHAR16* name) { return std::u16string_view(name); }

}  // namespace

PLATFORM_VARIABLE* PlatformVariables::Lookup(std::u16string_view name, const EFI_GUID& guid) {
  for (PLATFORM_VARIABLE& variable : store_)
    if (variable.Guid == guid && variable.Name == name) return &variable;
  return nullptr;
}

const PLATFORM_VARIABLE* PlatformVariables::Lookup(std::u16string_view name, const EFI_GUID& guid) const {
  return const_cast<PlatformVariables*>(this)->Lookup(name, guid);
}

void PlatformVariables::Preset(std::u16string_view name, const EFI_GUID& guid, UINT32 attributes,
                               std::vector<UINT8> data) {
  if (PLATFORM_VARIABLE* existing = Lookup(name, guid)) {
    existing->Attributes = attributes;
    existing->Data = std::move(data);
    return;
  }
  store_.push_back(PLATFORM_VARIABLE{std::u16string(name), guid, attributes, std::move(data)});
}

std::optional<PLATFORM_VARIABLE> PlatformVariables::Find(std::u16string_view name, const EFI_GUID& guid) const {
  const PLATFORM_VARIABLE* variable = Lookup(name, guid);
  if (!variable) return std::nullopt;
  return *variable;
}

void PlatformVariables::Erase(std::u16string_view name, const EFI_GUID& guid) {
  std::erase_if(store_, [&](const PLATFORM_VARIABLE& v) { return v.Guid == guid && v.Name == name; });
}

void PlatformVariables::FailNthWrite(UINT64 nth, EFI_STATUS status) {
  failAt_ = nth ? writes_ + nth : 0;
  failStatus_ = status;
}

void PlatformVariables::RefuseWrites(std::u16string_view name, EFI_STATUS status) {
  AllowWrites(name);
  refused_.emplace_back(std::u16string(name), status);
}

void PlatformVariables::AllowWrites(std::u16string_view name) {
  std::erase_if(refused_, [&](const auto& entry) { return entry.first == name; });
}

EFI_STATUS PlatformVariables::Get(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* dataSize,
                                  void* data) const {
  if (!name || !guid || !dataSize) return EFI_INVALID_PARAMETER;
  const PLATFORM_VARIABLE* variable = Lookup(NameView(name), *guid);
  if (!variable) return EFI_NOT_FOUND;
  const UINTN size = variable->Data.size();
  // The attributes are returned with "Buffer Too Small" too (UEFI 2.10, section 8.2).
  if (attributes) *attributes = variable->Attributes;
  if (*dataSize < size) {
    *dataSize = size;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!data && size) return EFI_INVALID_PARAMETER;
  if (size) memcpy(data, variable->Data.data(), size);
  *dataSize = size;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformVariables::GetNextName(UINTN* nameSize, CHAR16* name, EFI_GUID* guid) const {
  if (!nameSize || !name || !guid) return EFI_INVALID_PARAMETER;
  // The name given must end within the buffer the caller says it has.
  const UINTN capacity = *nameSize / sizeof(CHAR16);
  UINTN length = 0;
  while (length < capacity && name[length]) ++length;
  if (length == capacity) return EFI_INVALID_PARAMETER;

  UINTN next = 0;
  if (length) {
    const PLATFORM_VARIABLE* current = Lookup(std::u16string_view(name, length), *guid);
    if (!current) return EFI_INVALID_PARAMETER;
    next = static_cast<UINTN>(current - store_.data()) + 1;
  }
  if (next >= store_.size()) return EFI_NOT_FOUND;
  const PLATFORM_VARIABLE& variable = store_[next];
  const UINTN needed = (variable.Name.size() + 1) * sizeof(CHAR16);
  if (*nameSize < needed) {
    *nameSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  memcpy(name, variable.Name.c_str(), needed);
  *guid = variable.Guid;
  *nameSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformVariables::Set(const CHAR16* name, const EFI_GUID* guid, UINT32 attributes, UINTN dataSize,
                                  const void* data) {
  ++writes_;
  if (!name || !name[0] || !guid) return EFI_INVALID_PARAMETER;
  if (attributes & ~(kKnownAttributes | kEnhancedAuthenticatedAccess | kAuthenticatedWriteAccess))
    return EFI_INVALID_PARAMETER;
  if ((attributes & EFI_VARIABLE_RUNTIME_ACCESS) && !(attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS))
    return EFI_INVALID_PARAMETER;
  if ((attributes & EFI_VARIABLE_HARDWARE_ERROR_RECORD) && !(attributes & EFI_VARIABLE_NON_VOLATILE))
    return EFI_INVALID_PARAMETER;
  if (attributes & kAuthenticatedWriteAccess) return EFI_UNSUPPORTED;
  // This store cannot check signatures, so it takes no authenticated writes.
  if (attributes & (EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS | kEnhancedAuthenticatedAccess))
    return EFI_SECURITY_VIOLATION;
  if (dataSize && !data) return EFI_INVALID_PARAMETER;

  if (failAt_ && writes_ == failAt_) {
    failAt_ = 0;
    return failStatus_;
  }
  const std::u16string_view key = NameView(name);
  for (const auto& [refusedName, status] : refused_)
    if (refusedName == key) return status;

  PLATFORM_VARIABLE* existing = Lookup(key, *guid);
  const bool append = (attributes & EFI_VARIABLE_APPEND_WRITE) != 0;
  const UINT32 stored = attributes & ~EFI_VARIABLE_APPEND_WRITE;
  const bool erase = !append && (dataSize == 0 || stored == 0);
  if (erase) {
    if (!existing) return EFI_NOT_FOUND;
    if (stored && stored != existing->Attributes) return EFI_INVALID_PARAMETER;
    Erase(key, *guid);
    return EFI_SUCCESS;
  }
  if (existing && stored != existing->Attributes) return EFI_INVALID_PARAMETER;
  if (append && dataSize == 0) return EFI_SUCCESS;

  const auto* bytes = static_cast<const UINT8*>(data);
  const UINTN total = (append && existing ? existing->Data.size() : 0) + dataSize;
  if (total > maxDataSize_) return EFI_OUT_OF_RESOURCES;
  if (append && existing) {
    existing->Data.insert(existing->Data.end(), bytes, bytes + dataSize);
  } else if (existing) {
    existing->Data.assign(bytes, bytes + dataSize);
  } else {
    store_.push_back(
        PLATFORM_VARIABLE{std::u16string(key), *guid, stored, std::vector<UINT8>(bytes, bytes + dataSize)});
  }
  return EFI_SUCCESS;
}

EFI_STATUS PlatformVariables::QueryInfo(UINT32 attributes, UINT64* maximumStorage, UINT64* remainingStorage,
                                        UINT64* maximumVariableSize) const {
  if (!maximumStorage || !remainingStorage || !maximumVariableSize || attributes == 0) return EFI_INVALID_PARAMETER;
  UINT64 used = 0;
  for (const PLATFORM_VARIABLE& v : store_) used += v.Data.size() + (v.Name.size() + 1) * sizeof(CHAR16);
  *maximumStorage = kStoreSize;
  *remainingStorage = used < kStoreSize ? kStoreSize - used : 0;
  *maximumVariableSize = maxDataSize_;
  return EFI_SUCCESS;
}
