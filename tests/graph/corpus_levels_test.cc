// The level operations and the list insertions on the benchmark corpus, with
// the harness's checks after every line: bit sets of many words, derived,
// timed and numeric problems, split actions. Skipped when the corpus is
// absent.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/bits.h"
#include "base/settings.h"
#include "base/state.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "grounding/connectivity.h"
#include "model/derivedpred.h"
#include "support/run_tav.h"

namespace {

GraphLevel* L(int l) { return vectlevel[l]; }

// Every fact true at level l is carried to l + 1 by its no-op.
void carry_all(const GraphArgs& a) {
  int l = a.level(1);
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    if (!test_bit(L(l)->fact_vect, (size_t)f)) continue;
    NoopNode* n = &L(l)->noop[f];
    if (n->w_is_used++ == 0) set_bit(L(l)->noop_act_vect, (size_t)f);
    FactNode* up = &L(l + 1)->fact[f];
    if (up->w_is_true++ == 0) set_bit(L(l + 1)->fact_vect, (size_t)f);
    L(l + 1)->num_fact++;
  }
}

// The fact goals are needed at the goal level; the false ones are listed.
void enter_goals(const GraphArgs&) {
  GraphLevel* goal = L(RvR.curr_plan_length);
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    int g = ggoal_state.facts[i];
    if (g < 0) continue;
    FactNode* n = &goal->fact[g];
    n->w_is_goal++;
    n->w_is_used++;
    set_bit(goal->prec_vect, (size_t)g);
    if (n->w_is_true == 0) insert_unsup_fact(n);
  }
}

// Places action A at level l as "put" does and gives each of its end adds
// one more support at l + 1, so that the supports agree with the plan check.
void put_supported(const GraphArgs& a) {
  const int act = a.action(1), l = a.level(2);
  ActionNode* s = &L(l)->action;
  s->position = act;
  s->w_is_used = 1;
  L(l)->num_actions = 1;
  RvR.num_plan_actions++;
  link_inserted_level(l);
  const EfConn& e = gef_conn[act];
  for (int i = 0; i < e.num_A; i++) {
    const int f = e.A[i];
    if (f < 0) continue;
    FactNode* up = &L(l + 1)->fact[f];
    if (up->w_is_true++ == 0) set_bit(L(l + 1)->fact_vect, (size_t)f);
  }
}

// The derived facts of every level evaluated from its facts, as the graph
// keeps them (each true one with one rule support).
void derive_all(const GraphArgs&) {
  if (!RvR.derived_predicates) return;
  for (int l = 0; l <= RvR.curr_plan_length; l++) {
    int32_t* changes = nullptr;
    const int n = calc_all_derived_predicates(l, 1, &changes);
    for (int i = 0; i < n; i++) {
      const bool now_true = changes[i] >= 0;
      FactNode* node = &L(l)->fact[now_true ? changes[i] : ~changes[i]];
      node->w_is_true = node->w_is_dp_true = now_true ? 1 : 0;
    }
    free(changes);
  }
}

const bool registered = register_graph_command("corpus_carry_all", carry_all) &&
                        register_graph_command("corpus_derive_all", derive_all) &&
                        register_graph_command("corpus_enter_goals", enter_goals) &&
                        register_graph_command("corpus_put_supported", put_supported);

const char* kScript = R"(
start 4
corpus_enter_goals
corpus_carry_all 0
corpus_carry_all 1
corpus_carry_all 2
put 0 2
up 2
up 0
corpus_put_supported 0 1
threat 0 1
take 4
fixpoint 1
corpus_derive_all
compress
up 1
up 1
print levels
)";

constexpr int kShards = 4;
class CorpusLevels : public ::testing::TestWithParam<int> {};

TEST_P(CorpusLevels, LevelOperationsKeepTheGraphSound) {
  ASSERT_TRUE(registered);
  std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "benchmarks absent";
  for (const BenchPair& pair : benchmark_pairs(GetParam(), kShards)) {
    GraphRun r = run_graph_script(read_file(bench + "/" + pair.domain), read_file(bench + "/" + pair.problem), kScript);
    if (r.status == 1 && r.err.find("Conditional effects not supported") != std::string::npos) continue;
    EXPECT_EQ(r.status, 0) << pair.problem << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("= levels 5 goal 4 pool"), std::string::npos) << pair.problem << "\n" << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusLevels, ::testing::Range(0, kShards));

}  // namespace
