// Search states: construction and copying.
#include <gtest/gtest.h>

#include "forward/search.h"

// gnum_comp_var is a global count of composite variables, so the test saves it, sets it to 3 to
// match the three values, and restores it before returning.
extern int gnum_comp_var;

namespace {

TEST(State, NewStateIsEmptyWithItsCapacity) {
  State* s = new_State(4);
  ASSERT_NE(s->facts, nullptr);
  EXPECT_EQ(s->num_facts, 0);
  EXPECT_EQ(s->values, nullptr);
  for (int i = 0; i < 4; i++) EXPECT_EQ(s->facts[i], 0);  // whole capacity usable
}

TEST(State, SourceToDestCopiesFactsAndValues) {
  int saved = gnum_comp_var;
  gnum_comp_var = 3;
  int32_t facts[] = {7, -2, 11};
  float values[] = {1.5f, 0.0f, 4.0f};
  State src{facts, 3, values};

  State dest{};  // no fact array yet: one of the source's size is made
  source_to_dest(&dest, &src);
  ASSERT_NE(dest.facts, nullptr);
  EXPECT_EQ(dest.num_facts, 3);
  EXPECT_EQ(dest.facts[1], -2);
  ASSERT_NE(dest.values, nullptr);
  // The values are duplicated into storage of their own and are not shared with the source array.
  EXPECT_NE(dest.values, values);
  EXPECT_EQ(dest.values[2], 4.0f);

  State* big = new_State(10);
  // A source with no values leaves the destination's values null. Only its two facts land in the
  // destination, which has room for ten.
  State no_values{facts, 2, nullptr};
  source_to_dest(big, &no_values);
  EXPECT_EQ(big->num_facts, 2);
  EXPECT_EQ(big->facts[0], 7);
  EXPECT_EQ(big->values, nullptr);
  gnum_comp_var = saved;
}

}  // namespace
