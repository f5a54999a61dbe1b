// An expression context over the build's own tables, for tests that evaluate conditions and
// default expressions: question values live in gValues, strings come from the HII database.
#pragma once

#include <map>
#include <utility>

#include "core/browser/questions.h"
#include "core/forms/app_tables.h"
#include "core/forms/expressions/expressions.h"
#include "core/forms/varstores.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"

// Question values by variable index and offset; the rest of the context reads the build's tables.
inline std::map<std::pair<UINT32, UINTN>, UINT8> gValues;

inline const EXPR_CONTEXT kTablesContext = {
    [](UINTN n) { return static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, static_cast<UINT32>(n))); },
    [](UINT32 offset) {
      return offset + sizeof(SETUP_CONTROL) <= gControlAreaSize
                 ? reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset)
                 : nullptr;
    },
    [](const SETUP_PAGE* page) -> const EFI_GUID* {
      const auto* key = static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, page->FormSetKeyIndex));
      return key ? &key->FormSetGuid : nullptr;
    },
    [](UINT64) -> const CHAR16* { return nullptr; },
    IfrGetStorageWidth,
    [](UINT32 index, UINTN offset, UINTN width, void* value) {
      auto* bytes = static_cast<UINT8*>(value);
      for (UINTN i = 0; i < width; ++i) bytes[i] = gValues[{index, offset + i}];
      return EFI_SUCCESS;
    },
    [](UINT32 index, UINTN offset, UINTN width, const void* value) {
      const auto* bytes = static_cast<const UINT8*>(value);
      for (UINTN i = 0; i < width; ++i) gValues[{index, offset + i}] = bytes[i];
      return EFI_SUCCESS;
    },
    [](UINT16 id, const SETUP_CONTROL* control, UINT32* index) { return VarIndexFindByVarStoreId(id, control, index); },
    [](UINT64 handle, EFI_STRING_ID id) {
      return HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(handle), id, nullptr);
    },
    [](UINT64, const CHAR16*) { return kExprNoStringId; },
    [](EFI_UNICODE_COLLATION_PROTOCOL**) { return EFI_NOT_FOUND; },
};
