// The planner's local search end to end: plans found without the best-first
// fallback and accepted by the plan checker, the "-n" mode, the step and time
// limits, and reproducibility under one seed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

struct Example {
  TempDir dir;
  explicit Example(const std::string& name) {
    dir.copy_in(source_dir() + "/examples/" + name + "/domain.pddl", "domain.pddl");
    dir.copy_in(source_dir() + "/examples/" + name + "/problem.pddl", "problem.pddl");
  }
  TavRun run(std::vector<std::string> options) const {
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
    args.insert(args.end(), options.begin(), options.end());
    return run_tav(args, dir.path);
  }
};

// Number after `key` in the output, -1 when absent.
double figure(const std::string& out, const std::string& key, size_t from = 0) {
  const size_t at = out.find(key, from);
  if (at == std::string::npos) return -1;
  return std::stod(out.substr(at + key.size()));
}

TEST(LocalSearchRun, SolvesWithoutTheFallbackAndReportsThePlan) {
  for (const char* name : {"strips", "durative"}) {
    SCOPED_TRACE(name);
    Example ex(name);
    TavRun r = ex.run({"-speed", "-seed", "11"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Switching to Best-first Search"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nSolution found:\nTotal time:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\nPlan computed:"), std::string::npos) << r.out;
    EXPECT_GT(figure(r.out, "Total Num Flips:  "), 0) << r.out;
    const bool temporal = std::string(name) == "durative";
    expect_valid_plan(ex.dir.path, temporal ? "plan_problem.pddl.SOL" : "plan_problem.pddl_1.SOL");
  }
}

