// The controls' tests: a screen, a page callback that records what the widgets report, values,
// texts and option lists in pool memory as the page tree hands them over, keys as the keyboard
// delivers them, and page services that record what the widgets ask of the page.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/image_resource.h"
#include "gui/toolkit/input_manager.h"
#include "gui/widgets/page_services.h"
#include "tests/host/gui/toolkit/text_fixture.h"
#include "tests/host/gui/widgets/widget_fixture.h"
#include "tests/host/textui/logo/logo_images.h"

// One report of a widget to its page: the event code and the first bytes its parameter points at.
struct REPORT {
  UINT32 Code;
  bool HasParameter;
  UINT64 Value;  // the parameter's first 8 bytes (zero-extended from what the code says it is)
};

inline bool operator==(const REPORT& a, const REPORT& b) {
  return a.Code == b.Code && a.HasParameter == b.HasParameter && (!a.HasParameter || a.Value == b.Value);
}

struct Recorder {
  static inline std::vector<REPORT> Reports;
  static inline std::vector<std::u16string> Texts;  // text parameters of event 9
  static inline UINT32 ParameterBytes = 4;          // how many bytes a parameter is read as
  static inline void (*During)(void* data, UINT32 code) = nullptr;

  static void Callback(void* data, WIDGET_EVENT* event, void* parameter) {
    UINT64 value = 0;
    if (parameter != nullptr) std::memcpy(&value, parameter, ParameterBytes);
    Reports.push_back({event->Code, parameter != nullptr, value});
    if (During != nullptr) During(data, event->Code);
  }
  // Event 9 with a text parameter (the edit box's texts and passwords).
  static void TextCallback(void* data, WIDGET_EVENT* event, void* parameter) {
    Reports.push_back({event->Code, parameter != nullptr, 0});
    if (event->Code == 9 && parameter != nullptr) Texts.emplace_back(static_cast<const char16_t*>(parameter));
    if (During != nullptr) During(data, event->Code);
  }
  static std::vector<UINT32> Codes() {
    std::vector<UINT32> codes;
    for (const REPORT& report : Reports) codes.push_back(report.Code);
    return codes;
  }
  static void Clear() {
    Reports.clear();
    Texts.clear();
    ParameterBytes = 4;
    During = nullptr;
  }
};

// What the widgets asked of the page.
struct PageRequests {
  static inline std::vector<std::pair<UINT16, UINT16>> MessageBoxes;
  static inline std::vector<std::pair<UINT16, UINT16>> MessagePages;
  static inline std::vector<UINT32> Keyboards;
  static inline UINT32 KeyboardHidden = 0;
  static inline UINT32 PagesShown = 0;
  static inline bool ModalDialog = false;
  static inline std::vector<INT32> ModalChoices;

  static void Install() {
    MessageBoxes.clear();
    MessagePages.clear();
    Keyboards.clear();
    KeyboardHidden = PagesShown = 0;
    ModalDialog = false;
    ModalChoices.clear();
    gWidgetPageServices = {};
    gWidgetPageServices.ShowMessageBox = [](UINT16 t, UINT16 m) { MessageBoxes.emplace_back(t, m); };
    gWidgetPageServices.ShowMessagePage = [](UINT16 t, UINT16 m) { MessagePages.emplace_back(t, m); };
    gWidgetPageServices.ShowCurrentPage = [](void*) { ++PagesShown; };
    gWidgetPageServices.ShowEntryKeyboard = [](UINT32 layout) { Keyboards.push_back(layout); };
    gWidgetPageServices.HideEntryKeyboard = [] { ++KeyboardHidden; };
    gWidgetPageServices.TakePopupChoice = [](INT32 index) {
      if (!ModalDialog) return false;
      ModalChoices.push_back(index);
      return true;
    };
  }
};

// Serves one picture for every image asked for and remembers what was asked, so that the image
// a view shows can be traced back to its (file, id).
struct ServedImages {
  struct SERVED {
    EFI_GUID File;
    UINT16 Id;
  };
  static inline std::vector<SERVED> Served;
  static inline std::vector<UINT8> Picture;
  static EFI_STATUS EFIAPI Serve(const EFI_GUID* file, UINT32 id, void** data, UINTN* size) {
    Served.push_back({*file, static_cast<UINT16>(id)});
    *data = Picture.data();
    *size = Picture.size();
    return EFI_SUCCESS;
  }
  static inline IMAGE_RESOURCE_PROTOCOL Protocol = {{}, nullptr, Serve, nullptr, nullptr};
  static void Install(Platform& platform) {
    Served.clear();
    Picture = ReadLogoImage("rgb24.bmp");
    EFI_HANDLE handle = nullptr;
    platform.Handles().Install(&handle, &IMAGE_RESOURCE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &Protocol);
  }
};

// The id of the image the view shows; 0 when it shows none.
inline UINT16 ShownImageId(const CViewElement* view) {
  if (view->GetImage() == nullptr) return 0;
  for (const ServedImages::SERVED& served : ServedImages::Served) {
    if (GetImageCache()->GetByResource(&served.File, served.Id) == view->GetImage()) return served.Id;
  }
  return 0;
}

