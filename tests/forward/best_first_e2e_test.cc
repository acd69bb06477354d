// Best-first search on PDDL fixtures: the problem is preprocessed in a child
// process as the planner does it, the search runs, and the plan it hands
// over is replayed step by step from the initial state.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/times.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "driver/preprocess.h"
#include "base/settings.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/ground_output.h"
#include "support/run_tav.h"

namespace {

bool contains(const int32_t* list, int n, int f) {
  for (int i = 0; i < n; i++)
    if (list[i] == f) return true;
  return false;
}

// Replaces the derived facts of the state by what the rules derive from
// its other facts, rule by rule until nothing changes.
void derive(std::set<int>* state) {
  if (!RvR.derived_predicates) return;
  for (auto it = state->begin(); it != state->end();)
    it = gft_conn[*it].fact_type == FT_DERIVED ? state->erase(it) : std::next(it);
  for (bool changed = true; changed;) {
    changed = false;
    for (int r = 0; r < gnum_dp_conn; r++) {
      bool fires = true;
      for (int k = 0; k < gdp_conn[r].num_PC && fires; k++) fires = state->count(gdp_conn[r].PC[k]) > 0;
      if (fires && state->insert(gdp_conn[r].add).second) changed = true;
    }
  }
}

// Applies the plan sequentially: every operator needs an action whose
// conditions (at start, over all, at end; the latter two may come from its
// own at-start adds) hold, and every such action's effects take place, a
// delete over an add of another action; derived facts follow the rules. Prints "replay: ok" when the goal facts hold at the
// end, else where it failed.
void replay_plan() {
  std::set<int> state(ginitial_state.facts, ginitial_state.facts + ginitial_state.num_facts);
  derive(&state);
  for (int step = 0; step < gnum_plan_ops; step++) {
    const OpConn& o = gop_conn[gplan_ops[step]];
    std::set<int> adds, dels;
    bool any = false;
    for (int k = 0; k < o.num_E; k++) {
      const EfConn& e = gef_conn[o.E[k]];
      bool ok = true;
      for (int i = 0; i < e.num_PC; i++) ok = ok && state.count(e.PC[i]) > 0;
      if (e.sf != nullptr) {
        const SpecialFacts& sf = *e.sf;
        for (int i = 0; i < sf.num_PC_overall; i++)
          ok = ok && (state.count(sf.PC_overall[i]) > 0 || contains(sf.A_start, sf.num_A_start, sf.PC_overall[i]));
        for (int i = 0; i < sf.num_PC_end; i++)
          ok = ok && (state.count(sf.PC_end[i]) > 0 || contains(sf.A_start, sf.num_A_start, sf.PC_end[i]));
      }
      if (!ok) continue;
      any = true;
      adds.insert(e.A, e.A + e.num_A);
      for (int i = 0; i < e.num_D; i++)
        if (!contains(e.A, e.num_A, e.D[i])) dels.insert(e.D[i]);
      if (e.sf != nullptr) {
        for (int i = 0; i < e.sf->num_A_start; i++)
          if (!contains(e.D, e.num_D, e.sf->A_start[i])) adds.insert(e.sf->A_start[i]);
        for (int i = 0; i < e.sf->num_D_start; i++)
          if (!contains(e.A, e.num_A, e.sf->D_start[i])) dels.insert(e.sf->D_start[i]);
      }
    }
    if (!any) {
      printf("\nreplay: step %d not applicable\n", step);
      return;
    }
    for (int f : dels) state.erase(f);
    for (int f : adds)
      if (f >= 0 && !dels.count(f)) state.insert(f);
    derive(&state);
  }
  for (int i = 0; i < ggoal_state.num_facts; i++)
    if (ggoal_state.facts[i] >= 0 && !state.count(ggoal_state.facts[i])) {
      printf("\nreplay: goal %d false\n", ggoal_state.facts[i]);
      return;
    }
  printf("\nreplay: ok\n");
}

struct SearchRun {
  TavRun run;
  std::string search_output;  // what the search printed
  bool found = false;
  int plan_length = -1;
  std::string plan;            // operator names, one per line
  std::string replay;
};

// Preprocesses domain and problem as "tav -o D -f P -speed" would, ready for
// the best-first search.
void preprocess(const std::string& domain, const std::string& problem) {
  std::vector<std::string> args = {"tav", "-o", domain, "-f", problem, "-speed"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Preprocessed pre{};
  preprocess_run((int)args.size(), argv.data(), &pre);
  max_state_facts = gnum_ft_conn;
}

// Preprocesses domain and problem as "tav -o D -f P -speed" would, runs the
// best-first search and replays its plan, all in a child process.
SearchRun search(const std::string& domain, const std::string& problem) {
  SearchRun r;
  r.run = run_captured([&] {
    preprocess(domain, problem);
    printf("\n<search>");
    const bool found = do_best_first_search();
    printf("</search>\nfound: %d\nlength: %d\n<plan>", found ? 1 : 0, gnum_plan_ops);
    for (int i = 0; i < gnum_plan_ops; i++) {
      print_op_name(gplan_ops[i]);
      printf("\n");
    }
    printf("</plan>");
    if (found) replay_plan();
    fflush(stdout);
    _exit(0);
  });
  const std::string& out = r.run.out;
  auto between = [&](const std::string& open, const std::string& close) {
    const size_t a = out.find(open);
    const size_t b = out.find(close, a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return std::string();
    return out.substr(a + open.size(), b - a - open.size());
  };
  r.search_output = between("<search>", "</search>");
  r.found = out.find("found: 1") != std::string::npos;
  const size_t l = out.find("length: ");
  if (l != std::string::npos) r.plan_length = atoi(out.c_str() + l + 8);
  r.plan = between("<plan>", "</plan>");
  const size_t rp = out.find("\nreplay: ");
  if (rp != std::string::npos) r.replay = out.substr(rp + 9, out.find('\n', rp + 1) - rp - 9);
  return r;
}

std::string example(const std::string& name) { return source_dir() + "/examples/" + name; }

const char* kAdlDomain = R"(
(define (domain lamps)
  (:requirements :adl :typing)
  (:types lamp)
  (:predicates (on ?l - lamp) (wired ?l - lamp) (spare-power) (broken ?l - lamp) (inspected))
  (:action wire
    :parameters (?l - lamp)
    :precondition (and (not (wired ?l)) (not (broken ?l)))
    :effect (wired ?l))
  (:action switch-on
    :parameters (?l - lamp)
    :precondition (and (not (on ?l)) (or (wired ?l) (spare-power)))
    :effect (and (on ?l) (not (spare-power))))
  (:action inspect
    :parameters ()
    :precondition (forall (?l - lamp) (or (on ?l) (broken ?l)))
    :effect (inspected)))
)";

const char* kAdlProblem = R"(
(define (problem lamps-3)
  (:domain lamps)
  (:objects a b c d - lamp)
  (:init (spare-power) (broken d))
  (:goal (and (inspected) (exists (?l - lamp) (and (on ?l) (not (wired ?l)))))))
)";

// A room is lit while one of its switches is on; reading needs light.
const char* kDerivedDomain = R"(
(define (domain lights)
  (:requirements :strips :typing :derived-predicates)
  (:types switch room)
  (:predicates (off ?s - switch) (on ?s - switch) (controls ?s - switch ?r - room)
               (lit ?r - room) (read ?r - room))
  (:derived (lit ?r - room) (exists (?s - switch) (and (controls ?s ?r) (on ?s))))
  (:action press
    :parameters (?s - switch)
    :precondition (off ?s)
    :effect (and (on ?s) (not (off ?s))))
  (:action release
    :parameters (?s - switch)
    :precondition (on ?s)
    :effect (and (off ?s) (not (on ?s))))
  (:action read
    :parameters (?r - room)
    :precondition (lit ?r)
    :effect (read ?r)))
)";

