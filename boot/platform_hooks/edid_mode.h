// The graphics mode from the display's EDID, for boards whose users asked setup to keep the
// display's own resolution.
#pragma once

#include <optional>
#include <span>

#include "uefi/base.h"

struct DISPLAY_SIZE {
  UINT32 Width;
  UINT32 Height;
};

// The preferred timing of a 128-byte EDID block, when its feature byte says it has one.
std::optional<DISPLAY_SIZE> EdidPreferredSize(std::span<const UINT8> edid);

// Of the modes, the last of exactly the preferred size, else the last of the same aspect ratio,
// else the last 1024 x 768 (the only choice without a preferred size); no value when none fits.
std::optional<UINT32> ChooseDisplayMode(std::span<const DISPLAY_SIZE> modes, std::optional<DISPLAY_SIZE> preferred);

// Handler of HOOK_BEFORE_LEGACY_BOOT and HOOK_BEFORE_EFI_BOOT, and a step of the POST logo.
UINTN SetGraphicsModeFromEdid();
