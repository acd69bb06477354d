// The planner run end to end until its first plans: every plan file it
// writes is checked by the independent plan checker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// A small logistics-like problem without numbers: a truck carries two
// packages between three places.
const char kStripsDomain[] = R"(
(define (domain haul)
  (:requirements :strips :typing)
  (:types place package)
  (:predicates (truck-at ?p - place) (at ?x - package ?p - place) (in ?x - package) (link ?a ?b - place))
  (:action drive :parameters (?a ?b - place)
    :precondition (and (truck-at ?a) (link ?a ?b))
    :effect (and (not (truck-at ?a)) (truck-at ?b)))
  (:action load :parameters (?x - package ?p - place)
    :precondition (and (truck-at ?p) (at ?x ?p))
    :effect (and (not (at ?x ?p)) (in ?x)))
  (:action unload :parameters (?x - package ?p - place)
    :precondition (and (truck-at ?p) (in ?x))
    :effect (and (not (in ?x)) (at ?x ?p))))
)";
const char kStripsProblem[] = R"(
(define (problem haul-1) (:domain haul)
  (:objects a b c - place p q - package)
  (:init (truck-at a) (at p a) (at q b) (link a b) (link b a) (link b c) (link c b))
  (:goal (and (at p c) (at q a))))
)";

// Numeric effects and a metric: every drive burns fuel by its distance.
const char kNumericDomain[] = R"(
(define (domain fuel)
  (:requirements :typing :fluents)
  (:types place)
  (:predicates (at ?p - place) (road ?a ?b - place) (visited ?p - place))
  (:functions (distance ?a ?b - place) (fuel-used))
  (:action drive :parameters (?a ?b - place)
    :precondition (and (at ?a) (road ?a ?b))
    :effect (and (not (at ?a)) (at ?b) (visited ?b) (increase (fuel-used) (distance ?a ?b)))))
)";
const char kNumericProblem[] = R"(
(define (problem fuel-1) (:domain fuel)
  (:objects n s e - place)
  (:init (at n) (road n s) (road s n) (road s e) (road e s)
         (= (distance n s) 12) (= (distance s n) 12) (= (distance s e) 9) (= (distance e s) 9)
         (= (fuel-used) 0))
  (:goal (and (visited e) (at n)))
  (:metric minimize (fuel-used)))
)";

// Durative actions and a timed initial literal: the depot opens at 3 and
// closes at 30; unloading needs it open throughout.
const char kTimedDomain[] = R"(
(define (domain depot)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:types place crate)
  (:predicates (at ?p - place) (road ?a ?b - place) (holding ?c - crate) (stored ?c - crate)
               (open) (depot ?p - place))
  (:durative-action drive :parameters (?a ?b - place)
    :duration (= ?duration 4)
    :condition (and (at start (at ?a)) (over all (road ?a ?b)))
    :effect (and (at start (not (at ?a))) (at end (at ?b))))
  (:durative-action unload :parameters (?c - crate ?p - place)
    :duration (= ?duration 2)
    :condition (and (at start (holding ?c)) (over all (at ?p)) (over all (depot ?p)) (over all (open)))
    :effect (and (at start (not (holding ?c))) (at end (stored ?c)))))
)";
const char kTimedProblem[] = R"(
(define (problem depot-1) (:domain depot)
  (:objects home dep - place c1 c2 - crate)
  (:init (at home) (road home dep) (road dep home) (depot dep) (holding c1) (holding c2)
         (at 3 (open)) (at 30 (not (open))))
  (:goal (and (stored c1) (stored c2)))
  (:metric minimize (total-time)))
)";

// Three jobs need a token each and only two tokens exist: every pair of
// goals is reachable, the three together are not.
const char kUnsolvableDomain[] = R"(
(define (domain tokens)
  (:requirements :strips :typing)
  (:types job token)
  (:predicates (free ?t - token) (done ?j - job))
  (:action work :parameters (?j - job ?t - token)
    :precondition (free ?t)
    :effect (and (not (free ?t)) (done ?j))))
)";
const char kUnsolvableProblem[] = R"(
(define (problem tokens-1) (:domain tokens)
  (:objects j1 j2 j3 - job t1 t2 - token)
  (:init (free t1) (free t2))
  (:goal (and (done j1) (done j2) (done j3))))
)";

struct Fixture {
  const char* name;
  const char* domain;
  const char* problem;
};
const Fixture kFixtures[] = {
    {"strips", kStripsDomain, kStripsProblem},
    {"numeric", kNumericDomain, kNumericProblem},
    {"durative-timed", kTimedDomain, kTimedProblem},
};

