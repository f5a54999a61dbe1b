/*
 * Loads, starts, exits and unloads images whose entry points are functions inside the test
 * process. Load matches a request against the registrations and builds a LOADED record, which
 * Install publishes on a new handle. Start runs the entry under setjmp, so that Exit, called from
 * within it, can jump back with a status; running_ tells which image may do so. Remove takes the
 * protocols off the handle before it frees the record, because their interfaces point into it.
 */
#include "tests/platform/images.h"

#include <string.h>

#include <algorithm>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"
#include "tests/platform/services.h"

namespace {

Platform& P() { return Platform::Current(); }

// Copies the path, so the caller's memory may go away afterwards. A null path becomes an empty
// vector, which PathOf turns back into null.
std::vector<UINT8> PathBytes(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!path) return {};
  const auto* bytes = reinterpret_cast<const UINT8*>(path);
  return std::vector<UINT8>(bytes, bytes + PlatformDevicePathSize(path));
}

// The result points into the vector and is valid only until its bytes are replaced or it is
// destroyed.
EFI_DEVICE_PATH_PROTOCOL* PathOf(std::vector<UINT8>& bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(bytes.data());
}

EFI_STATUS EFIAPI LoadImageService(BOOLEAN bootPolicy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path, void* source,
                                   UINTN sourceSize, EFI_HANDLE* image) {
  // The level is checked here and not in Load, so a direct call to the method skips the check. The
  // other three services work the same way.
  P().Events().RequireTplAtMost(TPL_APPLICATION, "LoadImage");
  return P().Images().Load(bootPolicy, parent, path, source, sourceSize, image);
}
EFI_STATUS EFIAPI StartImageService(EFI_HANDLE image, UINTN* exitDataSize, CHAR16** exitData) {
  P().Events().RequireTplAtMost(TPL_APPLICATION, "StartImage");
  return P().Images().Start(image, exitDataSize, exitData);
}
EFI_STATUS EFIAPI ExitService(EFI_HANDLE image, EFI_STATUS status, UINTN exitDataSize, CHAR16* exitData) {
  P().Events().RequireTplAtMost(TPL_CALLBACK, "Exit");
  return P().Images().Exit(image, status, exitDataSize, exitData);
}
EFI_STATUS EFIAPI UnloadImageService(EFI_HANDLE image) {
  P().Events().RequireTplAtMost(TPL_CALLBACK, "UnloadImage");
  return P().Images().Unload(image);
}

}  // namespace

void PlatformFillImageServices(EFI_BOOT_SERVICES* bs) {
  bs->LoadImage = LoadImageService;
  bs->StartImage = StartImageService;
  bs->Exit = ExitService;
  bs->UnloadImage = UnloadImageService;
}

PlatformImages::~PlatformImages() = default;

void PlatformImages::RegisterFile(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_IMAGE_ENTRY_POINT entry,
                                  PlatformImageKind kind) {
  // Bytes stays empty, since a file is matched by its path.
  registered_.push_back(REGISTERED{PathBytes(path), {}, entry, kind});
}

void PlatformImages::RegisterBuffer(std::span<const UINT8> bytes, EFI_IMAGE_ENTRY_POINT entry, PlatformImageKind kind) {
  // Path stays empty, and Load passes over empty paths when it is given no source buffer.
  registered_.push_back(REGISTERED{{}, std::vector<UINT8>(bytes.begin(), bytes.end()), entry, kind});
}

// A null handle finds nothing, even if a record's Handle is still null.
PlatformImages::LOADED* PlatformImages::Find(EFI_HANDLE image) {
  for (auto& loaded : loaded_)
    if (loaded->Handle == image && image) return loaded.get();
  return nullptr;
}

bool PlatformImages::IsLoaded(EFI_HANDLE image) const { return const_cast<PlatformImages*>(this)->Find(image); }

EFI_LOADED_IMAGE_PROTOCOL* PlatformImages::LoadedImage(EFI_HANDLE image) {
  LOADED* loaded = Find(image);
  return loaded ? &loaded->Protocol : nullptr;
}

