// The consoles: Simple Text Output over a grid of cells, and a keyboard whose key queue the
// test fills, behind Simple Text Input and Simple Text Input Ex.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "uefi/protocol/simple_text_input.h"
#include "uefi/protocol/simple_text_output.h"

struct PLATFORM_TEXT_CELL {
  CHAR16 Char;
  UINT8 Attribute;
};

class PlatformTextOutput {
 public:
  struct TEXT_MODE {
    UINT32 Columns;
    UINT32 Rows;
    bool Supported;
  };
  // Mode 0 is 80 x 25 as the standard requires; mode 1 (80 x 50) is absent, as it often is.
  static constexpr TEXT_MODE kModes[] = {{80, 25, true}, {80, 50, false}, {100, 31, true}};

  PlatformTextOutput();
  PlatformTextOutput(const PlatformTextOutput&) = delete;
  PlatformTextOutput& operator=(const PlatformTextOutput&) = delete;

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Protocol() { return &instance_.Protocol; }

  // --- for tests
  UINT32 Columns() const { return kModes[mode_.Mode].Columns; }
  UINT32 Rows() const { return kModes[mode_.Mode].Rows; }
  const SIMPLE_TEXT_OUTPUT_MODE& Mode() const { return mode_; }
  PLATFORM_TEXT_CELL Cell(UINTN column, UINTN row) const;
  std::u16string Row(UINTN row) const;
  std::string RowAscii(UINTN row) const;  // characters past ASCII read as '?'
  std::vector<UINT8> RowAttributes(UINTN row) const;
  // The first cell where `text` starts, as (column, row).
  std::optional<std::pair<UINTN, UINTN>> Find(std::u16string_view text) const;
  std::string Dump() const;  // the whole screen in ASCII, one line per row, for messages

  // --- the services
  EFI_STATUS Reset();
  EFI_STATUS OutputString(const CHAR16* text);
  EFI_STATUS QueryMode(UINTN mode, UINTN* columns, UINTN* rows) const;
  EFI_STATUS SetMode(UINTN mode);
  EFI_STATUS SetAttribute(UINTN attribute);
  EFI_STATUS ClearScreen();
  EFI_STATUS SetCursorPosition(UINTN column, UINTN row);
  EFI_STATUS EnableCursor(BOOLEAN visible);

 private:
  struct INSTANCE {
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Protocol;  // first: the services find the instance from This
    PlatformTextOutput* Owner;
  };
  void NewLine();
  PLATFORM_TEXT_CELL& At(UINTN column, UINTN row) { return cells_[row * Columns() + column]; }

  INSTANCE instance_;
  SIMPLE_TEXT_OUTPUT_MODE mode_{};
  std::vector<PLATFORM_TEXT_CELL> cells_;
};

class PlatformKeyboard {
 public:
  PlatformKeyboard() = default;
  PlatformKeyboard(const PlatformKeyboard&) = delete;
  PlatformKeyboard& operator=(const PlatformKeyboard&) = delete;
  // Creates the two wait events; the event service must be up.
  void Start();

  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* Protocol() { return &input_.Protocol; }
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* ProtocolEx() { return &inputEx_.Protocol; }

  // --- for tests
  void Press(const EFI_KEY_DATA& key);
  void Press(UINT16 scanCode, CHAR16 unicodeChar = 0, UINT32 shiftState = 0);
  void Type(std::u16string_view text);
  UINTN Pending() const { return queue_.size(); }
  UINT8 ToggleState() const { return toggleState_; }

  // --- the services
  EFI_STATUS Reset();
  EFI_STATUS ReadKeyStroke(EFI_INPUT_KEY* key);
  EFI_STATUS ReadKeyStrokeEx(EFI_KEY_DATA* key);
  EFI_STATUS SetState(const UINT8* toggleState);
  EFI_STATUS RegisterKeyNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION notify, void** handle);
  EFI_STATUS UnregisterKeyNotify(void* handle);

 private:
  struct INPUT_INSTANCE {
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL Protocol;
    PlatformKeyboard* Owner;
  };
  struct INPUT_EX_INSTANCE {
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL Protocol;
    PlatformKeyboard* Owner;
  };
  struct KEY_NOTIFY {
    UINT64 Id;
    EFI_KEY_DATA Key;
    EFI_KEY_NOTIFY_FUNCTION Notify;
  };
  static void EFIAPI WaitNotify(EFI_EVENT event, void* context);
  bool TakeKey(EFI_KEY_DATA* key);

  INPUT_INSTANCE input_;
  INPUT_EX_INSTANCE inputEx_;
  std::deque<EFI_KEY_DATA> queue_;
  std::vector<KEY_NOTIFY> notifies_;
  UINT64 nextNotify_ = 1;
  UINT8 toggleState_ = 0;
};