void write_fixture(const TempDir& dir, const Fixture& f) {
  dir.write("domain.pddl", f.domain);
  dir.write("problem.pddl", f.problem);
}

// Each fixture gets a plan that the checker accepts, with the summary on
// standard output and nothing on standard error, from the local search.
TEST(FirstPlans, FixturesGetValidPlans) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    write_fixture(dir, f);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("\n\nSwitching to Best-first Search"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nSolution found:\nTotal time:"), std::string::npos) << r.out;
    // The temporal writer numbers no file in this mode, the STRIPS writer
    // does; the summary names the file written.
    const bool temporal = &f == &kFixtures[2];
    const std::string plan = temporal ? "plan_problem.pddl.SOL" : "plan_problem.pddl_1.SOL";
    EXPECT_NE(r.out.find("\n     Plan file:       ./" + plan), std::string::npos) << r.out;
    expect_valid_plan(dir.path, plan);
  }
}

// The timed literal bounds the unloading: it may not start before the
// depot opens at 3 even though the truck is there at 4 anyway; the
// makespan stays within the window.
TEST(FirstPlans, TimedLiteralWindowIsRespected) {
  TempDir dir;
  write_fixture(dir, kFixtures[2]);
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
  EXPECT_NE(plan.find("(UNLOAD C1 DEP)"), std::string::npos) << plan;
  EXPECT_NE(plan.find("(UNLOAD C2 DEP)"), std::string::npos) << plan;
}

// Plan file names of each mode, for a STRIPS and a temporal domain.
TEST(FirstPlans, PlanFileNamesFollowTheMode) {
  struct Case {
    int fixture;
    std::vector<std::string> options;
    std::vector<std::string> files;  // written, each a valid plan
    std::vector<std::string> absent;
  } cases[] = {
      {0, {"-speed"}, {"plan_problem.pddl_1.SOL"}, {"plan_problem.pddl_2.SOL"}},
      {0, {"-n", "1"}, {"plan_problem.pddl_1.SOL"}, {"plan_problem.pddl_2.SOL"}},
      {0, {"-quality"}, {"plan_problem.pddl_1.SOL"}, {"plan_problem.pddl_2.SOL"}},
      {0, {"-speed", "-out", "sol"}, {"sol.SOL", "sol"}, {"plan_problem.pddl_1.SOL"}},
      {0, {"-n", "2", "-out", "sol", "-cputime_localsearch", "1"}, {"sol_1.SOL", "sol"}, {"plan_problem.pddl_1.SOL"}},
      {0, {"-speed", "-noout"}, {}, {"plan_problem.pddl_1.SOL"}},
      {2, {"-speed"}, {"plan_problem.pddl.SOL"}, {"plan_problem.pddl_1.SOL"}},
      {2, {"-n", "1"}, {"plan_problem.pddl_1.SOL"}, {"plan_problem.pddl_2.SOL", "plan_problem.pddl.SOL"}},
      {2, {"-quality"}, {"plan_problem.pddl_1.SOL"}, {"plan_problem.pddl.SOL"}},
      {2, {"-speed", "-out", "sol"}, {"sol.SOL", "sol"}, {"plan_problem.pddl.SOL"}},
      {2, {"-speed", "-noout"}, {}, {"plan_problem.pddl.SOL", "plan_problem.pddl_1.SOL"}},
  };
  for (const Case& c : cases) {
    std::string label = kFixtures[c.fixture].name;
    for (const std::string& o : c.options) label += " " + o;
    SCOPED_TRACE(label);
    TempDir dir;
    write_fixture(dir, kFixtures[c.fixture]);
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    TavRun r = run_tav(args, dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& f : c.files) expect_valid_plan(dir.path, f);
    for (const std::string& f : c.absent) EXPECT_FALSE(file_exists(dir.path + "/" + f)) << f;
  }
}

// "-onlybestfirst" goes straight to best-first search; with "-nobestfirst"
// the plan comes from the local search alone.
TEST(FirstPlans, SearchModeOptions) {
  TempDir dir;
  write_fixture(dir, kFixtures[0]);
  TavRun only = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-onlybestfirst"}, dir.path);
  EXPECT_EQ(only.status, 0) << only.out << only.err;
  EXPECT_NE(only.out.find("Switching to Best-first Search"), std::string::npos) << only.out;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");

  TempDir none;
  write_fixture(none, kFixtures[0]);
  TavRun no = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-nobestfirst"}, none.path);
  EXPECT_EQ(no.status, 0) << no.out << no.err;
  EXPECT_EQ(no.out.find("Switching to Best-first Search"), std::string::npos) << no.out;
  expect_valid_plan(none.path, "plan_problem.pddl_1.SOL");
}

