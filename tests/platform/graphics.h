// Graphics Output over a frame buffer in memory, with the modes of the emulator's displays.
// The protocol sits on the console-out handle; a test that wants the display to arrive later
// uninstalls it there before the product starts and installs it again.
#pragma once

#include <string>
#include <vector>

#include "uefi/protocol/graphics_output.h"

class PlatformGraphics {
 public:
  struct RESOLUTION {
    UINT32 Width;
    UINT32 Height;
  };
  static constexpr RESOLUTION kModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};
  static constexpr UINT32 kStartMode = 2;  // 1024 x 768

  PlatformGraphics();
  PlatformGraphics(const PlatformGraphics&) = delete;
  PlatformGraphics& operator=(const PlatformGraphics&) = delete;

  EFI_GRAPHICS_OUTPUT_PROTOCOL* Protocol() { return &instance_.Protocol; }

  // --- for tests
  UINT32 Width() const { return info_.HorizontalResolution; }
  UINT32 Height() const { return info_.VerticalResolution; }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Pixel(UINT32 x, UINT32 y) const;
  // How many pixels of the screen, or of a rectangle of it, have this colour.
  UINTN CountPixels(EFI_GRAPHICS_OUTPUT_BLT_PIXEL colour) const;
  UINT64 BltCount() const { return blts_; }
  UINT64 SetModeCount() const { return modeSets_; }
  // Writes the screen as a PNG (or, on a host without zlib, a binary PPM); false on failure.
  bool SaveScreenshot(const std::string& path) const;

  // --- the services
  EFI_STATUS QueryMode(UINT32 mode, UINTN* sizeOfInfo, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) const;
  EFI_STATUS SetMode(UINT32 mode);
  EFI_STATUS Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN sourceX,
                 UINTN sourceY, UINTN destinationX, UINTN destinationY, UINTN width, UINTN height, UINTN delta);

 private:
  struct INSTANCE {
    EFI_GRAPHICS_OUTPUT_PROTOCOL Protocol;
    PlatformGraphics* Owner;
  };
  bool OnScreen(UINTN x, UINTN y, UINTN width, UINTN height) const;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Screen(UINTN x, UINTN y) { return &frame_[y * Width() + x]; }
  static EFI_GRAPHICS_OUTPUT_MODE_INFORMATION InfoOf(UINT32 mode);

  INSTANCE instance_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  // Sized for the largest mode, so that the frame buffer stays where it is across modes.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> frame_;
  UINT64 blts_ = 0;
  UINT64 modeSets_ = 0;
};
