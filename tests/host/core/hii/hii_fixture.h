// HII String and Font services of a test, in place of the platform's: one package list with
// strings per language, and glyphs 8 pixels wide, or 16 for CJK ideographs. The platform's
// database and configuration routing stay.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/hii_font.h"
#include "uefi/protocol/hii_string.h"

class TestHii {
 public:
  TestHii() {
    self_ = this;
    string_.NewString = NewString;
    string_.GetString = GetString;
    string_.SetString = SetString;
    string_.GetLanguages = GetLanguages;
    font_.GetGlyph = GetGlyph;
    Replace(EFI_HII_STRING_PROTOCOL_GUID, &string_);
    Replace(EFI_HII_FONT_PROTOCOL_GUID, &font_);
  }

  static inline const EFI_HII_HANDLE kPackageList = reinterpret_cast<EFI_HII_HANDLE>(0x1000);

  // The languages of the package list, in order.
  std::vector<std::string> languages{"en-US", "fr-FR"};
  // (language, id) -> text.
  std::map<std::pair<std::string, EFI_STRING_ID>, std::u16string> strings;
  // Languages in which storing fails.
  std::vector<std::string> refusing;
  EFI_STRING_ID nextId = 100;

 private:
  static void Replace(const EFI_GUID& protocol, void* interface) {
    PlatformHandles& handles = Platform::Current().Handles();
    const EFI_HANDLE handle = handles.HandlesWith(protocol).at(0);
    EXPECT_EQ(gBS->ReinstallProtocolInterface(handle, &protocol, handles.Interface(handle, protocol), interface),
              EFI_SUCCESS);
  }
  static bool Refuses(const std::string& language) {
    for (const auto& l : self_->refusing)
      if (l == language) return true;
    return false;
  }
  static bool Known(const std::string& language) {
    for (const auto& l : self_->languages)
      if (l == language) return true;
    return false;
  }

  // Whether the id has a string in any language.
  static bool Elsewhere(EFI_STRING_ID id) {
    for (const auto& [key, text] : self_->strings)
      if (key.second == id) return true;
    return false;
  }

  static EFI_STATUS EFIAPI NewString(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list, EFI_STRING_ID* id,
                                     const CHAR8* language, const CHAR16*, const CHAR16* text, const EFI_FONT_INFO*) {
    if (list != kPackageList || !Known(language) || Refuses(language)) return EFI_INVALID_PARAMETER;
    *id = self_->nextId++;
    self_->strings[{language, *id}] = text;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetString(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list, EFI_STRING_ID id,
                                     const CHAR8* language, const CHAR16* text, const EFI_FONT_INFO*) {
    if (list != kPackageList || !Known(language) || Refuses(language)) return EFI_INVALID_PARAMETER;
    self_->strings[{language, id}] = text;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetString(const EFI_HII_STRING_PROTOCOL*, const CHAR8* language, EFI_HII_HANDLE list,
                                     EFI_STRING_ID id, CHAR16* text, UINTN* size, EFI_FONT_INFO**) {
    if (list != kPackageList) return EFI_NOT_FOUND;
    if (!Known(language)) return EFI_INVALID_LANGUAGE;
    const auto found = self_->strings.find({language, id});
    if (found == self_->strings.end()) return Elsewhere(id) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
    const UINTN needed = (found->second.size() + 1) * sizeof(CHAR16);
    if (*size < needed || !text) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::copy(found->second.begin(), found->second.end(), text);
    text[found->second.size()] = 0;
    *size = needed;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetLanguages(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list, CHAR8* out, UINTN* size) {
    if (list != kPackageList) return EFI_NOT_FOUND;
    std::string joined;
    for (const auto& l : self_->languages) joined += (joined.empty() ? "" : ";") + l;
    if (*size < joined.size() + 1 || !out) {
      *size = joined.size() + 1;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::copy(joined.begin(), joined.end(), out);
    out[joined.size()] = 0;
    *size = joined.size() + 1;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetGlyph(const EFI_HII_FONT_PROTOCOL*, CHAR16 c, const EFI_FONT_DISPLAY_INFO*,
                                    EFI_IMAGE_OUTPUT** blt, UINTN*) {
    void* image = nullptr;
    gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_IMAGE_OUTPUT), &image);
    *blt = static_cast<EFI_IMAGE_OUTPUT*>(image);
    **blt = {};
    (*blt)->Width = (c >= 0x4E00 && c <= 0x9FFF) ? 16 : 8;
    (*blt)->Height = 19;
    return EFI_SUCCESS;
  }

  static inline TestHii* self_ = nullptr;
  EFI_HII_STRING_PROTOCOL string_{};
  EFI_HII_FONT_PROTOCOL font_{};
};