// The level choosers that rank an entry by the constraint value of the
// relaxed plan that supports it (220, 240) meet numeric entries, which name
// a comparison, not a fact: each run solves its problem with a valid plan
// (they crashed on every seed), on the numeric example and, with the
// corpus, on two zenotravel pairs.
TEST(LocalSearchRun, ConstraintLevelChoosersTakeNumericEntries) {
  for (const char* strategy : {"220", "240"}) {
    for (const char* seed : {"1", "2"}) {
      SCOPED_TRACE(std::string("-i_choice ") + strategy + " -seed " + seed);
      Example ex("numeric");
      TavRun r = ex.run({"-speed", "-seed", seed, "-i_choice", strategy, "-nobestfirst"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      expect_valid_plan(ex.dir.path, "plan_problem.pddl_1.SOL");
    }
    for (const char* instance : {"instance-3.pddl", "instance-8.pddl"}) {
      SCOPED_TRACE(std::string("-i_choice ") + strategy + " " + instance);
      TempDir dir;
      if (!copy_corpus_pair(dir, "zenotravel-numeric-automatic", instance)) continue;
      TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-i_choice", strategy,
                          "-cputime", "30"},
                         dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
    }
  }
}

// Every plan of the "-n" mode is numbered, valid and strictly better than
// the one before it.
TEST(LocalSearchRun, NumberedPlansEachStrictlyBetter) {
  Example ex("strips");
  TavRun r = ex.run({"-n", "2", "-seed", "5", "-cputime_localsearch", "5", "-nobestfirst"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  double previous = 1e30;
  size_t from = 0;
  int plans = 0;
  for (int k = 1; k <= 2; k++) {
    const size_t at = r.out.find("\nSolution number: " + std::to_string(k), from);
    if (at == std::string::npos) break;
    const double q = figure(r.out, "Plan quality:    ", at);
    EXPECT_LT(q, previous) << r.out;
    previous = q;
    from = at + 1;
    plans++;
    expect_valid_plan(ex.dir.path, "plan_problem.pddl_" + std::to_string(k) + ".SOL");
  }
  EXPECT_GE(plans, 1) << r.out;
}

TEST(LocalSearchRun, StepAndTimeLimitsEndTheRunWithStatusZero) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {{"-max_num_flips", "3"}, "\n\nMax num flips reached. Stop execution."},
      {{"-cputime", "1"}, "\n\nMax time exceeded.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Three plans are asked for a problem that has fewer strictly better
    // ones: only a limit ends the run.
    Example ex("strips");
    std::vector<std::string> options = {"-n", "3", "-seed", "2"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    TavRun r = ex.run(options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

// x starts at 0 and inc raises it only while x < 3, so the goal x >= 5 is
// reachable in the relaxed analysis but not in fact: the local search never
// finds a plan, and with a numeric action its repeats never run out: only
// the CPU limit ends the run.
struct CappedProblem {
  TempDir dir;
  CappedProblem() {
    dir.write("domain.pddl", R"(
(define (domain capped)
  (:requirements :fluents)
  (:functions (x))
  (:action inc :parameters () :precondition (< (x) 3) :effect (increase (x) 1)))
)");
    dir.write("problem.pddl", R"(
(define (problem capped-1) (:domain capped)
  (:init (= (x) 0))
  (:goal (>= (x) 5)))
)");
  }
  // A run that ignores the "-cputime" limit is stopped by the process CPU
  // limit of `rlimit_seconds` instead of hanging the test.
  TavRun run(const std::vector<std::string>& options, int rlimit_seconds) const {
    return run_captured([&] {
      if (chdir(dir.path.c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C", 1);
      struct rlimit cpu = {(rlim_t)rlimit_seconds, (rlim_t)rlimit_seconds};
      setrlimit(RLIMIT_CPU, &cpu);
      static char name[] = "tav";
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
      args.insert(args.end(), options.begin(), options.end());
      std::vector<char*> argv = {name};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(TAV_BINARY, argv.data());
    });
  }
};

TEST(LocalSearchRun, QualityModeEndsAtTheCpuLimit) {
  CappedProblem p;
  TavRun r = p.run({"-quality", "-cputime", "1"}, 60);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n\nMax time exceeded.\n"), std::string::npos) << r.out;
  EXPECT_FALSE(file_exists(p.dir.path + "/plan_problem.pddl_1.SOL"));
}

// Restarts too short for the step loop's own time checks, and step budgets
// at the end of the int range (which the restarts' growth would carry past
// it), still end at the CPU limit, in every mode. A restart of that many
// steps may instead grow the plan to the capacity of the levels first (the
// inc actions pile up), which ends the run with its own message.
TEST(LocalSearchRun, EveryStepBudgetEndsAtTheCpuLimit) {
  const struct {
    std::vector<std::string> options;
    bool may_fill_the_levels;
  } cases[] = {
      {{"-speed", "-search_steps", "1"}, false},
      {{"-n", "3", "-search_steps", "5"}, false},
      {{"-quality", "-search_steps", "3"}, false},
      {{"-speed", "-search_steps", "2000000000"}, true},
      {{"-n", "2", "-numtry", "2147483647"}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> options = c.options;
    std::string shown;
    for (const std::string& o : options) shown += o + " ";
    SCOPED_TRACE(shown);
    options.insert(options.end(), {"-cputime", "0.3"});
    CappedProblem p;
    TavRun r = p.run(options, 5);
    const std::string tail = r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    if (c.may_fill_the_levels && r.status == 1) {
      EXPECT_NE(tail.find("Size of the array for the levels exceeded."), std::string::npos) << tail << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << tail << r.err;
      EXPECT_NE(r.out.find("\n\nMax time exceeded.\n"), std::string::npos) << tail << r.err;
    }
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  }
}

// "-maximize" on a problem whose metric no action raises: the restarts that
// look for maximizing actions find none, and say so once per run (it was
// printed at every restart, tens of thousands of times a second).
TEST(LocalSearchRun, NoMaximizingActionsIsSaidOnce) {
  Example ex("strips");
  TavRun r = ex.run({"-n", "3", "-maximize", "-seed", "1", "-cputime", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  size_t count = 0;
  const std::string warning = "\nWarning: there are no maximizing actions.\n";
  for (size_t at = r.out.find(warning); at != std::string::npos; at = r.out.find(warning, at + 1)) count++;
  EXPECT_EQ(count, 1u);
}

std::string without_times(const std::string& plan) {
  std::string out;
  size_t pos = 0;
  while (pos < plan.size()) {
    size_t end = plan.find('\n', pos);
    if (end == std::string::npos) end = plan.size();
    const std::string line = plan.substr(pos, end - pos);
    if (line.find("Time") == std::string::npos && line.find("time") == std::string::npos) out += line + "\n";
    pos = end + 1;
  }
  return out;
}

// Two runs with one seed give identical plan files and step counts, on a
// STRIPS, a numeric and a durative corpus pair (skipped without the corpus).
TEST(LocalSearchRun, OneSeedSamePlansAndSteps) {
  const std::vector<BenchPair> pairs = benchmark_pairs();
  if (pairs.empty()) GTEST_SKIP() << "benchmarks absent";
  int tried = 0;
  for (const char* family :
       {"zenotravel-strips-automatic", "zenotravel-numeric-automatic", "satellite-time-simple-automatic"}) {
    for (const BenchPair& p : pairs) {
      if (p.family != family) continue;
      SCOPED_TRACE(p.problem);
      std::string files[2], flips[2];
      for (int run = 0; run < 2; run++) {
        TempDir dir;
        dir.copy_in(benchmarks_dir() + "/" + p.domain, "domain.pddl");
        dir.copy_in(benchmarks_dir() + "/" + p.problem, "problem.pddl");
        TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "1", "-seed", "17", "-cputime", "20"},
                           dir.path);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const size_t at = r.out.find("Total Num Flips: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        flips[run] = r.out.substr(at, r.out.find('\n', at) - at);
        files[run] = read_file(dir.path + "/plan_problem.pddl_1.SOL");
        expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
      }
      EXPECT_EQ(flips[0], flips[1]);
      EXPECT_EQ(without_times(files[0]), without_times(files[1]));
      tried++;
      break;
    }
  }
  EXPECT_EQ(tried, 3);
}

// Two depots, each open in two windows; one truck, and one crate unloaded at
// a time. The first window of each depot closes before the truck can get
// there, the second of d1 holds only one unloading: plans unload both crates
// at d2 from 20 on, or one at d1 in [10, 14] and the other at d2.
const char kWindowsDomain[] = R"(
(define (domain depot)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:types place crate)
  (:predicates (at ?p - place) (road ?a ?b - place) (holding ?c - crate) (stored ?c - crate)
               (open ?p - place) (depot ?p - place) (idle))
  (:durative-action drive :parameters (?a ?b - place)
    :duration (= ?duration 4)
    :condition (and (at start (at ?a)) (over all (road ?a ?b)))
    :effect (and (at start (not (at ?a))) (at end (at ?b))))
  (:durative-action unload :parameters (?c - crate ?p - place)
    :duration (= ?duration 3)
    :condition (and (at start (holding ?c)) (at start (idle)) (over all (at ?p)) (over all (depot ?p))
                    (over all (open ?p)))
    :effect (and (at start (not (holding ?c))) (at start (not (idle))) (at end (idle)) (at end (stored ?c)))))
)";
const char kWindowsProblem[] = R"(
(define (problem depot-2) (:domain depot)
  (:objects home d1 d2 - place c1 c2 - crate)
  (:init (at home) (idle) (road home d1) (road d1 home) (road home d2) (road d2 home) (road d1 d2) (road d2 d1)
         (depot d1) (depot d2) (holding c1) (holding c2)
         (at 1 (open d1)) (at 3 (not (open d1))) (at 10 (open d1)) (at 14 (not (open d1)))
         (at 5 (open d2)) (at 7 (not (open d2))) (at 20 (open d2)) (at 30 (not (open d2))))
  (:goal (and (stored c1) (stored c2)))
  (:metric minimize (total-time)))
)";

// Start times of the plan lines naming `action` ("START:   (ACTION ...)").
std::vector<double> starts_of(const std::string& plan, const std::string& action) {
  std::vector<double> out;
  for (size_t at = plan.find(action); at != std::string::npos; at = plan.find(action, at + 1)) {
    const size_t line = plan.rfind('\n', at);
    out.push_back(std::stod(plan.substr(line == std::string::npos ? 0 : line + 1)));
  }
  return out;
}

// The local search alone plans into the windows, under several seeds.
TEST(LocalSearchRun, TimedLiteralWindowsWithoutTheFallback) {
  for (const char* seed : {"1", "2", "7"}) {
    SCOPED_TRACE(seed);
    TempDir dir;
    dir.write("domain.pddl", kWindowsDomain);
    dir.write("problem.pddl", kWindowsProblem);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-nobestfirst", "-seed", seed,
                        "-cputime", "20"},
                       dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\nSolution found:\nTotal time:"), std::string::npos) << r.out;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
    const std::vector<double> unloads = starts_of(plan, "(UNLOAD ");
    ASSERT_EQ(unloads.size(), 2u) << plan;
    for (double t : unloads) EXPECT_GE(t, 10.0) << plan;
  }
}

// Corpus pairs with timed initial literals get valid plans from the local
// search, not from the best-first fallback (skipped without the corpus).
// The "-quality" mode writes the plan it held: an action split around its
// timed conditions (umts) is one line there too, as in the other modes.
TEST(LocalSearchRun, CorpusQualityModeWritesSplitActionsOnce) {
  if (benchmarks_dir().empty()) GTEST_SKIP() << "benchmarks absent";
  TempDir dir;
  if (!copy_corpus_pair(dir, "umts-temporal-time-windows-strips", "instance-1.pddl")) GTEST_SKIP() << "umts absent";
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-quality", "-seed", "1", "-cputime", "5"},
                     dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

TEST(LocalSearchRun, CorpusTimedLiteralPairs) {
  if (benchmarks_dir().empty()) GTEST_SKIP() << "benchmarks absent";
  for (const char* family : {"satellite-time-time-windows-strips", "umts-temporal-time-windows-strips"}) {
    SCOPED_TRACE(family);
    TempDir dir;
    if (!copy_corpus_pair(dir, family, "instance-1.pddl")) GTEST_SKIP() << family << " absent";
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "17", "-cputime", "60"},
                       dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Switching to Best-first Search"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nSolution found:\nTotal time:"), std::string::npos) << r.out;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  }
}

}  // namespace
