#include "core/support/pool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/support/secret.h"
#include "tests/host/core/support/pool_watch.h"
#include "tests/platform/platform.h"

namespace {

TEST(Pool, ZeroedAndDuplicatedBlocks) {
  Platform platform;
  PoolWatch pool;
  PoolPtr<UINT8> zeroed(static_cast<UINT8*>(PoolAllocZeroed(16)));
  ASSERT_TRUE(zeroed);
  for (UINTN i = 0; i < 16; ++i) EXPECT_EQ(zeroed.Get()[i], 0);

  const char text[] = "copy";
  PoolPtr<char> copy(static_cast<char*>(PoolDuplicate(text, sizeof(text))));
  EXPECT_STREQ(copy.Get(), "copy");

  pool.FailNextAllocation();
  EXPECT_EQ(PoolAllocZeroed(16), nullptr);
  FreePool(nullptr);
}

TEST(Pool, OwnersFreeTheirBlockOnce) {
  Platform platform;
  PoolWatch pool;
  void* kept = nullptr;
  {
    PoolPtr<UINT8> first(static_cast<UINT8*>(PoolAlloc(8)));
    PoolPtr<UINT8> second(std::move(first));
    EXPECT_FALSE(first);
    PoolPtr<UINT8> third(static_cast<UINT8*>(PoolAlloc(8)));
    third = std::move(second);  // frees the block third held
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    PoolPtr<UINT8> released(static_cast<UINT8*>(PoolAlloc(8)));
    kept = released.Release();
  }
  EXPECT_EQ(pool.LiveBlocks(), 1u);
  FreePoolAndClear(&kept);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(MemReallocate, KeepsTheCommonPrefixAndZeroesTheRest) {
  Platform platform;
  PoolWatch pool;
  const UINT8 start[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  void* block = PoolDuplicate(start, sizeof(start));

  block = MemReallocate(block, 10, 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, start, 4), 0);

  block = MemReallocate(block, 4, 10);
  ASSERT_NE(block, nullptr);
  const UINT8 grown[] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(block, grown, 10), 0);
  EXPECT_EQ(pool.LiveBlocks(), 1u);

  pool.FailNextAllocation();
  EXPECT_EQ(MemReallocate(block, 10, 20), nullptr);
  EXPECT_EQ(std::memcmp(block, grown, 10), 0) << "the old block stays as it was";
  EXPECT_EQ(pool.LiveBlocks(), 1u);
  FreePool(block);

  block = MemReallocate(nullptr, 0, 3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, grown + 4, 3), 0);
  FreePool(block);
}

TEST(Secret, IsWipedBeforeItGoesBackToThePool) {
  Platform platform;
  PoolWatch pool;
  {
    Secret password(8);
    ASSERT_TRUE(password.Ok());
    std::memcpy(password.Wide(), u"pass", 8);
    Secret moved(std::move(password));
    EXPECT_FALSE(password.Ok());
    EXPECT_EQ(moved.Size(), 8u);
  }
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_EQ(pool.LastFreed(), std::vector<UINT8>(8, 0));

  pool.FailNextAllocation();
  Secret none(8);
  EXPECT_FALSE(none.Ok());
  EXPECT_EQ(none.Size(), 0u);
}

}  // namespace
