// The look of the setup pages in one place: colours, type sizes and spacing on the 1024 x 768
// design screen. Every style table of the pages takes its values from here, so that the whole
// program changes together when one of them does.
//
// Dark and calm: a near-black ground, a graphite band for bars and panels, one cyan accent for
// focus and selection, muted grey for labels, white for values, red only for warnings.
#pragma once

#include "uefi/base.h"

namespace theme {

// Colours, 0xAARRGGBB.
constexpr UINT32 kGround = 0xFF111213;        // the screen behind everything
constexpr UINT32 kGroundRaised = 0xFF17181A;  // the page area, a shade above the ground
constexpr UINT32 kBand = 0xFF2B2C2D;          // bars, panels, dialog bands
constexpr UINT32 kBandHover = 0xFF36383A;     // a bar button under the pointer
constexpr UINT32 kRowFocus = 0xFF1F3B40;      // the background of the focused row
constexpr UINT32 kRowHover = 0xFF222426;      // the background of a row under the pointer
constexpr UINT32 kAccent = 0xFF1CECFE;        // focus, selection, the current tab
constexpr UINT32 kAccentDim = 0xFF138C97;     // a tab under the pointer
constexpr UINT32 kMuted = 0xFF9FA0A0;         // labels, prompts, help
constexpr UINT32 kLine = 0xFF777777;          // separators and frames
constexpr UINT32 kLineFaint = 0xFF3A3B3C;     // row separators
constexpr UINT32 kValue = 0xFFFFFFFF;         // values and titles
constexpr UINT32 kDisabled = 0xFF5C5D5E;      // greyed-out prompts and values
constexpr UINT32 kWarning = 0xFFE8433A;       // warnings only
constexpr UINT32 kScrim = 0xB3000000;         // the layer under a dialog or an overlay
constexpr UINT32 kTooltip = 0xF02B2C2D;       // the tooltip box
constexpr UINT32 kFaqPanel = 0x80FFFFFF;      // the FAQ panel: half-transparent white
constexpr UINT32 kFaqText = 0xFF000000;

// Type sizes in points at 1024 x 768.
constexpr UINT32 kTitleSize = 18;
constexpr UINT32 kTabSize = 15;
constexpr UINT32 kRowSize = 14;
constexpr UINT32 kBarSize = 13;
constexpr UINT32 kHelpSize = 13;
constexpr UINT32 kHeadingSize = 16;
constexpr UINT32 kSmallSize = 12;

// Spacing in pixels at 1024 x 768.
constexpr INT32 kMargin = 16;
constexpr INT32 kGap = 8;
constexpr UINT32 kRowHeight = 32;
constexpr UINT32 kBarHeight = 36;

}  // namespace theme
