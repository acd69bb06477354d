/*
 * Tests the fact-membership queries on effect groups against a hand-built fixture of five facts
 * and five groups held in the global tables. build_fixture resets the global settings and refills
 * gft_conn and gef_conn, so each test calls it first. The table test sets RvR.timed_facts before
 * each call, because the same query on the same group gives different answers for the two flag
 * values. The second test checks the per-level fact bits reached through vectlevel and the
 * relaxed-plan fact bits in Hvar.
 */
#include "model/queries.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "grounding/connectivity.h"
#include "grounding/timed.h"
#include "heuristic/reach.h"
#include "base/bits.h"

namespace {

using V = std::vector<int>;

// Copies v into a fresh int32_t array from tav_alloc, the form the group and fact lists take; each
// caller sets the matching num_ count itself.
int32_t* ints(const V& v) {
  int32_t* a = tav_alloc<int32_t>(v.size(), "test", 0);
  for (size_t i = 0; i < v.size(); i++) a[i] = v[i];
  return a;
}

// The enumerators are also the fact indices 0 to 4; T is the only fact marked FT_TIMED.
enum Fact { P, Q, R, S, T };  // T is timed
// Group indices into gef_conn, 0 to 4, in the same order as gnum_ef_conn counts them.
enum Group { PLAIN, DUR, START, END, STALE };

// A plain action, a durative action split into START and END parts, and a
// plain action whose at-start list still holds the timed fact.
void build_fixture() {
  // RvR is cleared first so that a timed_facts value left by an earlier test does not carry into
  // this one.
  RvR = {};
  initialize_preset_values();
  gnum_ft_conn = 5;
  // A single bit block is enough for five facts.
  gnum_ft_block = 1;
  gft_conn = tav_alloc<FtConn>(5, "test", 0);
  for (int f = 0; f < 5; f++) gft_conn[f].fact_type = FT_ORDINARY;
  gft_conn[T].fact_type = FT_TIMED;
  gnum_ef_conn = 5;
  gef_conn = tav_alloc<EfConn>(5, "test", 0);

  EfConn& plain = gef_conn[PLAIN];
  // Negative entries such as -5 and -7 are numeric entries. The cases expect the queries to match
  // them like facts, with no timed rule applied.
  plain.PC = ints({P, -5});
  plain.num_PC = 2;
  plain.A = ints({Q, -7});
  plain.num_A = 2;
  plain.D = ints({P});
  plain.num_D = 1;

  EfConn& dur = gef_conn[DUR];
  dur.PC = ints({P});
  dur.num_PC = 1;
  dur.A = ints({Q});
  dur.num_A = 1;
  dur.D = ints({S});
  dur.num_D = 1;
  dur.sf = tav_alloc<SpecialFacts>(1, "test", 0);
  dur.sf->PC_overall = ints({Q});
  dur.sf->num_PC_overall = 1;
  dur.sf->PC_end = ints({R, -4});
  dur.sf->num_PC_end = 2;
  dur.sf->A_start = ints({S});
  dur.sf->num_A_start = 1;
  dur.sf->D_start = ints({P});
  dur.sf->num_D_start = 1;
  dur.timed_preconds = tav_alloc<TimedPreconds>(1, "test", 0);
  dur.timed_preconds->PC_start = ints({T});
  dur.timed_preconds->num_PC_start = 1;
  dur.timed_preconds->PC_end = ints({T});
  dur.timed_preconds->num_PC_end = 1;
  // DUR is the original of a split: start_part and end_part point at the START and END groups.
  dur.split_mark = SPLIT_MARK_ORIGINAL;
  dur.start_part = START;
  dur.end_part = END;

  // The parts: START takes the at-start lists, END the rest; both share
  // the original's timed arrays.
  EfConn& start = gef_conn[START];
  start.PC = ints({P});
  start.num_PC = 1;
  start.A = ints({S});
  start.num_A = 1;
  start.D = ints({P});
  start.num_D = 1;
  start.split_mark = SPLIT_MARK_START;
  start.timed_preconds = tav_alloc<TimedPreconds>(1, "test", 0);
  // START gets only DUR's PC_start array and END only its PC_end. So T counts as a start
  // precondition of START but not an end one, and the reverse holds for END.
  start.timed_preconds->PC_start = dur.timed_preconds->PC_start;
  start.timed_preconds->num_PC_start = 1;
  EfConn& end = gef_conn[END];
  end.PC = ints({Q, R});
  end.num_PC = 2;
  end.A = ints({Q});
  end.num_A = 1;
  end.split_mark = SPLIT_MARK_END;
  end.sf = tav_alloc<SpecialFacts>(1, "test", 0);
  end.sf->PC_end = ints({R});
  end.sf->num_PC_end = 1;
  end.timed_preconds = tav_alloc<TimedPreconds>(1, "test", 0);
  end.timed_preconds->PC_end = dur.timed_preconds->PC_end;
  end.timed_preconds->num_PC_end = 1;

  EfConn& stale = gef_conn[STALE];
  // STALE has T in its plain PC but no TimedPreconds record. The cases expect T to count only
  // while timed_facts is 0.
  stale.PC = ints({T, Q});
  stale.num_PC = 2;
}

using Query = int (*)(int, int);
// One row per check: the query and its name, the group and fact passed to it, the timed_facts flag
// to set, and the expected 0 or 1.
struct QueryCase {
  const char* query_name;
  Query query;
  int ef, fact;
  int timed_facts;
  int expected;
};

// Expands to the function's name as a string followed by the function, filling query_name and
// query.
#define Q_(fn) #fn, fn

TEST(FactQueries, TableOfCases) {
  build_fixture();
  const std::vector<QueryCase> cases = {
      // A plain action: only the at-start and end lists exist.
      {Q_(is_fact_in_preconditions), PLAIN, P, 0, 1},
      {Q_(is_fact_in_preconditions), PLAIN, Q, 0, 0},
      {Q_(is_fact_in_preconditions), PLAIN, -5, 1, 1},  // numeric entry, timed rule not applied
      {Q_(is_fact_in_preconditions), PLAIN, -4, 0, 0},
      {Q_(is_fact_in_preconditions_overall), PLAIN, P, 0, 0},
      {Q_(is_fact_in_preconditions_end), PLAIN, P, 0, 0},
      {Q_(is_fact_in_additive_effects), PLAIN, Q, 0, 1},
      {Q_(is_fact_in_additive_effects), PLAIN, -7, 0, 1},
      {Q_(is_fact_in_delete_effects), PLAIN, P, 0, 1},
      {Q_(is_fact_in_additive_effects_start), PLAIN, Q, 0, 0},
      {Q_(is_fact_in_delete_effects_start), PLAIN, P, 0, 0},
      // A durative action: at start, over all, at end.
      {Q_(is_fact_in_preconditions), DUR, P, 0, 1},
      {Q_(is_fact_in_preconditions), DUR, Q, 0, 0},
      {Q_(is_fact_in_preconditions_overall), DUR, Q, 0, 1},
      {Q_(is_fact_in_preconditions_overall), DUR, R, 0, 0},
      {Q_(is_fact_in_preconditions_end), DUR, R, 0, 1},
      {Q_(is_fact_in_preconditions_end), DUR, -4, 1, 1},
      {Q_(is_fact_in_preconditions_end), DUR, Q, 0, 0},
      {Q_(is_fact_in_additive_effects_start), DUR, S, 0, 1},
      {Q_(is_fact_in_additive_effects), DUR, S, 0, 0},
      {Q_(is_fact_in_additive_effects), DUR, Q, 0, 1},
      {Q_(is_fact_in_delete_effects_start), DUR, P, 0, 1},
      {Q_(is_fact_in_delete_effects), DUR, P, 0, 0},
      {Q_(is_fact_in_delete_effects), DUR, S, 0, 1},
      // Timed facts: only the TimedPreconds lists count while timed
      // literals are handled.
      {Q_(is_fact_in_preconditions), DUR, T, 1, 1},
      {Q_(is_fact_in_preconditions), DUR, T, 0, 0},
      {Q_(is_fact_in_preconditions_overall), DUR, T, 1, 0},
      {Q_(is_fact_in_preconditions_end), DUR, T, 1, 1},
      {Q_(is_fact_in_preconditions), STALE, T, 1, 0},
      {Q_(is_fact_in_preconditions), STALE, T, 0, 1},
      {Q_(is_fact_in_preconditions), PLAIN, T, 1, 0},  // no TimedPreconds record
      // Split parts.
      {Q_(is_fact_in_preconditions), START, T, 1, 1},
      {Q_(is_fact_in_preconditions), START, P, 1, 1},
      {Q_(is_fact_in_preconditions_end), START, T, 1, 0},
      {Q_(is_fact_in_preconditions_end), END, T, 1, 1},
      {Q_(is_fact_in_preconditions_end), END, R, 1, 1},
      {Q_(is_fact_in_preconditions), END, T, 1, 0},
      {Q_(is_fact_in_additive_effects), START, S, 0, 1},
      {Q_(is_fact_in_delete_effects), START, P, 0, 1},
      {Q_(is_fact_in_additive_effects_start), END, Q, 0, 0},
      // A negative action index.
      {Q_(is_fact_in_preconditions), -1, P, 0, 0},
      {Q_(is_fact_in_preconditions_overall), -3, Q, 1, 0},
      {Q_(is_fact_in_preconditions_end), -1, R, 0, 0},
      {Q_(is_fact_in_additive_effects), -1, Q, 0, 0},
      {Q_(is_fact_in_delete_effects), -1, P, 0, 0},
      {Q_(is_fact_in_additive_effects_start), -1, S, 0, 0},
      {Q_(is_fact_in_delete_effects_start), -1, P, 0, 0},
  };
  for (const QueryCase& c : cases) {
    // The flag is set per case because the rows alternate between both values on one fixture.
    RvR.timed_facts = static_cast<uint8_t>(c.timed_facts);
    EXPECT_EQ(c.query(c.ef, c.fact), c.expected)
        << c.query_name << "(" << c.ef << ", " << c.fact << ") timed_facts " << c.timed_facts;
  }
}

TEST(FactQueries, LevelAndRelaxedState) {
  build_fixture();
  GraphLevel level{};
  level.fact_vect = alloc_vect(1);
  set_bit(level.fact_vect, R);
  // level lives on the stack, so vectlevel[2] is cleared before the test ends.
  vectlevel[2] = &level;
  EXPECT_EQ(fact_is_supported(R, 2), 1);
  EXPECT_EQ(fact_is_supported(Q, 2), 0);
  vectlevel[2] = nullptr;

  // The vector is detached again afterwards so that no later test reads it.
  Hvar.true_bit_vect_facts = alloc_vect(1);
  set_bit(Hvar.true_bit_vect_facts, S);
  EXPECT_EQ(is_fact_supported_in_relaxed_plan(S), 1);
  EXPECT_EQ(is_fact_supported_in_relaxed_plan(P), 0);
  Hvar.true_bit_vect_facts = nullptr;
}

}  // namespace
