#include "tests/platform/console.h"

#include <inttypes.h>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

constexpr UINT8 kResetAttribute = EfiTextAttr(TextColor::LightGray, TextColor::Black);
constexpr UINTN kAttributeMask = 0x7F;
constexpr CHAR16 kCarriageReturn = u'\r';
constexpr CHAR16 kLineFeed = u'\n';
constexpr CHAR16 kBackspace = u'\b';
constexpr CHAR16 kFirstPrintable = u' ';
// An empty read costs this much virtual time, so that a loop that polls for a key lets the
// clock, and so the test's scheduled key presses, move on.
constexpr UINT64 kEmptyReadCost = VirtualTime::Microseconds(100);
constexpr EFI_TPL kConsoleTpl = TPL_NOTIFY;

PlatformTextOutput& TextOutOf(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self) {
  Platform::Current().Events().RequireTplAtMost(kConsoleTpl, "a Simple Text Output service");
  return *reinterpret_cast<PlatformTextOutput**>(self + 1)[0];
}

EFI_STATUS EFIAPI TextReset(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, BOOLEAN) { return TextOutOf(self).Reset(); }
EFI_STATUS EFIAPI TextOutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const CHAR16* text) {
  return TextOutOf(self).OutputString(text);
}
EFI_STATUS EFIAPI TextTestString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const CHAR16* text) {
  TextOutOf(self);
  return text ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextQueryMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode, UINTN* columns, UINTN* rows) {
  return TextOutOf(self).QueryMode(mode, columns, rows);
}
EFI_STATUS EFIAPI TextSetMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode) {
  return TextOutOf(self).SetMode(mode);
}
EFI_STATUS EFIAPI TextSetAttribute(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN attribute) {
  return TextOutOf(self).SetAttribute(attribute);
}
EFI_STATUS EFIAPI TextClearScreen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self) { return TextOutOf(self).ClearScreen(); }
EFI_STATUS EFIAPI TextSetCursorPosition(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN column, UINTN row) {
  return TextOutOf(self).SetCursorPosition(column, row);
}
EFI_STATUS EFIAPI TextEnableCursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, BOOLEAN visible) {
  return TextOutOf(self).EnableCursor(visible);
}

PlatformKeyboard& KeyboardOf(void* self) {
  Platform::Current().Events().RequireTplAtMost(kConsoleTpl, "a Simple Text Input service");
  return Platform::Current().Keyboard();
}

EFI_STATUS EFIAPI InputReset(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, BOOLEAN) { return KeyboardOf(self).Reset(); }
EFI_STATUS EFIAPI InputReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key) {
  return KeyboardOf(self).ReadKeyStroke(key);
}
EFI_STATUS EFIAPI InputExReset(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, BOOLEAN) { return KeyboardOf(self).Reset(); }
EFI_STATUS EFIAPI InputExReadKeyStrokeEx(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_DATA* key) {
  return KeyboardOf(self).ReadKeyStrokeEx(key);
}
EFI_STATUS EFIAPI InputExSetState(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, UINT8* toggleState) {
  return KeyboardOf(self).SetState(toggleState);
}
EFI_STATUS EFIAPI InputExRegisterKeyNotify(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_DATA* key,
                                           EFI_KEY_NOTIFY_FUNCTION notify, void** handle) {
  return KeyboardOf(self).RegisterKeyNotify(key, notify, handle);
}
EFI_STATUS EFIAPI InputExUnregisterKeyNotify(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, void* handle) {
  return KeyboardOf(self).UnregisterKeyNotify(handle);
}

bool KeyMatches(const EFI_KEY_DATA& registered, const EFI_KEY_DATA& pressed) {
  if (registered.Key.ScanCode != pressed.Key.ScanCode || registered.Key.UnicodeChar != pressed.Key.UnicodeChar)
    return false;
  const UINT32 shift = registered.KeyState.KeyShiftState;
  if ((shift & EFI_SHIFT_STATE_VALID) && shift != pressed.KeyState.KeyShiftState) return false;
  const UINT8 toggle = registered.KeyState.KeyToggleState;
  return !(toggle & EFI_TOGGLE_STATE_VALID) || toggle == pressed.KeyState.KeyToggleState;
}

}  // namespace

// --- text output

