// Blocks for the node arrays of the levels: carved from shared regions of
// address space, so each must be line-aligned, writable in full and apart
// from every other block, also when a request opens a new region; under the
// address sanitizer a write past a block is caught.
#include "graph/graph_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

TEST(LevelBlocks, AlignedWritableAndApartAcrossRegions) {
  // Sizes of node arrays of small and of large problems; the last is larger
  // than a region and takes one of its own.
  const std::vector<size_t> sizes = {40 * 7, 32 * 7, 40 * 445, 32 * 445, (size_t)5 << 20, 72, 40 * 101};
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (int round = 0; round < 40; round++)
    for (size_t n : sizes) {
      auto* p = static_cast<unsigned char*>(graph_level_block(n, __LINE__));
      ASSERT_EQ((uintptr_t)p % 64, 0u) << n;
      std::memset(p, (int)(blocks.size() & 0xff), n);
      blocks.emplace_back(p, n);
    }
  for (size_t i = 0; i < blocks.size(); i++) {
    const auto [p, n] = blocks[i];
    for (size_t k = 0; k < n; k += 61) ASSERT_EQ(p[k], (unsigned char)(i & 0xff)) << "block " << i << " overwritten";
    ASSERT_EQ(p[n - 1], (unsigned char)(i & 0xff));
  }
}

#if defined(__SANITIZE_ADDRESS__)
TEST(LevelBlocksDeathTest, AWritePastABlockIsCaught) {
  auto* p = static_cast<volatile uint64_t*>(graph_level_block(40 * 5, __LINE__));
  (void)graph_level_block(40 * 5, __LINE__);
  p[24] = 1;  // the last word of the block
  EXPECT_DEATH(p[25] = 1, "use-after-poison");
}
#endif

}  // namespace
