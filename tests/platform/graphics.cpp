#include "tests/platform/graphics.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "tests/platform/platform.h"

#ifdef VEMO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr UINT32 kModeInformationVersion = 0;
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBlack = {0, 0, 0, 0};

PlatformGraphics& Self(EFI_GRAPHICS_OUTPUT_PROTOCOL* self) {
  Platform::Current().Events().RequireTplAtMost(TPL_NOTIFY, "a Graphics Output service");
  return *reinterpret_cast<PlatformGraphics**>(self + 1)[0];
}

EFI_STATUS EFIAPI QueryModeService(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, UINT32 mode, UINTN* size,
                                   EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  return Self(self).QueryMode(mode, size, info);
}
EFI_STATUS EFIAPI SetModeService(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, UINT32 mode) { return Self(self).SetMode(mode); }
EFI_STATUS EFIAPI BltService(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                             EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN sourceX, UINTN sourceY,
                             UINTN destinationX, UINTN destinationY, UINTN width, UINTN height, UINTN delta) {
  return Self(self).Blt(buffer, operation, sourceX, sourceY, destinationX, destinationY, width, height, delta);
}

bool SameColour(EFI_GRAPHICS_OUTPUT_BLT_PIXEL a, EFI_GRAPHICS_OUTPUT_BLT_PIXEL b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

void PutBigEndian32(std::vector<UINT8>& out, UINT32 value) {
  for (INT32 shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<UINT8>(value >> shift));
}

}  // namespace

PlatformGraphics::PlatformGraphics() {
  instance_ = INSTANCE{{QueryModeService, SetModeService, BltService, &mode_}, this};
  UINTN largest = 0;
  for (const RESOLUTION& r : kModes) largest = std::max<UINTN>(largest, UINTN{r.Width} * r.Height);
  frame_.assign(largest, kBlack);
  mode_.MaxMode = static_cast<UINT32>(std::size(kModes));
  mode_.Info = &info_;
  mode_.SizeOfInfo = sizeof(info_);
  mode_.FrameBufferBase = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(frame_.data());
  SetMode(kStartMode);
  modeSets_ = 0;
}

EFI_GRAPHICS_OUTPUT_MODE_INFORMATION PlatformGraphics::InfoOf(UINT32 mode) {
  const RESOLUTION& r = kModes[mode];
  return EFI_GRAPHICS_OUTPUT_MODE_INFORMATION{
      kModeInformationVersion, r.Width, r.Height, PixelBlueGreenRedReserved8BitPerColor, {}, r.Width};
}

EFI_GRAPHICS_OUTPUT_BLT_PIXEL PlatformGraphics::Pixel(UINT32 x, UINT32 y) const {
  if (x >= Width() || y >= Height()) return kBlack;
  return frame_[UINTN{y} * Width() + x];
}

UINTN PlatformGraphics::CountPixels(EFI_GRAPHICS_OUTPUT_BLT_PIXEL colour) const {
  return static_cast<UINTN>(std::count_if(frame_.begin(), frame_.begin() + UINTN{Width()} * Height(),
                                          [colour](EFI_GRAPHICS_OUTPUT_BLT_PIXEL p) { return SameColour(p, colour); }));
}

EFI_STATUS PlatformGraphics::QueryMode(UINT32 mode, UINTN* sizeOfInfo,
                                       EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) const {
  if (!sizeOfInfo || !info || mode >= mode_.MaxMode) return EFI_INVALID_PARAMETER;
  void* buffer = nullptr;
  // The caller frees the information with FreePool.
  if (Platform::Current().Memory().AllocatePool(EfiBootServicesData, sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION),
                                                &buffer) != EFI_SUCCESS)
    return EFI_OUT_OF_RESOURCES;
  *static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION*>(buffer) = InfoOf(mode);
  *info = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION*>(buffer);
  *sizeOfInfo = sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformGraphics::SetMode(UINT32 mode) {
  if (mode >= mode_.MaxMode) return EFI_UNSUPPORTED;
  mode_.Mode = mode;
  info_ = InfoOf(mode);
  mode_.FrameBufferSize =
      UINTN{info_.PixelsPerScanLine} * info_.VerticalResolution * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  std::fill(frame_.begin(), frame_.end(), kBlack);
  ++modeSets_;
  return EFI_SUCCESS;
}

