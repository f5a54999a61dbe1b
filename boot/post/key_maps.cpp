#include <iterator>

#include "boot/post/post_hooks.h"
#include "core/hii/display_services.h"
#include "uefi/protocol/simple_text_input.h"

namespace {

constexpr UINT32 kEitherShift = EFI_SHIFT_STATE_VALID | 0x03;

constexpr KEY_MAP_ENTRY gKeyMapTable[] = {
    {ACTION_SELECT, u'\r', ScanCode::Null, 0},
    {ACTION_NEXT, u'\t', ScanCode::Null, 0},
    {ACTION_PREVIOUS, u'\t', ScanCode::Null, kEitherShift},
    {ACTION_BACKSPACE, u'\b', ScanCode::Null, 0},
    {ACTION_MINUS, u'-', ScanCode::Null, 0},
    {ACTION_SPACE, u' ', ScanCode::Null, 0},
    {ACTION_PLUS, u'+', ScanCode::Null, 0},
    {ACTION_LEFT, 0, ScanCode::Left, 0},
    {ACTION_RIGHT, 0, ScanCode::Right, 0},
    {ACTION_UP, 0, ScanCode::Up, 0},
    {ACTION_DOWN, 0, ScanCode::Down, 0},
    {ACTION_ESCAPE, 0, ScanCode::Escape, 0},
    {ACTION_PAGE_UP, 0, ScanCode::PageUp, 0},
    {ACTION_PAGE_DOWN, 0, ScanCode::PageDown, 0},
    {ACTION_KEY_K, u'k', ScanCode::Null, 0},
    {ACTION_KEY_M, u'm', ScanCode::Null, 0},
    {ACTION_HOME, 0, ScanCode::Home, 0},
    {ACTION_END, 0, ScanCode::End, 0},
};
static_assert(std::size(gKeyMapTable) == 18);

// The colours of the text-mode controls, by the position of their out-parameter.
constexpr UINT8 kControlColors[15] = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                      0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

struct POINTER_ACTION {
  UINT32 EventCode;
  ACTION_CODE Action;
};
constexpr POINTER_ACTION kPointerMap[] = {{1, ACTION_ESCAPE},
                                          {2, ACTION_POINTER_EVENT_2},
                                          {4, ACTION_SELECT},
                                          {6, ACTION_POINTER_DRAG},
                                          {9, ACTION_POINTER_EVENT_9}};

bool IsLetter(CHAR16 c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

ACTION_CODE MapKeyToAction(KEY_RECORD* key) {
  if (!key) return ACTION_NONE;
  for (const KEY_MAP_ENTRY& entry : gKeyMapTable) {
    if (entry.UnicodeChar == key->UnicodeChar && entry.ScanCode == key->ScanCode &&
        ShiftStateMatches(key->ShiftState, entry.ShiftState)) {
      return static_cast<ACTION_CODE>(entry.Action);
    }
  }
  if (IsLetter(key->UnicodeChar)) return ACTION_LETTER;
  if (key->UnicodeChar >= u'0' && key->UnicodeChar <= u'9') return ACTION_DIGIT;
  return ACTION_NONE;
}

ACTION_CODE MapMouseToAction(POINTER_EVENT* event) {
  if (!event) return ACTION_NONE;
  for (const POINTER_ACTION& entry : kPointerMap) {
    if (entry.EventCode == event->EventCode) return entry.Action;
  }
  return ACTION_NONE;
}

EFI_STATUS GetControlColors(UINT8* c1, UINT8* c2, UINT8* c3, UINT8* c4, UINT8* c5, UINT8* c6, UINT8* c7, UINT8* c8,
                            UINT8* c9, UINT8* c10, UINT8* c11, UINT8* c12, UINT8* c13, UINT8* c14, UINT8* c15) {
  UINT8* const outputs[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15};
  for (UINTN i = 0; i < std::size(outputs); ++i) {
    if (outputs[i]) *outputs[i] = kControlColors[i];
  }
  return EFI_SUCCESS;
}
