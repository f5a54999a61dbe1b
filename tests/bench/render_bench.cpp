// The cost of getting pixels to the screen, in units of B: one full-screen Blt of the same run.
// A benchmark, run by ./bench; it prints medians beside the targets, which are set for the
// emulator, whose Blt is far slower against the composing than the host's memory copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/host/gui/toolkit/render_fixture.h"

namespace {

template <typename Work>
double MedianSeconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work(i);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

TEST(RenderBench, FiguresInFullScreenBlts) {
  Platform platform;
  SetupScreen s = BuildSetupScreen(platform);
  DrawPass();
  constexpr int kRuns = 201;
  std::vector<UINT32> frame(1024 * 768, 0xFF202020u);
  auto* pixels = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(frame.data());
  const double blt = MedianSeconds(
      kRuns, [&](int) { platform.Graphics().Blt(pixels, EfiBltBufferToVideo, 0, 0, 0, 0, 1024, 768, 1024 * 4); });

  const double idle = MedianSeconds(kRuns, [&](int) { DrawPass(); });
  const double move = MedianSeconds(kRuns, [&](int i) {
    s.Pointer->SetX(100 + i % 400);
    s.Pointer->SetY(100 + i % 300);
    DrawPass();
  });
  size_t focused = 0;
  const double focus = MedianSeconds(kRuns, [&](int) {
    s.Rows[focused]->SetBackgroundColor(kRowColour);
    focused = (focused + 1) % s.Rows.size();
    s.Rows[focused]->SetBackgroundColor(kHoverColour);
    DrawPass();
  });
  const double scroll = MedianSeconds(kRuns, [&](int i) {
    s.Page->SetY(i % 2 == 0 ? -8 : 0);
    DrawPass();
  });
  const double full = MedianSeconds(kRuns, [&](int) {
    GetRenderManager().InvalidateScreen();
    DrawPass();
  });
  printf("render: B (one full-screen Blt) = %.1f us on the host\n", blt * 1e6);
  printf("render: idle pass            %6.2f B\n", idle / blt);
  printf("render: pointer move         %6.2f B   (target 1 B in the emulator)\n", move / blt);
  printf("render: focus to next row    %6.2f B   (target 8 B in the emulator)\n", focus / blt);
  printf("render: one scroll frame     %6.2f B   (target 16 B in the emulator)\n", scroll / blt);
  printf("render: full-screen compose  %6.2f B\n", full / blt);
  EndSetupScreen(s);
}

}  // namespace
