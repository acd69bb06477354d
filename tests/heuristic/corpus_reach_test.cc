// On the STRIPS benchmark pairs, the facts the reachability fixpoint reaches
// equal a relaxed closure computed here from the connectivity graph and the
// first levels of actions agree with it; on every pair, following best
// actions back from any reached fact ends at the initial state. Each pair
// runs the preprocessing in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/preprocess.h"
#include "base/settings.h"
#include "base/state.h"
#include "grounding/connectivity.h"
#include "heuristic/hvar.h"
#include "base/bits.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "support/run_tav.h"

namespace {

// Exit statuses of the child.
constexpr int kAgrees = 0;

// The driver's preprocessing, through the reachability fixpoint; true for a
// propositional problem.
bool preprocess(const std::string& domain, const std::string& problem) {
  std::vector<std::string> words = {"tav", "-o", domain, "-f", problem, "-n", "1"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  Preprocessed out;
  preprocess_run((int)argv.size(), argv.data(), &out);
  return !(RvR.durative_actions || RvR.numeric_problem || RvR.timed_facts || RvR.derived_predicates ||
           gnum_comp_var_effects > 0);
}

// Compares the fixpoint with an independent closure (STRIPS only) and walks
// the best actions back; prints the disagreements and returns how many
// there were.
int compare_with_closure(bool strips) {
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
  if (!strips) {
    // Numeric, timed and derived conditions are beyond the closure here:
    // the fixpoint's reached facts are walked back.
    for (int f = 0; f < nf; f++) in[f] = gft_conn[f].level >= 0;
  }
  for (int f = 0; f < nf && strips; f++) {
    const bool reached = gft_conn[f].level >= 0;
    const int best = Hvar.init_ri[f] != nullptr ? Hvar.init_ri[f]->best_act : -1;
    const bool closure = in[f] != 0, achieved = best != -1, in_f = test_bit(F, (size_t)f);
    if (reached != closure || achieved != closure || in_f != closure) {
      if (bad++ < 5) printf("\nfact %d: closure %d level %d best %d F %d", f, closure, gft_conn[f].level, best, in_f);
    }
  }
  for (int a = 0; a < na && strips; a++) {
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
        // Derived facts holding initially have initial records too.
        if (!initial[f] && gft_conn[f].fact_type != FT_DERIVED && bad++ < 15)
          printf("\nfact %d: initial record but not initial", f);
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

TEST_P(CorpusReachability, FixpointEqualsTheRelaxedClosureAndLeadsBack) {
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
      const bool strips = preprocess(domain, problem);
      int bad = compare_with_closure(strips);
      fflush(stdout);
      _exit(bad == 0 ? kAgrees : 1);
    });
    const std::string refused = "Conditional effects not supported";
    if ((r.out + r.err).find(refused) != std::string::npos) continue;
    EXPECT_EQ(r.status, kAgrees) << pair.problem << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0)
                                 << r.err;
    checked++;
  }
  RecordProperty("checked", checked);
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusReachability, ::testing::Range(0, kShards));

}  // namespace
