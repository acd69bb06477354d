// The relaxed-plan machinery on graphs of real problems: after random moves,
// the information of the levels is recomputed and every unsupported fact is
// costed, ranked and given its relaxed sets; the results must be sound
// (finite or MAXCOST, plan lists within their counts, actions of the plan in
// the plan set) on STRIPS, numeric, durative, derived and timed problems.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/heuristic_callbacks.h"
#include "grounding/numeric.h"
#include "grounding/connectivity.h"
#include "heuristic/cri_levels.h"
#include "heuristic/eval_cost.h"
#include "heuristic/hvar.h"
#include "heuristic/incons_plans.h"
#include "heuristic/relaxed_cost.h"
#include "support/run_tav.h"

namespace {

std::vector<std::string> problems;

void note(bool ok, const std::string& what) {
  if (!ok) problems.push_back(what);
}

void check_plan_state(const std::string& where) {
  note(Hvar.num_list_actions <= Hvar.num_actions_define_cost || Hvar.num_actions_define_cost >= MAXCOST,
       where + ": list longer than the count");
  for (int i = 0; i < Hvar.num_list_actions; i++) {
    const int a = Hvar.list_actions[i];
    note(a >= 0 && a < gnum_ef_conn && test_bit(Hvar.bit_vect_actions, (size_t)a), where + ": listed action not in the plan set");
  }
  note(std::isfinite(Hvar.weight_facts_define_cost) && Hvar.weight_facts_define_cost >= 0.0f, where + ": penalties");
  note(std::isfinite(Hvar.total_cost) && std::isfinite(Hvar.total_time), where + ": totals");
}

// Costs every open unsupported fact at its level as a move evaluation would.
void relaxed_round() {
  // The two clocks split the round into level recomputation and costing; they are printed only
  // when TAV_RELAXED_TIMING is set.
  const clock_t started = clock();
  const int goal = RvR.curr_plan_length;
  // Levels are recomputed up to the plan length first, so every level below it that holds an
  // action (position >= 0) must then be marked dg_computed.
  verify_cri_until_level(goal);
  const clock_t recomputed = clock();
  for (int l = 0; l < goal; l++)
    if (vectlevel[l]->action.position >= 0) note(vectlevel[l]->dg_computed == 1, "level not recomputed");
  int costed = 0;
  // Each unsupported fact is costed from a freshly reset plan state, with the fact as the
  // constraint and no current or removed action, so results of earlier facts cannot leak into it.
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    Inconsistence* e = unsup_fact[i];
    const int l = *e->level;
    reset_relaxed_plan_state();
    Hvar.constr = e;
    Hvar.action = nullptr;
    Hvar.removed_act = -1;
    // The search settings are zeroed, then evaluation is switched on and bounded with FLT_MAX
    // limits, so no limit cuts the costing short.
    local_search = {};
    local_search.continue_eval = 1;
    local_search.bounded_eval = 1;
    local_search.max_act_incons = local_search.max_act_cost = local_search.max_act_time = FLT_MAX;
    // The relaxed state starts from the fact's own level: its true facts and its needed
    // preconditions, gnum_ft_block words each.
    memcpy(Hvar.true_bit_vect_facts, vectlevel[l]->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
    memcpy(Hvar.needed_bit_vect_facts, vectlevel[l]->prec_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
    // Both numeric bounds start at the level's values, and the changed-variable bits are cleared.
    // This is skipped when there are no comparison variables or the level holds no values.
    if (gnum_comp_var > 0 && vectlevel[l]->numeric.values != nullptr) {
      memcpy(Hvar.common_level_max_values, vectlevel[l]->numeric.values, sizeof(float) * (size_t)gnum_comp_var);
      memcpy(Hvar.common_level_min_values, vectlevel[l]->numeric.values, sizeof(float) * (size_t)gnum_comp_var);
      reset_bitarray(Hvar.common_level_bit_vect_cvars, bit_words((size_t)gnum_comp_var));
    }
    // Support the preconditions of each achiever of the fact (the fact
    // itself is the stop fact of its own repair).
    for (int k = 0; k < gft_conn[e->fact].num_A && local_search.continue_eval == 1; k++) {
      const int a = gft_conn[e->fact].A[k];
      if (a < 0) continue;
      for (int j = 0; j < gef_conn[a].num_PC; j++) {
        EvalCost c{};
        c.parent_action = a;
        // Each precondition of that achiever is costed at level l with the achiever as parent. The
        // result must be finite and lie in 0 to 1e7.
        const float r = compute_relaxed_fact_cost(gef_conn[a].PC[j], l, &c, l, FLT_MAX);
        note(std::isfinite(r) && r >= 0.0f && r <= 1e7f, "result out of range");
      }
      break;
    }
    check_plan_state("costing");
    float cost = 0.0f, time = 0.0f;
    // The fact serves as both goal and stop fact. The returned count must be non-negative, and the
    // time must be finite and non-negative.
    const float n = compute_constr_fact(e->fact, e->fact, l, 1, l, &cost, &time);
    note(n >= 0.0f && std::isfinite(cost) && std::isfinite(time) && time >= 0.0f, "ranking");
    define_supported_fact_for_relaxed_plan_of_inconsistences(e, 1);
    costed++;
  }
  // The bound is <=, so the goal level itself also gets its next-goals plan.
  for (int l = 0; l <= goal; l++) {
    build_relaxed_plan_for_next_goals(l);
    check_plan_state("next goals");
  }
  search_step_check_supported_fact_in_relaxed_plan_for_inconsistences();
  build_total_supported_facts_relaxed_plan_bit_vector(-1, 0);
  RvR.total_num_try++;
  // Any collected problem ends the process with code 3 before the ok line, so the test sees a
  // non-zero status and fewer counted rounds.
  if (!problems.empty()) {
    for (const std::string& p : problems) printf("= relaxed problem: %s\n", p.c_str());
    fflush(stdout);
    exit(3);
  }
  if (getenv("TAV_RELAXED_TIMING") != nullptr)
    printf("= timing levels %d facts %d recompute %.4f s costing %.4f s\n", goal, costed,
           (double)(recomputed - started) / CLOCKS_PER_SEC, (double)(clock() - recomputed) / CLOCKS_PER_SEC);
  // rounds() counts this exact line.
  printf("= relaxed ok\n");
}

// Registration runs during static initialisation, so the "relaxed" script command exists before
// any test runs. The test references the flag so that it is kept.
const bool registered = register_graph_command("relaxed", [](const GraphArgs&) { relaxed_round(); });

// The script holds four "relaxed" commands between random moves and a nextstep, so a clean run
// prints four ok lines.
const std::string kScript =
    "init\nrelaxed\nrandom 31 40\nrelaxed\nrandom 32 40\nrelaxed\nnextstep 1\nrandom 33 60\nrelaxed\n";

int rounds(const std::string& out) {
  int n = 0;
  // The search restarts at p + 1, so each occurrence is counted once.
  for (size_t p = out.find("= relaxed ok"); p != std::string::npos; p = out.find("= relaxed ok", p + 1)) n++;
  return n;
}

// Three fixtures times three option sets give nine runs; each must exit with 0 and print four ok
// lines. The failure message names only the first option.
TEST(RelaxedHarness, ExamplesUnderRandomMoves) {
  (void)registered;
  for (const char* fixture : {"strips", "numeric", "durative"})
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"-cri_update_iterations", "3", "-criprecond", "6"},
          std::vector<std::string>{"-fast_best_action_evaluation", "-avoid_best_action_cycles", "1",
                                   "-consider_relaxed_plan_for_inconsistences"}}) {
      const std::string dir = std::string(fixture) + "/";
      GraphRun r = run_graph_script(example_text(dir + "domain.pddl"), example_text(dir + "problem.pddl"), kScript, options);
      EXPECT_EQ(r.status, 0) << fixture << " " << (options.empty() ? "" : options[0]) << "\n" << r.out << r.err.substr(0, 2000);
      EXPECT_EQ(rounds(r.out), 4) << fixture;
    }
}