PlatformTextOutput::PlatformTextOutput() {
  instance_.Protocol = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{
      TextReset,        TextOutputString, TextTestString,        TextQueryMode,    TextSetMode,
      TextSetAttribute, TextClearScreen,  TextSetCursorPosition, TextEnableCursor, &mode_};
  instance_.Owner = this;
  static_assert(offsetof(INSTANCE, Owner) == sizeof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL));
  mode_.MaxMode = static_cast<INT32>(std::size(kModes));
  mode_.Mode = 0;
  mode_.Attribute = kResetAttribute;
  mode_.CursorVisible = TRUE;
  cells_.assign(Columns() * Rows(), PLATFORM_TEXT_CELL{u' ', kResetAttribute});
}

PLATFORM_TEXT_CELL PlatformTextOutput::Cell(UINTN column, UINTN row) const {
  if (column >= Columns() || row >= Rows())
    PlatformFail("TextOut cell (%" PRIu64 ", %" PRIu64 ") is off the %ux%u screen", static_cast<UINT64>(column),
                 static_cast<UINT64>(row), Columns(), Rows());
  return cells_[row * Columns() + column];
}

std::u16string PlatformTextOutput::Row(UINTN row) const {
  std::u16string text;
  for (UINTN column = 0; column < Columns(); ++column) text += Cell(column, row).Char;
  return text;
}

std::string PlatformTextOutput::RowAscii(UINTN row) const {
  const std::u16string text = Row(row);
  return PlatformNarrowText(text.c_str());
}

std::vector<UINT8> PlatformTextOutput::RowAttributes(UINTN row) const {
  std::vector<UINT8> attributes;
  for (UINTN column = 0; column < Columns(); ++column) attributes.push_back(Cell(column, row).Attribute);
  return attributes;
}

std::optional<std::pair<UINTN, UINTN>> PlatformTextOutput::Find(std::u16string_view text) const {
  for (UINTN row = 0; row < Rows(); ++row) {
    const UINTN column = Row(row).find(text);
    if (column != std::u16string::npos) return std::make_pair(column, row);
  }
  return std::nullopt;
}

std::string PlatformTextOutput::Dump() const {
  std::string text;
  for (UINTN row = 0; row < Rows(); ++row) text += RowAscii(row) + "\n";
  return text;
}

EFI_STATUS PlatformTextOutput::Reset() {
  mode_.Attribute = kResetAttribute;
  return ClearScreen();
}

void PlatformTextOutput::NewLine() {
  if (static_cast<UINT32>(mode_.CursorRow) + 1 < Rows()) {
    ++mode_.CursorRow;
    return;
  }
  // At the bottom the screen scrolls up one row.
  cells_.erase(cells_.begin(), cells_.begin() + Columns());
  cells_.insert(cells_.end(), Columns(), PLATFORM_TEXT_CELL{u' ', static_cast<UINT8>(mode_.Attribute)});
}