EFI_HANDLE PlatformImages::Install(std::unique_ptr<LOADED> loaded) {
  // Set here, once FilePath has its final bytes. The record lives on the heap, so moving its
  // unique_ptr does not disturb the pointer.
  loaded->Protocol.FilePath = PathOf(loaded->FilePath);
  EFI_HANDLE handle = nullptr;
  if (EFI_ERROR(
          P().Handles().Install(&handle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &loaded->Protocol)))
    return nullptr;
  // The handle made by the first call gets the second protocol too. An image without a whole path
  // has a null interface here.
  if (EFI_ERROR(P().Handles().Install(&handle, &EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                      PathOf(loaded->WholePath)))) {
    // Undoes the first install, as the record is destroyed on return and the handle would keep a
    // pointer into it.
    P().Handles().Uninstall(handle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &loaded->Protocol);
    return nullptr;
  }
  loaded->Handle = handle;
  loaded_.push_back(std::move(loaded));
  return handle;
}

// The image must be loaded, as the result of Find is used unchecked. Pointers to its record are
// dead afterwards.
void PlatformImages::Remove(EFI_HANDLE image) {
  LOADED* loaded = Find(image);
  // Uninstall is given the same pointer as Install was; WholePath must therefore not change while
  // the image is loaded.
  P().Handles().Uninstall(image, &EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID, PathOf(loaded->WholePath));
  P().Handles().Uninstall(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &loaded->Protocol);
  std::erase_if(loaded_, [loaded](const auto& entry) { return entry.get() == loaded; });
}

EFI_HANDLE PlatformImages::AddRunningImage(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* filePath) {
  auto loaded = std::make_unique<LOADED>();
  loaded->Protocol.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  loaded->Protocol.SystemTable = P().SystemTable();
  loaded->Protocol.DeviceHandle = device;
  loaded->Protocol.ImageCodeType = EfiBootServicesCode;
  loaded->Protocol.ImageDataType = EfiBootServicesData;
  loaded->FilePath = PathBytes(filePath);
  loaded->Kind = PlatformImageKind::BootServiceDriver;
  // With no entry point to run, the image counts as started, so Start refuses it. It never enters
  // running_, so Exit refuses it too.
  loaded->Started = true;
  const EFI_HANDLE handle = Install(std::move(loaded));
  if (!handle) PlatformFail("the image handle could not be made");
  return handle;
}

void PlatformImages::SetSource(EFI_HANDLE image, EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* filePath) {
  LOADED* loaded = Find(image);
  if (!loaded) PlatformFail("SetSource(%p): not an image", image);
  loaded->Protocol.DeviceHandle = device;
  loaded->FilePath = PathBytes(filePath);
  // The assignment above may have moved the bytes, so the protocol's pointer is taken again.
  loaded->Protocol.FilePath = PathOf(loaded->FilePath);
}

