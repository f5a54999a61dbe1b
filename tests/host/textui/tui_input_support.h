// Input and strings for the text-mode tests: a key-code input over the platform's keyboard, keys
// pressed at later points of virtual time (a key reader drops the keys typed ahead of the one it
// takes), and the driver's own strings as an "en-US" package list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/startup/driver_entry.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/hii/package.h"
#include "uefi/platform/key_code_input.h"
#include "uefi/protocol/simple_text_input.h"

// The key-code input: each key of the platform's keyboard with its shift and toggle state.
class TestKeyCodeInput {
 public:
  TestKeyCodeInput() {
    instance_ = this;
    void* source = nullptr;
    EXPECT_EQ(gBS->HandleProtocol(gST->ConsoleInHandle, &EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID, &source), EFI_SUCCESS);
    source_ = static_cast<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*>(source);
    protocol_.Reset = Reset;
    protocol_.ReadKey = ReadKey;
    protocol_.WaitForKey = source_->WaitForKeyEx;
    EFI_HANDLE handle = gST->ConsoleInHandle;
    EXPECT_EQ(gBS->InstallProtocolInterface(&handle, &KEY_CODE_INPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &protocol_),
              EFI_SUCCESS);
  }
  UINTN Reads() const { return reads_; }

 private:
  static EFI_STATUS EFIAPI Reset(KEY_CODE_INPUT_PROTOCOL*, BOOLEAN) { return EFI_SUCCESS; }
  static EFI_STATUS EFIAPI ReadKey(KEY_CODE_INPUT_PROTOCOL*, KEY_RECORD* key) {
    ++instance_->reads_;
    EFI_KEY_DATA data{};
    const EFI_STATUS status = instance_->source_->ReadKeyStrokeEx(instance_->source_, &data);
    if (EFI_ERROR(status)) return status;
    key->ScanCode = data.Key.ScanCode;
    key->UnicodeChar = data.Key.UnicodeChar;
    key->ShiftState = data.KeyState.KeyShiftState;
    key->ToggleState = data.KeyState.KeyToggleState;
    return EFI_SUCCESS;
  }

  static inline TestKeyCodeInput* instance_ = nullptr;
  KEY_CODE_INPUT_PROTOCOL protocol_{};
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* source_ = nullptr;
  UINTN reads_ = 0;
};

// One key: a scan code or a character.
struct TEST_KEY {
  UINT16 ScanCode;
  CHAR16 Character;
};
constexpr TEST_KEY kEnter{ScanCode::Null, u'\r'};
constexpr TEST_KEY kEscape{ScanCode::Escape, 0};
constexpr TEST_KEY kLeft{ScanCode::Left, 0};
constexpr TEST_KEY kRight{ScanCode::Right, 0};
constexpr TEST_KEY kUp{ScanCode::Up, 0};
constexpr TEST_KEY kDown{ScanCode::Down, 0};
constexpr TEST_KEY kBackspace{ScanCode::Null, u'\b'};
inline TEST_KEY Char(CHAR16 c) { return {ScanCode::Null, c}; }

// Presses the keys one after another, 200 ms of virtual time apart, starting 200 ms from now.
inline void PressLater(Platform& platform, std::vector<TEST_KEY> keys) {
  UINT64 delay = 0;
  for (const TEST_KEY& key : keys) {
    delay += VirtualTime::Milliseconds(200);
    platform.Events().After(delay, [&platform, key] { platform.Keyboard().Press(key.ScanCode, key.Character); });
  }
}

// A string package of one language holding the given strings.
inline std::vector<UINT8> StringPackage(const char* language, const std::map<EFI_STRING_ID, std::u16string>& strings) {
  std::vector<UINT8> blocks;
  auto put = [&blocks](const void* data, size_t size) {
    const UINT8* bytes = static_cast<const UINT8*>(data);
    blocks.insert(blocks.end(), bytes, bytes + size);
  };
  EFI_STRING_ID next = 1;
  for (const auto& [id, text] : strings) {
    if (id > next) {
      const UINT8 skip = EFI_HII_SIBT_SKIP2;
      const UINT16 count = static_cast<UINT16>(id - next);
      put(&skip, 1);
      put(&count, 2);
    }
    const UINT8 kind = EFI_HII_SIBT_STRING_UCS2;
    put(&kind, 1);
    put(text.c_str(), (text.size() + 1) * sizeof(CHAR16));
    next = static_cast<EFI_STRING_ID>(id + 1);
  }
  blocks.push_back(EFI_HII_SIBT_END);

  constexpr UINT32 kFixedHeader = offsetof(EFI_HII_STRING_PACKAGE_HDR, Language);
  const UINTN languageSize = std::strlen(language) + 1;
  EFI_HII_STRING_PACKAGE_HDR header{};
  header.HdrSize = static_cast<UINT32>(kFixedHeader + languageSize);
  header.StringInfoOffset = header.HdrSize;
  header.LanguageName = 1;
  const UINT32 packageSize = header.HdrSize + static_cast<UINT32>(blocks.size());
  header.Header.Length[0] = packageSize & 0xFF;
  header.Header.Length[1] = (packageSize >> 8) & 0xFF;
  header.Header.Length[2] = (packageSize >> 16) & 0xFF;
  header.Header.Type = EFI_HII_PACKAGE_STRINGS;
  std::vector<UINT8> package(reinterpret_cast<const UINT8*>(&header),
                             reinterpret_cast<const UINT8*>(&header) + kFixedHeader);
  package.insert(package.end(), language, language + languageSize);
  package.insert(package.end(), blocks.begin(), blocks.end());
  return package;
}

// A package list of a string package per language, each holding the given strings, installed as
// the driver's own.
inline EFI_HII_HANDLE InstallOwnStrings(Platform& platform, const std::map<EFI_STRING_ID, std::u16string>& strings,
                                        std::vector<const char*> languages = {"en-US"}) {
  std::vector<UINT8> list(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  for (const char* language : languages) {
    const std::vector<UINT8> package = StringPackage(language, strings);
    list.insert(list.end(), package.begin(), package.end());
  }
  auto append = [&list](const void* data, size_t size) {
    const UINT8* bytes = static_cast<const UINT8*>(data);
    list.insert(list.end(), bytes, bytes + size);
  };
  EFI_HII_PACKAGE_HEADER end{};
  end.Length[0] = sizeof(end);
  end.Type = EFI_HII_PACKAGE_END;
  append(&end, sizeof(end));
  auto* listHeader = reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list.data());
  listHeader->PackageListGuid = {0x5EB1A5E3, 0x31D2, 0x4C1B, {0x9A, 0x4E, 0x11, 0x7D, 0x60, 0x21, 0x3A, 0x0B}};
  listHeader->PackageLength = static_cast<UINT32>(list.size());

  EFI_HII_HANDLE handle = nullptr;
  EXPECT_EQ(platform.Hii().NewPackageList(listHeader, nullptr, &handle), EFI_SUCCESS);
  gSetupHiiHandle = handle;
  return handle;
}
