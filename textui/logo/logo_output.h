// The output buffer that both logo decoders fill, with one set of rules: no buffer from the
// caller means a new pool block of the needed size, which becomes the caller's to free once the
// decode succeeded; a caller's buffer must hold the needed size. A decode that fails frees the
// block it allocated and leaves the caller's pointer null; a caller's buffer is never freed.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

// Logos of this many pixels or more are refused, before anything is allocated.
constexpr UINT64 kLogoMaxPixels = 0x40000000;
constexpr UINTN kLogoBytesPerPixel = sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);

class LogoOutput {
 public:
  LogoOutput(EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize) : blt_(blt), bltSize_(bltSize) {}
  ~LogoOutput();
  LogoOutput(const LogoOutput&) = delete;
  LogoOutput& operator=(const LogoOutput&) = delete;

  // EFI_OUT_OF_RESOURCES when a new block cannot be had; EFI_BUFFER_TOO_SMALL, with the needed
  // size in the caller's size, when the caller's buffer is smaller.
  EFI_STATUS Take(UINTN neededBytes);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Pixels() const { return *blt_; }
  // The decode succeeded: a new block now belongs to the caller.
  void Keep() { allocated_ = false; }

 private:
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt_;
  UINTN* bltSize_;
  bool allocated_ = false;
};
