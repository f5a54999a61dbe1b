// The setup core's table build: ten times the questions take at most twelve times as long.
// A benchmark, run by ./bench; it prints its figure beside the target and fails when it misses.
#include <chrono>
#include <cstdio>

#include "core/forms/app_data.h"
#include "core/variables/var_cache.h"
#include "tests/host/core/forms/forms_fixture.h"

namespace {

// Ten times the questions take at most twelve times as long to build.
TEST_F(FormsTest, TableBuildTime) {
  auto buildTime = [&](UINTN forms) {
    AppDataFree();
    for (EFI_HII_HANDLE list : platform_.Hii().PackageLists()) platform_.Hii().RemovePackageList(list);
    IfrBuilder ifr;
    ifr.FormSet(kFormSetGuid, 0x10).VarStore(kStoreGuid, 1, 200, "Store").VarStoreNameValue(kOtherFormSetGuid, 2);
    for (UINTN f = 0; f < forms; ++f) {
      const auto formId = static_cast<UINT16>(f + 1);
      ifr.Form(formId, 0x11);
      if (f + 1 < forms) ifr.Ref(static_cast<UINT16>(0x1000 + f), static_cast<UINT16>(formId + 1));
      for (UINT16 q = 0; q < 8; ++q) {
        const auto id = static_cast<UINT16>(f * 16 + q + 1);
        ifr.SuppressIf().EqIdVal(id, 1);
        ifr.OneOf(id, 1, q, EFI_IFR_NUMERIC_SIZE_1).Option(0x20, EFI_IFR_OPTION_DEFAULT, 1).Option(0x21, 0, 0).End();
        ifr.End();
        ifr.Numeric(static_cast<UINT16>(id + 8), q % 2 ? 1 : 2, q, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true)
            .Default(0, 3)
            .End();
      }
      ifr.End();
    }
    ifr.End();
    Publish(ifr);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      AppDataFree();
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(AppDataBuild(), EFI_SUCCESS);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    EXPECT_EQ(PageCount(), 2 + forms);
    return best;
  };
  const double small = buildTime(100);
  const double large = buildTime(1000);
  std::printf(
      "table build, ten times the questions: %.1f times the time (target: at most 12; %.2f ms for 800 "
      "questions)\n",
      large / small, small * 1000);
  EXPECT_LE(large, 12 * small);
}

}  // namespace