bool PlatformGraphics::OnScreen(UINTN x, UINTN y, UINTN width, UINTN height) const {
  return x < Width() && y < Height() && width <= Width() - x && height <= Height() - y;
}

EFI_STATUS PlatformGraphics::Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation,
                                 UINTN sourceX, UINTN sourceY, UINTN destinationX, UINTN destinationY, UINTN width,
                                 UINTN height, UINTN delta) {
  if (operation >= EfiGraphicsOutputBltOperationMax || width == 0 || height == 0) return EFI_INVALID_PARAMETER;
  if (operation != EfiBltVideoToVideo && !buffer) return EFI_INVALID_PARAMETER;
  if (delta == 0) delta = width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  const UINTN pitch = delta / sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  const UINTN rowBytes = width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  ++blts_;
  switch (operation) {
    case EfiBltVideoFill:
      if (!OnScreen(destinationX, destinationY, width, height)) return EFI_INVALID_PARAMETER;
      for (UINTN y = 0; y < height; ++y) std::fill_n(Screen(destinationX, destinationY + y), width, buffer[0]);
      break;
    case EfiBltVideoToBltBuffer:
      if (!OnScreen(sourceX, sourceY, width, height)) return EFI_INVALID_PARAMETER;
      for (UINTN y = 0; y < height; ++y)
        memcpy(buffer + (destinationY + y) * pitch + destinationX, Screen(sourceX, sourceY + y), rowBytes);
      break;
    case EfiBltBufferToVideo:
      if (!OnScreen(destinationX, destinationY, width, height)) return EFI_INVALID_PARAMETER;
      for (UINTN y = 0; y < height; ++y)
        memcpy(Screen(destinationX, destinationY + y), buffer + (sourceY + y) * pitch + sourceX, rowBytes);
      break;
    case EfiBltVideoToVideo: {
      if (!OnScreen(sourceX, sourceY, width, height) || !OnScreen(destinationX, destinationY, width, height))
        return EFI_INVALID_PARAMETER;
      // Overlapping moves copy rows in the direction that does not overwrite what is still to come.
      const bool upwards = destinationY <= sourceY;
      for (UINTN i = 0; i < height; ++i) {
        const UINTN y = upwards ? i : height - 1 - i;
        memmove(Screen(destinationX, destinationY + y), Screen(sourceX, sourceY + y), rowBytes);
      }
      break;
    }
    default: return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

bool PlatformGraphics::SaveScreenshot(const std::string& path) const {
  std::vector<UINT8> rgb;
  rgb.reserve(UINTN{Width()} * Height() * 3 + Height());
#ifdef VEMO_HAVE_ZLIB
  constexpr UINT8 kNoFilter = 0;
  for (UINT32 y = 0; y < Height(); ++y) {
    rgb.push_back(kNoFilter);
    for (UINT32 x = 0; x < Width(); ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = Pixel(x, y);
      rgb.insert(rgb.end(), {p.Red, p.Green, p.Blue});
    }
  }
  uLongf packedSize = compressBound(rgb.size());
  std::vector<UINT8> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), rgb.size(), Z_BEST_SPEED) != Z_OK) return false;
  packed.resize(packedSize);

  // PNG (RFC 2083): signature, then IHDR, IDAT and IEND chunks, each with its CRC.
  std::vector<UINT8> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&file](const char* type, const std::vector<UINT8>& data) {
    PutBigEndian32(file, static_cast<UINT32>(data.size()));
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    PutBigEndian32(file, static_cast<UINT32>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
  };
  std::vector<UINT8> header;
  PutBigEndian32(header, Width());
  PutBigEndian32(header, Height());
  constexpr UINT8 kBitDepth = 8, kTrueColour = 2;
  header.insert(header.end(), {kBitDepth, kTrueColour, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
#else
  for (UINT32 y = 0; y < Height(); ++y)
    for (UINT32 x = 0; x < Width(); ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = Pixel(x, y);
      rgb.insert(rgb.end(), {p.Red, p.Green, p.Blue});
    }
  const std::string head = "P6\n" + std::to_string(Width()) + " " + std::to_string(Height()) + "\n255\n";
  std::vector<UINT8> file(head.begin(), head.end());
  file.insert(file.end(), rgb.begin(), rgb.end());
#endif
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
  return fclose(out) == 0 && written;
}