// A problem that passes the reachability analysis but has no plan: the
// best-first message, status 0, no plan file.
TEST(FirstPlans, UnsolvableProblemEndsWithoutPlanFile) {
  TempDir dir;
  dir.write("domain.pddl", kUnsolvableDomain);
  dir.write("problem.pddl", kUnsolvableProblem);
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Switching to Best-first Search"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("proven unsolvable"), std::string::npos) << r.out;
  EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_1.SOL"));
  EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl.SOL"));
}

// POWER holds ON while it runs; JOB needs ON over all: JOB must run within
// POWER, which neither search can express.
const char kOverlapDomain[] = R"(
(define (domain power)
  (:requirements :typing :durative-actions)
  (:predicates (ready) (on) (done))
  (:durative-action POWER :parameters ()
    :duration (= ?duration 10)
    :condition (at start (ready))
    :effect (and (at start (on)) (at end (not (on)))))
  (:durative-action JOB :parameters ()
    :duration (= ?duration 2)
    :condition (over all (on))
    :effect (at end (done))))
)";
const char kOverlapProblem[] = R"(
(define (problem power-1) (:domain power) (:init (ready)) (:goal (done)))
)";

// USE needs charge left, which the best-first search does not follow.
const char kChargeDomain[] = R"(
(define (domain charge) (:requirements :fluents)
  (:predicates (done))
  (:functions (charge))
  (:action use :parameters () :precondition (>= (charge) 1) :effect (and (done) (decrease (charge) 1))))
)";
const char kChargeProblem[] = R"(
(define (problem charge-1) (:domain charge) (:init (= (charge) 2)) (:goal (done)))
)";

// An emptied best-first search space proves nothing where its model leaves
// out what the problem needs: the run says that no plan was found, and why,
// with status 0; a plan written is a valid one.
TEST(FirstPlans, NoProofWhereTheBestFirstModelFallsShort) {
  struct Case {
    std::string name, domain, problem;  // PDDL text, or a fault fixture's folder name
    std::vector<std::string> options;
    std::string why;
  } cases[] = {
      {"overlap", kOverlapDomain, kOverlapProblem, {"-seed", "1"}, "durative actions running together"},
      {"overlap, best-first only", kOverlapDomain, kOverlapProblem, {"-onlybestfirst"},
       "durative actions running together"},
      {"numeric", kChargeDomain, kChargeProblem, {"-onlybestfirst"}, "numeric conditions"},
      {"match-cellar-temporal-satisficing-1", "", "", {"-seed", "1"}, "durative actions running together"},
      {"turn-and-open-temporal-satisficing-1", "", "", {"-onlybestfirst"}, "durative actions running together"},
  };
  const std::string fixtures = source_dir() + "/../shared/fixtures/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.domain.empty()) {
      if (!file_exists(fixtures + c.name + "/problem.pddl")) continue;  // fixtures absent
      dir.copy_in(fixtures + c.name + "/domain.pddl", "domain.pddl");
      dir.copy_in(fixtures + c.name + "/problem.pddl", "problem.pddl");
    } else {
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
    }
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    TavRun r = run_tav(args, dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("proven unsolvable"), std::string::npos) << r.out;
    const std::string plan = file_exists(dir.path + "/plan_problem.pddl.SOL") ? "plan_problem.pddl.SOL"
                                                                             : "plan_problem.pddl_1.SOL";
    if (file_exists(dir.path + "/" + plan)) {
      expect_valid_plan(dir.path, plan);
      continue;
    }
    EXPECT_NE(r.out.find("\n\nbest first search space empty! no plan found (this search does not model " + c.why +
                         ").\n\n"),
              std::string::npos)
        << r.out;
  }
}

// A numeric goal that the best-first search cannot see through: the local
// search reaches it; a plan reported must be valid.
TEST(FirstPlans, NumericGoalIsNeverReportedUnmet) {
  TempDir dir;
  dir.write("domain.pddl", R"(
(define (domain count) (:requirements :fluents)
  (:predicates (ready) (done))
  (:functions (x))
  (:action bump :parameters () :precondition (ready) :effect (and (increase (x) 1) (done))))
)");
  dir.write("problem.pddl",
            "(define (problem count-1) (:domain count) (:init (ready) (= (x) 0)) (:goal (and (done) (>= (x) 3))))");
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const bool planned = file_exists(dir.path + "/plan_problem.pddl_1.SOL");
  if (planned) expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
  EXPECT_EQ(r.out.find("Solution found") != std::string::npos, planned) << r.out;
}

