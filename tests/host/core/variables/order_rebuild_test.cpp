#include "core/variables/order_rebuild.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT16 kOff = 0xFFFF;

// Options 8 and 9 are hidden.
bool IsHidden(UINT16 option) { return option >= 8; }

TEST(OrderRebuild, ChoicesKeepTheListsShape) {
  struct Case {
    std::vector<UINT16> before;
    UINTN position;
    UINT16 chosen;
    std::vector<UINT16> after;
  };
  for (const Case& c : std::vector<Case>{
           {{1, 2, 3, kOff, 8, 9}, 0, kOff, {2, 3, kOff, kOff, 8, 9}},  // later options move forward
           {{1, 2, 3, 8}, 2, kOff, {1, 2, kOff, 8}},
           {{1, 2, 3, 8}, 0, 3, {3, 2, 1, 8}},              // an option already listed swaps places
           {{1, kOff, kOff, 8}, 2, 4, {1, 4, kOff, 8}},     // a new option takes the first disabled place
           {{1, 2, 3, kOff, 8}, 3, 1, {2, 3, 1, kOff, 8}},  // a listed one joins the end of the enabled
           {{1, 2, 3}, 1, 2, {1, 2, 3}},
           {{1, 2, 3}, 5, 2, {1, 2, 3}},  // past the end: nothing
       }) {
    std::vector<UINT16> order = c.before;
    OrderListSetEntry(order, c.position, c.chosen, kOff, IsHidden);
    EXPECT_EQ(order, c.after) << "position " << c.position << " chosen " << c.chosen;
  }
}

}  // namespace
