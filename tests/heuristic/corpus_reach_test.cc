// On the STRIPS benchmark pairs, the facts the reachability fixpoint reaches
// equal a relaxed closure computed here from the connectivity graph, the
// first levels of actions agree with it, and following best actions back
// from any reached fact ends at the initial state. Each pair runs the
// preprocessing in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/utilities.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_final.h"
#include "grounding/inst_hard.h"
#include "grounding/inst_pre.h"
#include "grounding/negative.h"
#include "grounding/normalize.h"
#include "grounding/relevant.h"
#include "grounding/split.h"
#include "heuristic/hvar.h"
#include "heuristic/reach.h"
#include "model/bits.h"
#include "model/durations.h"
#include "model/mutex.h"
#include "model/numeric.h"
#include "model/numeric_model.h"
#include "model/plops.h"
#include "model/prune.h"
#include "pddl/parse.h"
#include "pddl/pddl.h"
#include "support/run_tav.h"

namespace {

// Exit statuses of the child.
constexpr int kAgrees = 0;
constexpr int kNotStrips = 42;

// The driver's preprocessing up to the reachability fixpoint, for a
// propositional problem; ends the child with kNotStrips for anything else.
void preprocess(const std::string& domain, const std::string& problem) {
  static int32_t facts[2][10000];
  ginitial_state.facts = facts[0];
  ggoal_state.facts = facts[1];
  std::vector<std::string> words = {"tav", "-o", domain, "-f", problem, "-n", "1"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  const int argc = (int)argv.size();
  build_command_line(argc, argv.data());
  initialize_preset_values();
  reset_cvar_hash_table();
  reset_cvar_hash_table_effects();
  if (!process_command_line(argc, argv.data())) _exit(3);
  RvR.verbose = 0;
  join_input_path(gops_file_name, gcmd_line.path, gcmd_line.ops_file_name, "domain file");
  join_input_path(gfct_file_name, gcmd_line.path, gcmd_line.fct_file_name, "problem file");
  load_domain_twice(gops_file_name);
  load_fct_file(gfct_file_name);
  if (gnum_tmd_init_fcts != 0 || gnum_derived_predicates != 0) _exit(kNotStrips);
  prepare_effects();
  allocate_after_parser();
  reduce_pddl2_to_pddl1();
  build_orig_constant_list();
  if (!make_adl_domain()) _exit(kNotStrips);
  encode_domain_in_integers();
  do_inertia_preprocessing_step_1();
  normalize_all_wffs();
  translate_negative_preconds();
  split_domain();
  build_easy_action_templates();
  build_hard_action_templates();
  perform_reachability_analysis();
  collect_relevant_facts();
  build_connectivity_graph();
  associate_PlOperator_with_EfConn();
  add_composite_vars(0, gfirst_suspected_ef_conn);
  check_actions_utility();
  make_numgoal_state(RvR.numeric_goal_list);
  make_false_all_checks_on_not_init();
  propagate_inertias();
  if (goptimization_exp != -1) set_cost_and_time_coeffs();
  create_descnumeff_of_efconns();
  if (RvR.durative_actions || RvR.numeric_problem || gnum_comp_var_effects > 0) _exit(kNotStrips);
  ginitial_state.values = static_cast<float*>(calloc((size_t)max_num_value + 1, sizeof(float)));
  memcpy(ginitial_state.values, gcomp_var_value, sizeof(float) * (size_t)gnum_comp_var);
  allocate_reachability_information_data();
  allocate_reachability_compvar_information_data();
  calc_mutex(&ginitial_state);
  calc_mutex_ops();
  clean_numeric_preconditions();
  set_continuous_effects();
  calc_mutex_num_efs();
  compute_reachability(&ginitial_state);
}

// Compares the fixpoint with an independent closure; prints every
// disagreement and returns how many there were.
int compare_with_closure() {
  const int nf = gnum_ft_conn, na = gnum_ef_conn;
  std::vector<char> in(nf, 0), initial(nf, 0), applied(na, 0);
  for (int i = 0; i < ginitial_state.num_facts; i++) in[ginitial_state.facts[i]] = initial[ginitial_state.facts[i]] = 1;
  for (bool grew = true; grew;) {
    grew = false;
    for (int a = 0; a < na; a++) {
      const EfConn& e = gef_conn[a];
      if (applied[a] || e.position < 0) continue;
      bool ok = true;
      for (int i = 0; i < e.num_PC && ok; i++) ok = e.PC[i] < 0 || in[e.PC[i]];
      if (!ok) continue;
      applied[a] = 1;
      grew = true;
      for (int i = 0; i < e.num_A; i++)
        if (e.A[i] >= 0) in[e.A[i]] = 1;
    }
  }
  int bad = 0;
  for (int f = 0; f < nf; f++) {
    const bool reached = gft_conn[f].level >= 0;
    const int best = Hvar.init_ri[f] != nullptr ? Hvar.init_ri[f]->best_act : -1;
    const bool closure = in[f] != 0, achieved = best != -1, in_f = test_bit(F, (size_t)f);
    if (reached != closure || achieved != closure || in_f != closure) {
      if (bad++ < 5) printf("\nfact %d: closure %d level %d best %d F %d", f, closure, gft_conn[f].level, best, in_f);
    }
  }
  for (int a = 0; a < na; a++) {
    if (gef_conn[a].position < 0) continue;
    if ((gef_conn[a].level >= 0) != (bool)applied[a] && bad++ < 10)
      printf("\naction %d: closure %d level %d", a, applied[a], gef_conn[a].level);
  }
  // Best actions lead back to the initial facts without a cycle.
  std::vector<char> state(nf, 0);  // 1 on the path, 2 done
  std::vector<std::pair<int, int>> stack;
  for (int root = 0; root < nf; root++) {
    if (!in[root] || state[root] == 2) continue;
    stack.push_back({root, -1});
    state[root] = 1;
    while (!stack.empty()) {
      auto& [f, next] = stack.back();
      const int b = Hvar.init_ri[f]->best_act;
      if (b == BEST_ACT_INITIAL) {
        if (!initial[f] && bad++ < 15) printf("\nfact %d: initial record but not initial", f);
        state[f] = 2;
        stack.pop_back();
        continue;
      }
      if (b < 0 || next + 1 >= gef_conn[b].num_PC) {
        if (b < 0 && bad++ < 15) printf("\nfact %d: no achiever on the way back", f);
        state[f] = 2;
        stack.pop_back();
        continue;
      }
      const int p = gef_conn[b].PC[++next];
      if (p < 0 || state[p] == 2) continue;
      if (state[p] == 1) {
        if (bad++ < 15) printf("\nfact %d: best actions cycle through %d", f, p);
        continue;
      }
      state[p] = 1;
      stack.push_back({p, -1});
    }
  }
  return bad;
}

constexpr int kShards = 4;
class CorpusReachability : public ::testing::TestWithParam<int> {};

TEST_P(CorpusReachability, FixpointEqualsTheRelaxedClosure) {
  if (benchmarks_dir().empty()) GTEST_SKIP() << "benchmarks absent";
  // Cheap enough to check every pair, not only the sample of the sweeps.
  const char* all = getenv("TAV_BENCH_ALL");
  const std::string saved = all != nullptr ? all : "";
  setenv("TAV_BENCH_ALL", "1", 1);
  const std::vector<BenchPair> pairs = benchmark_pairs(GetParam(), kShards);
  if (all != nullptr) setenv("TAV_BENCH_ALL", saved.c_str(), 1);
  else unsetenv("TAV_BENCH_ALL");
  int checked = 0;
  for (const BenchPair& pair : pairs) {
    TempDir dir;
    const std::string domain = dir.copy_in(benchmarks_dir() + "/" + pair.domain, "domain.pddl");
    const std::string problem = dir.copy_in(benchmarks_dir() + "/" + pair.problem, "problem.pddl");
    TavRun r = run_captured([&] {
      preprocess(domain, problem);
      int bad = compare_with_closure();
      fflush(stdout);
      _exit(bad == 0 ? kAgrees : 1);
    });
    const std::string refused = "Conditional effects not supported";
    if (r.status == kNotStrips || (r.out + r.err).find(refused) != std::string::npos) continue;
    EXPECT_EQ(r.status, kAgrees) << pair.problem << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0)
                                 << r.err;
    checked++;
  }
  RecordProperty("checked", checked);
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusReachability, ::testing::Range(0, kShards));

}  // namespace