const char* kDerivedProblem = R"(
(define (problem lights-2)
  (:domain lights)
  (:objects s1 s2 s3 - switch hall study - room)
  (:init (off s1) (off s2) (on s3) (controls s1 hall) (controls s2 study) (controls s3 study))
  (:goal (and (read hall) (read study) (lit hall))))
)";

// Two tokens for three jobs: every pair of goals can be reached, all three
// cannot.
const char* kTokensDomain = R"(
(define (domain tokens)
  (:requirements :strips :typing)
  (:types token job)
  (:predicates (have ?t - token) (done ?j - job))
  (:action work
    :parameters (?t - token ?j - job)
    :precondition (have ?t)
    :effect (and (done ?j) (not (have ?t)))))
)";

const char* kTokensProblem = R"(
(define (problem tokens-3)
  (:domain tokens)
  (:objects t1 t2 - token j1 j2 j3 - job)
  (:init (have t1) (have t2))
  (:goal (and (done j1) (done j2) (done j3))))
)";

TEST(BestFirstSearch, FindsPlansThatReachTheGoal) {
  TempDir dir;
  struct Case {
    std::string name, domain, problem;
    int min_length;
  } cases[] = {
      {"strips", example("strips/domain.pddl"), example("strips/problem.pddl"), 7},
      {"durative", example("durative/domain.pddl"), example("durative/problem.pddl"), 4},
      {"adl", dir.write("lamps-d.pddl", kAdlDomain), dir.write("lamps-p.pddl", kAdlProblem), 6},
      {"derived", dir.write("lights-d.pddl", kDerivedDomain), dir.write("lights-p.pddl", kDerivedProblem), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SearchRun r = search(c.domain, c.problem);
    ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
    EXPECT_TRUE(r.found) << r.run.out;
    EXPECT_GE(r.plan_length, c.min_length) << r.plan;
    EXPECT_EQ(r.replay, "ok") << r.plan;
    // Progress lines count down to 0, the first one announced.
    EXPECT_EQ(r.search_output.rfind("\nadvancing to distance : ", 0), 0u) << r.search_output;
    EXPECT_EQ(r.search_output.substr(r.search_output.size() - 29), "\n                           0");
  }
}

TEST(BestFirstSearch, ExhaustedSpaceProvesUnsolvability) {
  TempDir dir;
  const SearchRun r = search(dir.write("d.pddl", kTokensDomain), dir.write("p.pddl", kTokensProblem));
  ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
  EXPECT_FALSE(r.found);
  EXPECT_NE(r.search_output.find("\n\nbest first search space empty! problem proven unsolvable.\n\n"),
            std::string::npos)
      << r.search_output;
}

// The tokens problem with 16 switches beside it: 2^16 times more states,
// every one of them searched before the space is empty. The CPU limit of
// the run ends the search, as it ends the run before the search starts.
TEST(BestFirstSearch, EndsAtTheCpuLimit) {
  TempDir dir;
  std::string domain = kTokensDomain, problem = kTokensProblem;
  domain.replace(domain.find("(:types token job)"), 18, "(:types token job switch)");
  domain.replace(domain.find("(:predicates"), 12, "(:predicates (on ?s - switch) (off ?s - switch)");
  domain.replace(domain.rfind(')'), 1,
                 "(:action flip :parameters (?s - switch) :precondition (off ?s)"
                 " :effect (and (on ?s) (not (off ?s)))))");
  std::string switches, off;
  for (int i = 0; i < 16; i++) {
    switches += " s" + std::to_string(i);
    off += " (off s" + std::to_string(i) + ")";
  }
  problem.replace(problem.find("j3 - job"), 8, "j3 - job" + switches + " - switch");
  problem.replace(problem.find("(have t2)"), 9, "(have t2)" + off);
  dir.write("domain.pddl", domain);
  dir.write("problem.pddl", problem);
  const TavRun r = run_captured([&] {
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    struct rlimit cpu = {10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
    static char name[] = "tav";
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-onlybestfirst",
                                     "-cputime", "0.5"};
    std::vector<char*> argv = {name};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TAV_BINARY, argv.data());
  });
  EXPECT_EQ(r.status, 1) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
  EXPECT_NE(r.out.find("\nError: max cpu-time reached\n"), std::string::npos);
  EXPECT_EQ(r.out.find("search space empty"), std::string::npos);
}