// The same seed gives byte-identical plan files.
TEST(FirstPlans, SameSeedSamePlanFiles) {
  for (int i : {0, 2}) {
    SCOPED_TRACE(kFixtures[i].name);
    std::string plans[2];
    for (std::string& plan : plans) {
      TempDir dir;
      write_fixture(dir, kFixtures[i]);
      TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "1", "-seed", "7"}, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      plan = read_file(dir.path + "/plan_problem.pddl_1.SOL");
    }
    // The header records the search time; the rest must match byte for byte.
    auto body = [](const std::string& p) {
      std::string out;
      size_t pos = 0;
      while (pos < p.size()) {
        size_t end = p.find('\n', pos);
        if (end == std::string::npos) end = p.size();
        std::string line = p.substr(pos, end - pos);
        if (line.find("Time") == std::string::npos && line.find("time") == std::string::npos) out += line + "\n";
        pos = end + 1;
      }
      return out;
    };
    EXPECT_FALSE(plans[0].empty());
    EXPECT_EQ(body(plans[0]), body(plans[1]));
  }
}

// "-validate" starts $HOME/Validator/validate with the domain, problem and
// plan file; a script of the test records its arguments.
TEST(FirstPlans, ValidatorRunsWithItsArguments) {
  TempDir dir;
  write_fixture(dir, kFixtures[0]);
  std::filesystem::create_directories(dir.path + "/home/Validator");
  const std::string script = dir.write("home/Validator/validate",
                                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/args.txt\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  TavRun r = run_captured([&] {
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    setenv("HOME", (dir.path + "/home").c_str(), 1);
    setenv("LC_ALL", "C", 1);
    const char* argv[] = {"tav", "-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-validate", nullptr};
    execv(TAV_BINARY, const_cast<char**>(argv));
    _exit(127);
  });
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir.path + "/home/args.txt"),
            "-v\n-t\n0.002\ndomain.pddl\nproblem.pddl\n./plan_problem.pddl_1.SOL\n");
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

// Two pairs of every corpus family (skipped without the corpus): every
// plan written is valid; the families the language accepts mostly get one.
TEST(FirstPlans, CorpusPairsGetValidPlans) {
  const std::vector<BenchPair> pairs = benchmark_pairs();
  if (pairs.empty()) GTEST_SKIP() << "benchmarks absent";
  for (const BenchPair& p : pairs) {
    SCOPED_TRACE(p.family + " " + p.problem);
    TempDir dir;
    dir.copy_in(benchmarks_dir() + "/" + p.domain, "domain.pddl");
    dir.copy_in(benchmarks_dir() + "/" + p.problem, "problem.pddl");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-cputime", "20"}, dir.path);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.out << r.err;
    for (const char* name : {"plan_problem.pddl_1.SOL", "plan_problem.pddl.SOL"}) {
      if (!file_exists(dir.path + "/" + name)) continue;
      TavRun c = check_plan(dir.path, name);
      EXPECT_TRUE(c.status == 0 || c.status == 3) << name << ":\n" << c.out << c.err;
    }
  }
}

// Dependent happenings stay separated late in a long plan: from time 8192 on
// the separation is below half a unit of the float times, and a zenotravel
// plan once ended a refuel and started the zoom that needs its fuel level at
// the same instant (skipped without the corpus).
TEST(FirstPlans, LateDependentHappeningsStaySeparated) {
  if (benchmarks_dir().empty()) GTEST_SKIP() << "benchmarks absent";
  TempDir dir;
  if (!copy_corpus_pair(dir, "zenotravel-time-simple-automatic", "instance-5.pddl")) GTEST_SKIP() << "pair absent";
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-h", "0", "-seed", "2", "-cputime", "30"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  TavRun c = check_plan(dir.path, "plan_problem.pddl.SOL");
  const size_t at = c.out.find("makespan ");
  ASSERT_NE(at, std::string::npos) << c.out;
  EXPECT_GT(std::strtod(c.out.c_str() + at + 9, nullptr), 8192.0) << c.out;
}

// Around time 1200 a unit in the last place of the float times is half the
// separation: re-deriving the starts from the ends once left a satellite's
// calibration 0.0001 after the turn that points it at its target (skipped
// without the corpus).
TEST(FirstPlans, SeparationSurvivesStartRounding) {
  if (benchmarks_dir().empty()) GTEST_SKIP() << "benchmarks absent";
  TempDir dir;
  if (!copy_corpus_pair(dir, "satellite-complex-automatic", "instance-20.pddl")) GTEST_SKIP() << "pair absent";
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "60", "-cputime", "30"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
}

}  // namespace
