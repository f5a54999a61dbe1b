// NVAR store images for the tests of the default stores: records with the GUID inline, a
// second value of a name chained to the first as a data-only record.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/variables/nvar_store.h"
#include "uefi/base.h"

struct NVAR_TEST_VARIABLE {
  std::u16string Name;
  EFI_GUID Guid;
  std::vector<UINT8> Data;
};

inline std::vector<UINT8> NvarImage(const std::vector<NVAR_TEST_VARIABLE>& variables) {
  std::vector<UINT8> image;
  std::vector<std::pair<std::u16string, UINTN>> firsts;
  for (const auto& [name, guid, data] : variables) {
    const auto first = std::find_if(firsts.begin(), firsts.end(), [&](const auto& f) { return f.first == name; });
    std::vector<UINT8> body;
    if (first == firsts.end()) {
      const auto* guidBytes = reinterpret_cast<const UINT8*>(&guid);
      body.insert(body.end(), guidBytes, guidBytes + sizeof(EFI_GUID));
      for (const CHAR16 c : name) body.insert(body.end(), {static_cast<UINT8>(c), static_cast<UINT8>(c >> 8)});
      body.insert(body.end(), {0, 0});
    }
    body.insert(body.end(), data.begin(), data.end());
    const UINTN at = image.size();
    const UINT16 size = static_cast<UINT16>(10 + body.size());
    image.insert(image.end(),
                 {'N', 'V', 'A', 'R', static_cast<UINT8>(size), static_cast<UINT8>(size >> 8), 0xFF, 0xFF, 0xFF});
    image.push_back(static_cast<UINT8>(first == firsts.end() ? NvarAttribute::Valid | NvarAttribute::GuidInline
                                                             : NvarAttribute::Valid | NvarAttribute::DataOnly));
    image.insert(image.end(), body.begin(), body.end());
    if (first == firsts.end()) {
      firsts.emplace_back(name, at);
    } else {
      // Link the chain's last record to this one.
      UINTN last = first->second;
      while (image[last + 6] != 0xFF) last += image[last + 6] | image[last + 7] << 8;
      const UINTN next = at - last;
      image[last + 6] = static_cast<UINT8>(next);
      image[last + 7] = static_cast<UINT8>(next >> 8);
      image[last + 8] = 0;
    }
  }
  return image;
}