EFI_STATUS PlatformImages::Load(BOOLEAN, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path, const void* source,
                                UINTN sourceSize, EFI_HANDLE* image) {
  // The parent must itself be a loaded image, for instance one from AddRunningImage.
  if (!image || !Find(parent)) return EFI_INVALID_PARAMETER;
  *image = nullptr;
  if (!source && !path) return EFI_NOT_FOUND;
  const REGISTERED* found = nullptr;
  const std::vector<UINT8> wanted = PathBytes(path);
  for (const REGISTERED& candidate : registered_) {
    const bool match =
        source ? candidate.Bytes.size() == sourceSize && memcmp(candidate.Bytes.data(), source, sourceSize) == 0
               : !candidate.Path.empty() && candidate.Path == wanted;
    // The search goes on after a match, so the latest registration wins and a test can replace an
    // earlier one.
    if (match) found = &candidate;
  }
  if (!found) return source ? EFI_LOAD_ERROR : EFI_NOT_FOUND;
  // Loading counts as an allocation, so the failures that tests set up in PlatformMemory reach it
  // as well.
  if (!P().Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;

  auto loaded = std::make_unique<LOADED>();
  loaded->Protocol.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  loaded->Protocol.ParentHandle = parent;
  loaded->Protocol.SystemTable = P().SystemTable();
  loaded->Protocol.ImageCodeType = found->Kind == PlatformImageKind::Application ? EfiLoaderCode : EfiBootServicesCode;
  loaded->Protocol.ImageDataType = found->Kind == PlatformImageKind::Application ? EfiLoaderData : EfiBootServicesData;
  loaded->Entry = found->Entry;
  loaded->Kind = found->Kind;
  // Kept even when a source buffer chose the image: the path then only tells where it came from.
  loaded->WholePath = wanted;
  // The device is the handle whose device path is the longest start of the path.
  EFI_DEVICE_PATH_PROTOCOL* remaining = path;
  EFI_HANDLE device = nullptr;
  // LocateDevicePath moves remaining past the part that the device covers. For a disk, partition
  // and file path with a handle on the partition, FilePath keeps only the file part.
  if (path && P().Handles().LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL_GUID, &remaining, &device) == EFI_SUCCESS) {
    loaded->Protocol.DeviceHandle = device;
    loaded->FilePath = PathBytes(remaining);
  } else {
    loaded->FilePath = wanted;
  }
  *image = Install(std::move(loaded));
  return *image ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS PlatformImages::Start(EFI_HANDLE image, UINTN* exitDataSize, CHAR16** exitData) {
  LOADED* loaded = Find(image);
  // An image starts once; a driver that stayed loaded cannot be started again.
  if (!loaded || loaded->Started) return EFI_INVALID_PARAMETER;
  loaded->Started = true;
  loaded->ExitTo = std::make_unique<EXIT_POINT>();
  loaded->ExitDataSize = 0;
  loaded->ExitData = nullptr;
  running_.push_back(loaded);
  EFI_STATUS status;
  // The first pass gets 0 and calls the entry. The longjmp in Exit comes back here with 1, and the
  // status is then the one Exit stored.
  if (setjmp(loaded->ExitTo->Buffer) == 0) {
    status = loaded->Entry(image, P().SystemTable());
  } else {
    status = loaded->ExitStatus;
  }
  running_.pop_back();
  loaded->ExitTo.reset();
  starts_.push_back(PLATFORM_IMAGE_START{image, status});
  // Copied out before Remove, which destroys the record. The exit data itself is passed on as the
  // pointer Exit received.
  if (exitDataSize) *exitDataSize = loaded->ExitDataSize;
  if (exitData) *exitData = loaded->ExitData;
  // An application leaves when it returns; a driver stays unless it failed.
  if (loaded->Kind == PlatformImageKind::Application || EFI_ERROR(status)) Remove(image);
  return status;
}

EFI_STATUS PlatformImages::Exit(EFI_HANDLE image, EFI_STATUS status, UINTN exitDataSize, CHAR16* exitData) {
  LOADED* loaded = Find(image);
  if (!loaded) return EFI_INVALID_PARAMETER;
  // An image that was loaded but not started has no frame to return to, so it is simply unloaded.
  if (!loaded->Started) {
    Remove(image);
    return EFI_SUCCESS;
  }
  // Only the innermost running image may exit. If A started B, A cannot exit until B has returned,
  // since the jump would skip B's Start and leave B in running_.
  if (running_.empty() || running_.back() != loaded) return EFI_INVALID_PARAMETER;
  loaded->ExitStatus = status;
  loaded->ExitDataSize = exitData ? exitDataSize : 0;
  loaded->ExitData = exitData;
  longjmp(loaded->ExitTo->Buffer, 1);
}

EFI_STATUS PlatformImages::Unload(EFI_HANDLE image) {
  LOADED* loaded = Find(image);
  if (!loaded) return EFI_INVALID_PARAMETER;
  if (loaded->Started) {
    // A started image can be unloaded only if it has set its own Unload function, and an error
    // from that function keeps it loaded.
    if (!loaded->Protocol.Unload) return EFI_UNSUPPORTED;
    const EFI_STATUS status = loaded->Protocol.Unload(image);
    if (EFI_ERROR(status)) return status;
  }
  Remove(image);
  return EFI_SUCCESS;
}