// Search speed on corpus problems, printed for the record; runs only when
// TAV_BFS_BENCH names a file of "domain problem" lines (absolute paths, or
// relative to the benchmark folder).
TEST(BestFirstSearch, StatesPerSecond) {
  const char* list = getenv("TAV_BFS_BENCH");
  if (list == nullptr) GTEST_SKIP() << "TAV_BFS_BENCH not set";
  auto resolve = [](const std::string& p) { return p[0] == '/' ? p : benchmarks_dir() + "/" + p; };
  FILE* f = fopen(list, "r");
  ASSERT_NE(f, nullptr);
  char d[512], p[512];
  while (fscanf(f, "%511s %511s", d, p) == 2) {
    TempDir dir;
    const std::string dom = dir.copy_in(resolve(d), "d.pddl");
    const std::string prob = dir.copy_in(resolve(p), "p.pddl");
    const TavRun run = run_captured([&] {
      preprocess(dom, prob);
      struct tms a, b;
      times(&a);
      const int before = gevaluated_states;
      const bool found = do_best_first_search();
      times(&b);
      const double secs = DeltaTime(a, b);
      printf("\nBENCH found %d length %d states %d seconds %.2f states/s %.0f\n", found, gnum_plan_ops,
             gevaluated_states - before, secs, secs > 0 ? (gevaluated_states - before) / secs : 0.0);
      fflush(stdout);
      _exit(0);
    });
    const size_t at = run.out.find("\nBENCH ");
    printf("%s %s: %s\n", d, p,
           at == std::string::npos ? ("status " + std::to_string(run.status)).c_str()
                                   : run.out.substr(at + 7, run.out.find('\n', at + 1) - at - 7).c_str());
    fflush(stdout);
  }
  fclose(f);
}

}  // namespace