EFI_STATUS PlatformTextOutput::OutputString(const CHAR16* text) {
  if (!text) return EFI_INVALID_PARAMETER;
  for (; *text; ++text) {
    switch (*text) {
      case kCarriageReturn: mode_.CursorColumn = 0; break;
      case kLineFeed: NewLine(); break;
      case kBackspace:
        if (mode_.CursorColumn > 0) --mode_.CursorColumn;
        break;
      default:
        if (*text < kFirstPrintable) break;
        At(mode_.CursorColumn, mode_.CursorRow) = PLATFORM_TEXT_CELL{*text, static_cast<UINT8>(mode_.Attribute)};
        if (static_cast<UINT32>(++mode_.CursorColumn) == Columns()) {
          mode_.CursorColumn = 0;
          NewLine();
        }
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS PlatformTextOutput::QueryMode(UINTN mode, UINTN* columns, UINTN* rows) const {
  if (!columns || !rows) return EFI_INVALID_PARAMETER;
  if (mode >= std::size(kModes) || !kModes[mode].Supported) return EFI_UNSUPPORTED;
  *columns = kModes[mode].Columns;
  *rows = kModes[mode].Rows;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformTextOutput::SetMode(UINTN mode) {
  if (mode >= std::size(kModes) || !kModes[mode].Supported) return EFI_UNSUPPORTED;
  mode_.Mode = static_cast<INT32>(mode);
  cells_.assign(Columns() * Rows(), PLATFORM_TEXT_CELL{u' ', static_cast<UINT8>(mode_.Attribute)});
  return ClearScreen();
}

EFI_STATUS PlatformTextOutput::SetAttribute(UINTN attribute) {
  if (attribute & ~kAttributeMask) return EFI_UNSUPPORTED;
  mode_.Attribute = static_cast<INT32>(attribute);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformTextOutput::ClearScreen() {
  for (PLATFORM_TEXT_CELL& cell : cells_) cell = PLATFORM_TEXT_CELL{u' ', static_cast<UINT8>(mode_.Attribute)};
  mode_.CursorColumn = 0;
  mode_.CursorRow = 0;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformTextOutput::SetCursorPosition(UINTN column, UINTN row) {
  if (column >= Columns() || row >= Rows()) return EFI_UNSUPPORTED;
  mode_.CursorColumn = static_cast<INT32>(column);
  mode_.CursorRow = static_cast<INT32>(row);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformTextOutput::EnableCursor(BOOLEAN visible) {
  mode_.CursorVisible = visible;
  return EFI_SUCCESS;
}

// --- keyboard

void PlatformKeyboard::Start() {
  PlatformEvents& events = Platform::Current().Events();
  input_ = INPUT_INSTANCE{{InputReset, InputReadKeyStroke, nullptr}, this};
  inputEx_ = INPUT_EX_INSTANCE{{InputExReset, InputExReadKeyStrokeEx, nullptr, InputExSetState,
                                InputExRegisterKeyNotify, InputExUnregisterKeyNotify},
                               this};
  if (events.CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, WaitNotify, this, nullptr, &input_.Protocol.WaitForKey) ||
      events.CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, WaitNotify, this, nullptr, &inputEx_.Protocol.WaitForKeyEx))
    PlatformFail("the keyboard's wait events could not be created");
}

// A wait for a key is satisfied while a key is queued.
void EFIAPI PlatformKeyboard::WaitNotify(EFI_EVENT event, void* context) {
  if (!static_cast<PlatformKeyboard*>(context)->queue_.empty()) Platform::Current().Events().SignalEvent(event);
}

void PlatformKeyboard::Press(const EFI_KEY_DATA& key) {
  queue_.push_back(key);
  for (const KEY_NOTIFY& notify : std::vector<KEY_NOTIFY>(notifies_))
    if (KeyMatches(notify.Key, key)) {
      EFI_KEY_DATA copy = key;
      notify.Notify(&copy);
    }
}

void PlatformKeyboard::Press(UINT16 scanCode, CHAR16 unicodeChar, UINT32 shiftState) {
  Press(EFI_KEY_DATA{{scanCode, unicodeChar}, {shiftState ? shiftState | EFI_SHIFT_STATE_VALID : 0, toggleState_}});
}

void PlatformKeyboard::Type(std::u16string_view text) {
  for (CHAR16 c : text) Press(ScanCode::Null, c);
}

bool PlatformKeyboard::TakeKey(EFI_KEY_DATA* key) {
  if (queue_.empty()) {
    Platform::Current().Events().AdvanceTime(kEmptyReadCost);
    if (queue_.empty()) return false;
  }
  *key = queue_.front();
  queue_.pop_front();
  return true;
}

EFI_STATUS PlatformKeyboard::Reset() {
  queue_.clear();
  return EFI_SUCCESS;
}

EFI_STATUS PlatformKeyboard::ReadKeyStroke(EFI_INPUT_KEY* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  EFI_KEY_DATA data;
  // A press of a shift key alone is no keystroke for the simple protocol.
  do {
    if (!TakeKey(&data)) return EFI_NOT_READY;
  } while (data.Key.ScanCode == ScanCode::Null && data.Key.UnicodeChar == 0);
  *key = data.Key;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformKeyboard::ReadKeyStrokeEx(EFI_KEY_DATA* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  if (!TakeKey(key)) {
    *key = EFI_KEY_DATA{};
    return EFI_NOT_READY;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PlatformKeyboard::SetState(const UINT8* toggleState) {
  if (!toggleState) return EFI_INVALID_PARAMETER;
  if (!(*toggleState & EFI_TOGGLE_STATE_VALID)) return EFI_UNSUPPORTED;
  toggleState_ = *toggleState;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformKeyboard::RegisterKeyNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION notify, void** handle) {
  if (!key || !notify || !handle) return EFI_INVALID_PARAMETER;
  for (const KEY_NOTIFY& existing : notifies_)
    if (existing.Notify == notify && KeyMatches(existing.Key, *key) && KeyMatches(*key, existing.Key)) {
      *handle = reinterpret_cast<void*>(existing.Id);
      return EFI_SUCCESS;
    }
  if (!Platform::Current().Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  notifies_.push_back(KEY_NOTIFY{nextNotify_++, *key, notify});
  *handle = reinterpret_cast<void*>(notifies_.back().Id);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformKeyboard::UnregisterKeyNotify(void* handle) {
  const UINTN before = notifies_.size();
  std::erase_if(notifies_, [handle](const KEY_NOTIFY& n) { return reinterpret_cast<void*>(n.Id) == handle; });
  return notifies_.size() == before ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}
