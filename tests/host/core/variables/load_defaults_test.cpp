// The default images and loading them, over form sets built from IFR.
#include <gtest/gtest.h>

#include "core/forms/app_data.h"
#include "core/variables/defaults.h"
#include "core/variables/nvar_store.h"
#include "tests/host/core/forms/forms_fixture.h"

namespace {

using Bytes8 = std::vector<UINT8>;

// An NVAR image holding name's value, then a newer data-only record of it.
Bytes8 ChainedStore(const std::u16string& name, const EFI_GUID& guid, const Bytes8& first, const Bytes8& newer) {
  Bytes8 image;
  Bytes8 body(reinterpret_cast<const UINT8*>(&guid), reinterpret_cast<const UINT8*>(&guid) + sizeof(EFI_GUID));
  for (const CHAR16 c : name) body.insert(body.end(), {static_cast<UINT8>(c), static_cast<UINT8>(c >> 8)});
  body.insert(body.end(), {0, 0});
  body.insert(body.end(), first.begin(), first.end());
  auto record = [&](const Bytes8& data, UINT8 attributes, UINT32 next) {
    const UINTN size = 10 + data.size();
    image.insert(image.end(),
                 {'N', 'V', 'A', 'R', static_cast<UINT8>(size), static_cast<UINT8>(size >> 8), static_cast<UINT8>(next),
                  static_cast<UINT8>(next >> 8), static_cast<UINT8>(next >> 16), attributes});
    image.insert(image.end(), data.begin(), data.end());
  };
  record(body, NvarAttribute::Valid | NvarAttribute::GuidInline, static_cast<UINT32>(10 + body.size()));
  record(newer, NvarAttribute::Valid | NvarAttribute::DataOnly, kNvarNoNext);
  return image;
}

class LoadDefaults : public FormsTest {
 protected:
  ~LoadDefaults() override {
    VarCacheFree();
    VarCacheFreeStoredCopy();
    VarCacheFreeArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount);
    VarCacheFreeArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount);
    FreePoolAndClear(&gStoredLanguage);
  }
  static Bytes8 Entry(const VAR_CACHE_ENTRY* array, UINT32 index) {
    const auto* bytes = static_cast<const UINT8*>(array[index].Buffer);
    return bytes ? Bytes8(bytes, bytes + array[index].Size) : Bytes8{};
  }
};

TEST_F(LoadDefaults, ADefaultStoreOverridesTheFormsAndLoadingKeepsPasswordsAndLanguage) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    ifr.VarStore(SetupDataBlob::kVendorGuid, 2, 81, "MRVLumeSetup");
    ifr.VarStore(EFI_GLOBAL_VARIABLE_GUID, 3, 6, "PlatformLang");
    ifr.OneOf(0x100, 1, 2, EFI_IFR_NUMERIC_SIZE_1).Option(0x20, 0, 3).Default(0, 3).End();
    ifr.Numeric(0x101, 1, 4, EFI_IFR_NUMERIC_SIZE_1, 0, 200, true).Default(0, 0x7F).Default(0x20, 9).End();
    // A default over the first password field, and one for the display-mode byte after both.
    ifr.OneOf(0x200, 2, 0, EFI_IFR_NUMERIC_SIZE_1).Option(0x20, 0, 7).Default(0, 7).End();
    ifr.OneOf(0x201, 2, 80, EFI_IFR_NUMERIC_SIZE_1).Option(0x20, 0, 1).Default(0, 1).End();
    ifr.OneOf(0x300, 3, 0, EFI_IFR_NUMERIC_SIZE_1).Option(0x20, 0, 'x').Default(0, 'x').End();
    // Variables 24 and 25 keep their values on loading defaults: this store lies past them.
    ifr.VarStore(kStoreGuid, 4, 4, "Pad").VarStore(kStoreGuid, 5, 4, "Loaded");
    ifr.Numeric(0x400, 5, 1, EFI_IFR_NUMERIC_SIZE_1, 0, 200, true).Default(0, 0x42).End();
  }));
  platform_.Variables().Preset(u"MRVLumeSetup", SetupDataBlob::kVendorGuid, 3, Bytes8(81, 0x11));
  platform_.Variables().Preset(u"PlatformLang", EFI_GLOBAL_VARIABLE_GUID, 7, {'e', 'n', '-', 'U', 'S', 0});
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const SETUP_CONTROL* first = Controls(PageOfForm(handle, 1)->PageNumber)[0];
  const UINT32 store = first->VariableIndex;
  const UINT32 loaded = Controls(PageOfForm(handle, 1)->PageNumber)[5]->VariableIndex;
  ASSERT_GT(loaded, 25u);
  platform_.Variables().Preset(kStdDefaultsName, kDefaultsStoreGuid, 7,
                               ChainedStore(u"Store", kStoreGuid, Bytes8(16, 0), {0, 0, 5}));
  ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  ASSERT_EQ(VarCacheBuildDefaults(), EFI_SUCCESS);

  // The newest record of the chain lies over the form's default at offset 2.
  EXPECT_EQ(Entry(gVarCacheStdDefaults, store), (Bytes8{0, 0, 5, 0, 0x7F}));
  EXPECT_EQ(Entry(gVarCacheMfgDefaults, store), (Bytes8{0, 0, ManufacturingDefault(first)[0], 0, 9}));

  // A password set in this session survives loading the defaults; the byte after the fields does not.
  const UINT8 password = 0x33;
  ASSERT_EQ(VarCacheSetValue(VAR_INDEX_PASSWORDS, 0, 1, &password), EFI_SUCCESS);
  VarCacheLoadDefaults(gVarCacheStdDefaults);
  const Bytes8 passwords = Entry(gVarCache, VAR_INDEX_PASSWORDS);
  ASSERT_EQ(passwords.size(), 81u);
  EXPECT_EQ(passwords[0], 0x33);
  EXPECT_EQ(passwords[80], 1);
  EXPECT_EQ(Entry(gVarCache, VAR_INDEX_LANGUAGE), (Bytes8{'e', 'n', '-', 'U', 'S', 0}));
  EXPECT_EQ(Entry(gVarCache, loaded), (Bytes8{0, 0x42}));
  EXPECT_EQ(Entry(gVarCache, store), Bytes8{});
  EXPECT_EQ(gResetRequired, 1);

  // Variables a form set brought from index `store` on: the first of them takes the defaults it
  // lacks, and a value its store gave stays.
  FreePoolAndClear(&gVarCache[store].Buffer);
  gVarCache[store].Size = 0;
  const UINT8 stored[2] = {0, 0x55};
  ASSERT_EQ(VarCacheSetValueSilent(loaded, 0, 2, stored), EFI_SUCCESS);
  EXPECT_EQ(PageCopyControlDefaults(PageOfForm(handle, 1), store), EFI_SUCCESS);
  EXPECT_EQ(Entry(gVarCache, store), (Bytes8{0, 0, 3, 0, 0x7F}));
  EXPECT_EQ(Entry(gVarCache, loaded), (Bytes8{0, 0x55}));
}

}  // namespace
