// The path from the off-screen bitmap to the Graphics Output screen: copies of rectangles, and
// a capture of the whole screen that is put back after something else has drawn on it (a boot
// popup, a driver's own dialog).
#pragma once

#include "core/support/pool.h"
#include "gui/toolkit/view_element.h"
#include "uefi/protocol/graphics_output.h"

class CScreenBackingStore {
 public:
  // The screen of the setup session; null detaches it (every call then does nothing).
  void Attach(EFI_GRAPHICS_OUTPUT_PROTOCOL* output);
  EFI_GRAPHICS_OUTPUT_PROTOCOL* Output() const { return output_; }

  // Copies each rectangle of pixels (a buffer of the screen's size, rows of the screen's width)
  // to the same place on the screen. Rectangles are truncated to whole pixels and to the screen.
  EFI_STATUS CopyRects(UINT32 count, const UI_RECT* rects, const UINT32* pixels);
  // Keeps a copy of the whole screen in the mode now in force, replacing an earlier one.
  EFI_STATUS Capture();
  // Puts the last capture back; nothing without one, or after the mode has changed size.
  EFI_STATUS Restore();

 private:
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output_ = nullptr;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> capture_;
  UINT32 captureWidth_ = 0;
  UINT32 captureHeight_ = 0;
};

CScreenBackingStore& GetScreenBackingStore();