// With -info_search 5 the costing prints its traces; both markers must appear in the output.
TEST(RelaxedHarness, TracesOfTheCostingPrint) {
  GraphRun r = run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"), "init\nrandom 5 10\nrelaxed\n",
                                {"-info_search", "5"});
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 3000) << r.err.substr(0, 2000);
  EXPECT_NE(r.out.find("FACT to Examine"), std::string::npos);
  EXPECT_NE(r.out.find("END DG_COST"), std::string::npos);
}

TEST(RelaxedHarness, CorpusFamiliesUnderRandomMoves) {
  const std::string root = benchmarks_dir();
  // Runs only when a benchmark corpus directory is found. The five pairs cover typed STRIPS,
  // derived predicates, numeric, durative and timed-window problems.
  if (root.empty()) GTEST_SKIP() << "no corpus";
  const std::pair<const char*, const char*> pairs[] = {
      {"logistics-strips-typed/domain.pddl", "logistics-strips-typed/instance-1.pddl"},
      {"psr-middle-derived-predicates-strips/domain-1.pddl", "psr-middle-derived-predicates-strips/instance-1.pddl"},
      {"zenotravel-numeric-automatic/domain.pddl", "zenotravel-numeric-automatic/instance-1.pddl"},
      {"zenotravel-time-automatic/domain.pddl", "zenotravel-time-automatic/instance-1.pddl"},
      {"satellite-time-time-windows-strips/domain.pddl", "satellite-time-time-windows-strips/instance-1.pddl"},
  };
  for (const auto& [domain, problem] : pairs) {
    GraphRun r = run_graph_script(read_file(root + "/" + domain), read_file(root + "/" + problem), kScript,
                                  {"-cri_update_iterations", "2"});
    EXPECT_EQ(r.status, 0) << problem << "\n" << r.out << r.err.substr(0, 2000);
    EXPECT_EQ(rounds(r.out), 4) << problem;
  }
}

// A measurement, not a check: the relaxed rounds on the pair named by
// TAV_RELAXED_DOMAIN and TAV_RELAXED_PROBLEM, with TAV_RELAXED_TIMING set.
TEST(RelaxedHarness, DISABLED_TimeOnAProblem) {
  const char* d = getenv("TAV_RELAXED_DOMAIN");
  const char* p = getenv("TAV_RELAXED_PROBLEM");
  // Skipped unless both environment variables are set.
  if (d == nullptr || p == nullptr) GTEST_SKIP();
  GraphRun r = run_graph_script(read_file(d), read_file(p), kScript);
  printf("%s", r.out.c_str());
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
}

}  // namespace
