// Strings of the HII database: the HII protocols, a string by id in the best language, storing
// one text in one or every language, and how wide a text is on the screen.
//
// The language strings are fetched in is the platform language that PlatformLangGet keeps
// (core/support/hii_language.h), "en-US" when the platform has none. That cache is the only one:
// after a change of language, PlatformLangGet(true) reads it again and every string fetched from
// then on, by the text screens and the graphical front end alike, follows it.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/graphics_output.h"
#include "uefi/protocol/hii_config_routing.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/protocol/hii_font.h"
#include "uefi/protocol/hii_string.h"

// A handle argument of all ones names the driver's own strings (gSetupHiiHandle).
inline const EFI_HII_HANDLE kOwnStrings = reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0});
// What the string-storing services answer when they could not store.
constexpr EFI_STRING_ID kNoStringId = 0xFFFF;
// StringDisplayWidth answers cells times this (the height of a POST text cell in pixels);
// callers divide by it.
constexpr UINTN kCellWidthUnit = 19;

extern EFI_HII_FONT_PROTOCOL* gHiiFont;
extern EFI_HII_DATABASE_PROTOCOL* gHiiDatabase;
extern EFI_HII_STRING_PROTOCOL* gHiiString;
extern EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiConfigRouting;

// Locates the HII Font, Database, String and Config Routing protocols once and keeps them; the
// first failure.
EFI_STATUS HiiLocateProtocols();

// A new string, or null: the given language (null: the platform's), else the languages the
// package list falls back to, else "en-US".
CHAR16* HiiLoadString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* language);
// Stores text under id (0: a new string) in the package list's best language for language.
// The id used, or kNoStringId.
EFI_STRING_ID HiiStoreString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* language, const CHAR16* text);
// Stores an empty text under id in every language the setup offers.
void HiiStringClearAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id);
// Stores text under id in every language the setup offers, in order; id 0 creates the string
// with the first language that takes it. The last id used.
EFI_STRING_ID HiiStoreStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* text);

// Text cells times kCellWidthUnit: a glyph 8 pixels wide is one cell, 16 pixels two. The glyph
// widths come from the HII Font protocol and are kept. 0 for null or without the font.
UINTN StringDisplayWidth(const CHAR16* text);
void StringDisplayWidthFreeCache();
// The width in cells of a string, and of its widest line (lines end at CR LF).
UINT64 HiiStringCellWidth(EFI_HII_HANDLE handle, EFI_STRING_ID id);
UINT64 HiiStringMaxLineWidth(EFI_HII_HANDLE handle, EFI_STRING_ID id);

// Renders a text into a new bitmap of its first line's width and height (the caller frees it).
EFI_STATUS StringToImage(const CHAR16* text, EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground,
                         EFI_GRAPHICS_OUTPUT_BLT_PIXEL background, UINTN* width, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** bitmap,
                         UINTN* height);

// The title and help string ids of a form set that the form parser collected;
// EFI_INVALID_PARAMETER for a handle it did not collect.
EFI_STATUS FormSetGetTitleHelp(EFI_HII_HANDLE handle, EFI_STRING_ID* title, EFI_STRING_ID* help);
