// The POST display protocol: how the platform's boot manager and other drivers show POST
// messages, boxes, progress and menus, and start the boot flow (member 0).
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/graphics_output.h"

constexpr EFI_GUID POST_DISPLAY_PROTOCOL_GUID = {
    0x8A91B1E1, 0x56C7, 0x4ADC, {0xAB, 0xEB, 0x1C, 0x2C, 0xA1, 0x72, 0x9E, 0xFF}};

struct POST_HOT_KEY {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
  UINT32 ShiftState;
};
static_assert(sizeof(POST_HOT_KEY) == 8);

struct POST_MENU_ITEM;
using POST_MENU_CALLBACK = EFI_STATUS(EFIAPI*)(UINT64 userData, POST_MENU_ITEM* menu, UINT16* selection,
                                               POST_HOT_KEY* key);

struct POST_MENU_ITEM {
  UINT16 StringId;
  UINT16 Reserved1;
  POST_HOT_KEY HotKey;
  UINT8 Reserved2[4];
  POST_MENU_CALLBACK Callback;
  UINT64 UserData;
  UINT8 Attribute;  // 0 selectable; 1 to 3 not, 2 and 3 listed last, 3 also a menu hot key
  UINT8 Reserved3[7];
};
static_assert(sizeof(POST_MENU_ITEM) == 40);
static_assert(offsetof(POST_MENU_ITEM, Callback) == 16);
static_assert(offsetof(POST_MENU_ITEM, Attribute) == 32);

struct TEXT_BOX_FIELD {
  UINT16 PromptStringId;
  UINT8 MaximumLength;  // characters
  UINT8 InputKind;      // 1 digits, 2 letters, 3 both, 4 the caller's check, other: anything
  UINT8 Masked;
  UINT8 Reserved[3];
  CHAR16* Text;  // the initial text in, the result out
};
static_assert(sizeof(TEXT_BOX_FIELD) == 16);

using TEXT_BOX_CHECK = BOOLEAN(EFIAPI*)(UINT16 fieldIndex, CHAR16 character, const CHAR16* fieldText);

struct POST_DISPLAY_PROTOCOL {
  EFI_STATUS(EFIAPI* RunBootFlow)();
  EFI_STATUS(EFIAPI* PostPrintMessage)(const CHAR16* text);
  EFI_STATUS(EFIAPI* PostPrintMessageEx)(const CHAR16* text, UINTN mode);
  EFI_STATUS(EFIAPI* PostPrintGraphicsText)
  (const CHAR16* text, UINTN x, UINTN y, UINT32 mode, EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground,
   EFI_GRAPHICS_OUTPUT_BLT_PIXEL background);
  EFI_STATUS(EFIAPI* PostShowMessageBox)(const CHAR16* title, const CHAR16* message, UINT32 boxType, UINT8* selection);
  EFI_STATUS(EFIAPI* PostSwitchToTextScreen)();
  EFI_STATUS(EFIAPI* PostSetCursor)(UINTN column, UINTN row);
  EFI_STATUS(EFIAPI* PostGetCursor)(UINTN* column, UINTN* row);
  EFI_STATUS(EFIAPI* PostCreateProgressBar)(UINTN x, UINTN y, UINTN width, UINTN height, UINTN steps);
  EFI_STATUS(EFIAPI* PostStepProgressBar)();
  // Answers the POST_STATUS value itself.
  UINTN(EFIAPI* PostGetStatus)(void* a, void* b, void* c, void* d);
  EFI_STATUS(EFIAPI* PostShowInfoBox)(const CHAR16* title, const CHAR16* message, UINTN seconds, EFI_EVENT* event);
  EFI_STATUS(EFIAPI* PostSetAttribute)(UINT8 attribute);
  EFI_STATUS(EFIAPI* PostShowMenu)
  (EFI_HII_HANDLE hiiHandle, UINT16 titleId, UINT16 legendId, POST_MENU_ITEM* items, UINT16 itemCount,
   UINT16* selection);
  EFI_STATUS(EFIAPI* PostShowMessageBoxEx)
  (const CHAR16* title, const CHAR16* message, const CHAR16* legend, UINT32 colorScheme, UINT8 boxType,
   const UINT16* buttons, UINT16 buttonCount, const POST_HOT_KEY* hotKeys, UINT16 hotKeyCount, UINT8* selection,
   POST_HOT_KEY* key);
  EFI_STATUS(EFIAPI* PostShowProgressBox)
  (UINT8 action, const CHAR16* title, const CHAR16* message, const CHAR16* footer, UINTN percent, void** box,
   POST_HOT_KEY* key);
  EFI_STATUS(EFIAPI* PostGetAttribute)(UINT8* attribute);
  EFI_STATUS(EFIAPI* PostShowTextBox)
  (EFI_HII_HANDLE hiiHandle, UINT16 titleId, TEXT_BOX_FIELD* fields, UINT16 fieldCount, TEXT_BOX_CHECK check);
};
static_assert(sizeof(POST_DISPLAY_PROTOCOL) == 18 * sizeof(void*));

extern POST_DISPLAY_PROTOCOL gPostDisplayProtocol;

// The text attribute of POST messages.
extern UINT8 gPostTextAttribute;
// Cleared while setup runs: the message members then refuse.
extern UINT8 gPostMessagesEnabled;

// The POST progress bar, allocated with the setup data.
struct PROGRESS_BAR {
  UINTN X;
  UINTN Y;
  UINTN Width;  // a whole number of steps
  UINTN Height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* BackgroundColor;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* BorderColor;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* FillColor;
  UINTN StepWidth;
  UINTN FilledWidth;
  UINT8 Drawable;  // set when the quiet-boot screen starts
  UINT8 Created;
};
static_assert(sizeof(PROGRESS_BAR) == 80);

extern PROGRESS_BAR* gProgressBar;