struct ControlScreen : WidgetScreen {
  BuiltinFontTable fonts;  // texts are measured as on screen

  ControlScreen() {
    Recorder::Clear();
    PageRequests::Install();
    ServedImages::Install(platform);
  }
  ~ControlScreen() {
    gWidgetPageServices = {};
    FreeRootViewHolder();
    DestroyImageCache();
  }
};

// Binding data that counts as bound (any address but null and all ones).
inline void* BoundData() {
  static UINT32 data[4] = {0, 0x10012, 0, 0};
  return data;
}

template <typename T>
T* PoolValue(T value) {
  auto* copy = static_cast<T*>(PoolAllocZeroed(sizeof(T) < 8 ? 8 : sizeof(T)));
  std::memcpy(copy, &value, sizeof(T));
  return copy;
}

inline CHAR16* PoolText(const char16_t* text) {
  const UINTN length = std::char_traits<char16_t>::length(text);
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16)));
  std::memcpy(copy, text, length * sizeof(CHAR16));
  return copy;
}

inline UINTN TextBytes(const char16_t* text) { return (std::char_traits<char16_t>::length(text) + 1) * sizeof(CHAR16); }

// An option list as the page tree makes it: the record, its options and their texts in the pool.
inline VALUE_DESC_OPTIONS_RECORD* PoolOptions(std::initializer_list<const char16_t*> texts) {
  auto* record = static_cast<VALUE_DESC_OPTIONS_RECORD*>(PoolAllocZeroed(sizeof(VALUE_DESC_OPTIONS_RECORD)));
  record->Kind = VALUE_DESC_OPTIONS;
  record->OptionCount = static_cast<UINT32>(texts.size());
  record->Options = static_cast<VALUE_OPTION*>(PoolAllocZeroed(texts.size() * sizeof(VALUE_OPTION)));
  UINT32 i = 0;
  for (const char16_t* text : texts) {
    record->Options[i].Tag = VALUE_DESC_OPTION;
    record->Options[i].TextType = VALUE_TEXT;
    record->Options[i].Text = text != nullptr ? PoolText(text) : nullptr;
    ++i;
  }
  return record;
}

inline VALUE_DESC_OPTIONS_RECORD* NumberedOptions(UINT32 count) {
  auto* record = PoolOptions({});
  record->OptionCount = count;
  record->Options = static_cast<VALUE_OPTION*>(PoolAllocZeroed(count * sizeof(VALUE_OPTION)));
  for (UINT32 i = 0; i < count; ++i) {
    const std::u16string text = u"Option " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    record->Options[i].Tag = VALUE_DESC_OPTION;
    record->Options[i].TextType = VALUE_TEXT;
    record->Options[i].Text = PoolText(text.c_str());
  }
  return record;
}

template <typename T>
VALUE_DESC_RANGE<T>* PoolRange(UINT32 kind, T minimum, T maximum, T step, UINT8 base) {
  auto* range = static_cast<VALUE_DESC_RANGE<T>*>(PoolAllocZeroed(sizeof(VALUE_DESC_RANGE<T>)));
  *range = {kind, minimum, maximum, step, base};
  return range;
}

inline VALUE_DESC_PLAIN_RECORD* PoolLengths(UINT16 minimum, UINT16 maximum) {
  auto* plain = static_cast<VALUE_DESC_PLAIN_RECORD*>(PoolAllocZeroed(sizeof(VALUE_DESC_PLAIN_RECORD)));
  *plain = {VALUE_DESC_PLAIN, minimum, maximum};
  return plain;
}

// A printable key as the keyboard delivers it: the character and the action it maps to.
inline bool Type(CControl* control, CHAR16 c) {
  GetInputManager().SetCurrentKey(KEY_RECORD{0, c, 0, 0, {}, 0, {}});
  UINT32 action = ACTION_LETTER;
  if (c >= u'0' && c <= u'9') action = ACTION_DIGIT;
  if (c == u'+') action = ACTION_PLUS;
  if (c == u'-') action = ACTION_MINUS;
  if (c == u' ') action = ACTION_SPACE;
  if (c == u'\r') action = ACTION_SELECT;
  if (c == 0x08) action = ACTION_BACKSPACE;
  return control->OnAction(action);
}

inline void TypeText(CControl* control, const char16_t* text) {
  for (; *text != 0; ++text) Type(control, *text);
}

// A key with a scan code (arrows, Escape, page keys): no character.
inline bool Press(CControl* control, UINT32 action, UINT16 scanCode = 1) {
  GetInputManager().SetCurrentKey(KEY_RECORD{scanCode, 0, 0, 0, {}, 0, {}});
  return control->OnAction(action);
}

inline std::u16string Shown(const CHAR16* text, UINT32 length) {
  return text != nullptr ? std::u16string(text, length) : std::u16string();
}
