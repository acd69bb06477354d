// End-to-end checks of the ground-model analysis: per-action costs and
// durations ("Azione" lines), the problem analysis block with the metric
// weights, split durative actions, and the refusals of the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// One table row: a name for SCOPED_TRACE, the domain and problem texts handed to run, and the
// output fragments that must all appear.
struct Fixture {
  std::string name;
  std::string domain;
  std::string problem;
  std::vector<std::string> expected;  // substrings of standard output
};

// Writes the two texts into the same d.pddl and p.pddl on every call, so a second call in one
// TempDir replaces the files of the first; -speed is always passed and `extra` is appended after
// it.
TavRun run(const TempDir& dir, const std::string& domain, const std::string& problem,
           std::vector<std::string> extra = {}) {
  dir.write("d.pddl", domain);
  dir.write("p.pddl", problem);
  std::vector<std::string> args = {"-o", "d.pddl", "-f", "p.pddl", "-speed"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_tav(args, dir.path);
}

// Every problem built here declares objects a and b of type obj, so each parameterised action is
// grounded for both; the metric text goes after the goal, and passing "" leaves the problem
// without a metric.
std::string problem_with(const std::string& init, const std::string& goal, const std::string& metric) {
  return "(define (problem t) (:domain d) (:objects a b - obj)\n(:init " + init + ")\n(:goal " + goal + ")\n" +
         metric + ")\n";
}

const char* kNumericDomain = R"(
(define (domain d) (:requirements :typing :fluents)
 (:types obj)
 (:predicates (p ?x - obj) (q ?x - obj) (done))
 (:functions (total-cost) (reward) (fuel ?x - obj))
 (:action pay5 :parameters (?x - obj) :precondition (p ?x)
   :effect (and (q ?x) (increase (total-cost) 5)))
 (:action paytenth :parameters (?x - obj) :precondition (q ?x)
   :effect (and (p ?x) (increase (total-cost) 0.1)))
 (:action refund :parameters (?x - obj) :precondition (q ?x)
   :effect (and (done) (decrease (total-cost) 2)))
 (:action burn :parameters (?x - obj) :precondition (p ?x)
   :effect (and (not (p ?x)) (decrease (fuel ?x) 1)))
 (:action plain :parameters (?x - obj) :precondition (p ?x)
   :effect (and (not (q ?x))))
 (:action earn :parameters (?x - obj) :precondition (p ?x)
   :effect (and (q ?x) (increase (reward) 3)))
 (:action lose :parameters (?x - obj) :precondition (q ?x)
   :effect (and (p ?x) (decrease (reward) 3))))
)";

// Only (p a) holds, so actions on b stay out of reach; (fuel a) starts at 10 for BURN to decrease.
const char* kNumericInit = "(p a) (= (total-cost) 0) (= (reward) 0) (= (fuel a) 10) (= (fuel b) 10)";

// Covers a constant quotient (THIRD), a product with a fluent read from the problem (MEASURED),
// and a plain action that has no duration.
const char* kDurativeDomain = R"(
(define (domain d) (:requirements :typing :durative-actions :fluents)
 (:types obj)
 (:predicates (p ?x - obj) (q ?x - obj))
 (:functions (len ?x - obj))
 (:durative-action third :parameters (?x - obj) :duration (= ?duration (/ 1 3))
   :condition (at start (p ?x)) :effect (at end (q ?x)))
 (:durative-action measured :parameters (?x - obj) :duration (= ?duration (* 2 (len ?x)))
   :condition (at start (q ?x)) :effect (at end (p ?x)))
 (:action instant :parameters (?x - obj) :precondition (p ?x) :effect (q ?x)))
)";

TEST(ModelReport, DurationsOfActions) {
  // Worked values: THIRD lasts 1/3, printed as 0.33; MEASURED on a lasts 2 * 1.25 = 2.50; INSTANT
  // is not durative and shows 0.00.
  const std::vector<Fixture> cases = {
      {"durations", kDurativeDomain,
       problem_with("(p a) (= (len a) 1.25) (= (len b) 2)", "(q a)", "(:metric minimize (total-time))"),
       {"(THIRD A)", ": DUR : 0.33", "(MEASURED A)", ": DUR : 2.50", "(INSTANT A)", ": DUR : 0.00"}},
  };
  for (const Fixture& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Display level 2 is what prints the per-action lines carrying COST and DUR.
    TavRun r = run(dir, c.domain, c.problem, {"-info_search", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The fragments are only required to appear somewhere in the output, not in a given order or
    // on the same line.
    for (const std::string& s : c.expected) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  }
}

// Each action's own line, so that a cost is checked against its action.
std::string line_of(const std::string& out, const std::string& action) {
  // Walks each "Azione : " occurrence in turn, cutting it at the next newline (or at the end of
  // the output), and returns the first such line that contains the action text.
  size_t p = out.find("Azione : ");
  while (p != std::string::npos) {
    size_t e = out.find('\n', p);
    std::string line = out.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (line.find(action) != std::string::npos) return line;
    // Resuming at p + 1 moves past the current match, so the loop reaches each later action line
    // once.
    p = out.find("Azione : ", p + 1);
  }
  // Also returned when no line names the action; the caller's find of the cost then fails, which
  // reports the missing action.
  return "";
}

TEST(ModelReport, CostsFollowTheMetric) {
  struct Case {
    std::string metric;
    std::vector<std::pair<std::string, std::string>> costs;  // action, "COST : x"
  };
  // Under minimize total-cost the increase or decrease is the cost (5, 0.1, -2); BURN and PLAIN
  // leave total-cost alone and show 0.10, the same figure PAYTENTH's own 0.1 gives. With no metric
  // every action costs 1.00.
  const std::vector<Case> cases = {
      {"(:metric minimize (total-cost))",
       {{"(PAY5 A)", "COST : 5.00"},
        {"(PAYTENTH A)", "COST : 0.10"},
        {"(REFUND A)", "COST : -2.00"},
        {"(BURN A)", "COST : 0.10"},
        {"(PLAIN A)", "COST : 0.10"}}},
      {"(:metric maximize (reward))",
       {{"(EARN A)", "COST : -3.00"}, {"(LOSE A)", "COST : -3.00"}, {"(PLAIN A)", "COST : 0.10"}}},
      {"", {{"(PAY5 A)", "COST : 1.00"}, {"(PLAIN A)", "COST : 1.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metric);
    TempDir dir;
    // The goal (done) is reachable through PAY5 then REFUND, and level 2 prints the per-action
    // lines.
    TavRun r = run(dir, kNumericDomain, problem_with(kNumericInit, "(done)", c.metric),
                   {"-info_search", "2"});
    for (const auto& [action, cost] : c.costs) {
      // Taking the action's own line keeps one action's cost from being matched on another
      // action's line.
      std::string line = line_of(r.out, action);
      EXPECT_NE(line.find(cost), std::string::npos) << action << ": " << line << "\n" << r.out;
    }
  }
}

TEST(ModelReport, AnalysisBlockAndMetricWeights) {
  struct Case {
    std::string metric;
    std::string flags;
    std::string weights;
  };
  // The expected block opens with three newlines and ends with the indentation before the weights;
  // %s stands for the Temporal flag of each case.
  const std::string numeric_flags =
      "\n\n\nAnalyzing Planning Problem:\n\tTemporal Planning Problem: %s\n\tNumeric Planning Problem: YES"
      "\n\tProblem with Timed Initial Literals: NO\n\tProblem with Derived Predicates: NO\n\nEvaluation function "
      "weights:\n     ";
  // kNumericDomain has no durative action, yet in these cases Temporal is YES exactly when the
  // metric names total-time. A factor on total-time becomes the duration weight (2.00), and a
  // metric on (fuel a) alone gives duration 0.00 and cost 1.00.
  const std::vector<Case> cases = {
      {"(:metric minimize (* 2 (total-time)))", "YES", "Action duration 2.00; Action cost 0.00\n\n"},
      {"(:metric minimize (total-time))", "YES", "Action duration 1.00; Action cost 0.00\n\n"},
      {"(:metric minimize (+ (total-time) (fuel a)))", "YES", "Action duration 1.00; Action cost 1.00\n\n"},
      {"(:metric minimize (fuel a))", "NO", "Action duration 0.00; Action cost 1.00\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metric);
    TempDir dir;
    TavRun r = run(dir, kNumericDomain, problem_with(kNumericInit, "(done)", c.metric));
    std::string flags = numeric_flags;
    flags.replace(flags.find("%s"), 2, c.flags);
    // Joining flags and weights requires the weights line to follow the flags directly, not just
    // appear somewhere.
    EXPECT_NE(r.out.find(flags + c.weights), std::string::npos) << r.out;
    // Without -info_search no per-action lines are printed.
    EXPECT_EQ(r.out.find("Azione"), std::string::npos);
  }
}

TEST(ModelReport, StripsProblemAnalysis) {
  TempDir dir;
  const char* domain = R"(
(define (domain d) (:predicates (p) (q))
 (:action a :parameters () :precondition (p) :effect (q)))
)";
  // A problem without a metric and without fluents or durations gets weights 0.00 for duration and
  // 1.00 for cost; problem_with is not used because this domain has no types.
  TavRun r = run(dir, domain, "(define (problem t) (:domain d) (:init (p)) (:goal (q)))");
  EXPECT_NE(r.out.find("\n\n\nAnalyzing Planning Problem:\n\tTemporal Planning Problem: NO\n\tNumeric Planning "
                       "Problem: NO\n\tProblem with Timed Initial Literals: NO\n\tProblem with Derived Predicates: "
                       "NO\n\nEvaluation function weights:\n     Action duration 0.00; Action cost 1.00\n\n"),
            std::string::npos)
      << r.out;
  // The search display level replaces the block by the split summary.
  r = run(dir, domain, "(define (problem t) (:domain d) (:init (p)) (:goal (q)))", {"-info_search", "1"});
  // The second run reuses dir; run rewrites both files first, so the earlier output plays no part.
  EXPECT_EQ(r.out.find("Analyzing Planning Problem"), std::string::npos);
  EXPECT_NE(r.out.find("\n\tSplitted actions: NO\n"), std::string::npos) << r.out;
}

// FLIP adds (p ?x) at start and deletes it at end, and NEED requires (p ?x): the shape the split
// case expects to be split.
const char* kSplitDomain = R"(
(define (domain d) (:requirements :typing :durative-actions)
 (:types obj)
 (:predicates (p ?x - obj) (q ?x - obj) (r ?x - obj))
 (:durative-action flip :parameters (?x - obj) :duration (= ?duration 2)
   :condition (at start (r ?x))
   :effect (and (at start (p ?x)) (at end (not (p ?x))) (at end (q ?x))))
 (:action need :parameters (?x - obj) :precondition (p ?x) :effect (r ?x)))
)";

// The same FLIP without NEED, so nothing requires (p ?x) and no split is expected.
const char* kNoSplitDomain = R"(
(define (domain d) (:requirements :typing :durative-actions)
 (:types obj)
 (:predicates (p ?x - obj) (q ?x - obj) (r ?x - obj))
 (:durative-action flip :parameters (?x - obj) :duration (= ?duration 2)
   :condition (at start (r ?x))
   :effect (and (at start (p ?x)) (at end (not (p ?x))) (at end (q ?x)))))
)";

TEST(ModelReport, SplitAndNotSplit) {
  // (r a) satisfies FLIP's condition for a only; the empty metric string leaves the problem
  // without a metric.
  const std::string problem = problem_with("(r a)", "(q a)", "");
  {
    SCOPED_TRACE("split: the at-start add is deleted at end and required by another action");
    TempDir dir;
    TavRun r = run(dir, kSplitDomain, problem, {"-info_search", "1"});
    // The split report names the grounded FLIP on a and the START part it is split into.
    EXPECT_NE(r.out.find("\n\nSPLIT ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(") (FLIP A)"), std::string::npos);
    EXPECT_NE(r.out.find("\n  into: START "), std::string::npos);
    EXPECT_NE(r.out.find("\n\tSplitted actions: YES\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nNum extended actions (normal + splitted): "), std::string::npos);
    EXPECT_NE(r.out.find("(1 actions have been splitted)\n"), std::string::npos) << r.out;
  }
  {
    SCOPED_TRACE("split disabled");
    TempDir dir;
    // -disable_split must suppress the split that the first block shows for this same domain and
    // problem.
    TavRun r = run(dir, kSplitDomain, problem, {"-info_search", "1", "-disable_split"});
    EXPECT_EQ(r.out.find("SPLIT ("), std::string::npos);
    EXPECT_NE(r.out.find("\n\tSplitted actions: NO\n"), std::string::npos) << r.out;
  }
  {
    SCOPED_TRACE("no action requires the fact");
    TempDir dir;
    TavRun r = run(dir, kNoSplitDomain, problem, {"-info_search", "1"});
    EXPECT_EQ(r.out.find("SPLIT ("), std::string::npos);
    EXPECT_NE(r.out.find("\n\tSplitted actions: NO\n"), std::string::npos) << r.out;
  }
}

TEST(ModelReport, NumericEffectsAtBothEndsSplit) {
  TempDir dir;
  const char* domain = R"(
(define (domain d) (:requirements :typing :durative-actions :fluents)
 (:types obj)
 (:predicates (q ?x - obj))
 (:functions (x))
 (:durative-action use :parameters (?o - obj) :duration (= ?duration 1)
   :condition (at start (>= (x) 1))
   :effect (and (at start (decrease (x) 1)) (at end (increase (x) 2)) (at end (q ?o)))))
)";
  // (x) starts at 3, so USE's start condition (>= (x) 1) holds; the start decrease and end
  // increase change the same fluent at both ends.
  TavRun r = run(dir, domain, problem_with("(= (x) 3)", "(q a)", ""), {"-info_search", "1"});
  EXPECT_NE(r.out.find(") (USE A)"), std::string::npos) << r.out;
  // Objects a and b both ground USE, which matches the count of two split actions expected here.
  EXPECT_NE(r.out.find("(2 actions have been splitted)"), std::string::npos) << r.out;
}

TEST(ModelReport, RefusedDurations) {
  struct Case {
    std::string duration;
    std::string message;
  };
  // Inequality durations are refused whether the bound is a constant or a fluent.
  const std::vector<Case> cases = {
      {"(<= ?duration 5)", "\n\nDuration inequalities are not supported by this version\n"},
      {"(>= ?duration (len ?x))", "\n\nDuration inequalities are not supported by this version\n"},
      // A division by zero gives no duration that could be rounded.
      {"(= ?duration (/ 1 (len ?x)))", "\n\nThe duration of action (GO A) is not a finite number (inf)\n"},
      // Finite, but beyond what the rounding to 1/10000 can count.
      {"(= ?duration 100000000000000000000)", "\n\nThe duration of action (GO A) is too large (100000002004087734272.000000)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    TempDir dir;
    std::string domain = R"(
(define (domain d) (:requirements :typing :durative-actions :fluents)
 (:types obj)
 (:predicates (p ?x - obj) (q ?x - obj))
 (:functions (len ?x - obj))
 (:durative-action go :parameters (?x - obj) :duration )" + c.duration + R"(
   :condition (at start (p ?x)) :effect (at end (q ?x))))
)";
    // (len a) is 0, which makes the division case divide by zero for GO A.
    TavRun r = run(dir, domain, problem_with("(p a) (= (len a) 0)", "(q a)", ""));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Analyzing Planning Problem"), std::string::npos);
  }
}

// Every benchmark pair that gets through grounding prints the analysis
// block; the temporal and numeric ones with the weights of their metric.
TEST(ModelReport, BenchmarkAnalysisBlocks) {
  // An empty benchmarks directory skips the test instead of failing it.
  const std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "no benchmarks";
  struct Case {
    std::string family, domain, problem, expected;
  };
  const std::vector<Case> cases = {
      {"zenotravel-time-automatic", "domain.pddl", "instance-1.pddl",
       "Temporal Planning Problem: YES\n\tNumeric Planning Problem: YES"},
      {"satellite-time-automatic", "domain.pddl", "instance-1.pddl", "Action duration 1.00; Action cost 0.00"},
      {"rovers-numeric-automatic", "domain.pddl", "instance-1.pddl", "Action duration 0.00; Action cost 1.00"},
      {"psr-middle-derived-predicates-strips", "domain-1.pddl", "instance-1.pddl",
       "Problem with Derived Predicates: YES"},
      {"blocks-strips-typed", "domain.pddl", "instance-1.pddl", "Numeric Planning Problem: NO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    TempDir dir;
    // Each family's files are copied in as d.pddl and p.pddl so the same arguments serve every
    // family.
    dir.copy_in(bench + "/" + c.family + "/" + c.domain, "d.pddl");
    dir.copy_in(bench + "/" + c.family + "/" + c.problem, "p.pddl");
    // run_tav is called directly because the files are copied in, not written from text as run
    // does.
    TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed"}, dir.path);
    EXPECT_NE(r.out.find("\n\n\nAnalyzing Planning Problem:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  }
}

// Hand-checked durations and costs of zenotravel-time problem 1: fly is
// distance / slow-speed long and costs 0.005 * distance * slow-burn under
// its metric; refuel changes no metric variable.
TEST(ModelReport, ZenotravelTimeCostsByHand) {
  const std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "no benchmarks";
  TempDir dir;
  dir.copy_in(bench + "/zenotravel-time-automatic/domain.pddl", "d.pddl");
  dir.copy_in(bench + "/zenotravel-time-automatic/instance-1.pddl", "p.pddl");
  // Level 2 is needed for the per-action COST and DUR lines that line_of reads.
  TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed", "-info_search", "2"}, dir.path);
  // Each expectation requires cost and duration next to each other on the action's own line;
  // REFUEL and BOARD change no metric variable and show the 0.10 cost seen for such actions in
  // kNumericDomain.
  EXPECT_NE(line_of(r.out, "(FLY PLANE1 CITY2 CITY1)").find("COST : 16.20 : DUR : 4.09"), std::string::npos) << r.out;
  EXPECT_NE(line_of(r.out, "(ZOOM PLANE1 CITY1 CITY0)").find("COST : 50.85 : DUR : 1.51"), std::string::npos);
  EXPECT_NE(line_of(r.out, "(REFUEL PLANE1 CITY0)").find("COST : 0.10 : DUR : 2.16"), std::string::npos);
  EXPECT_NE(line_of(r.out, "(BOARD PERSON1 PLANE1 CITY0)").find("COST : 0.10 : DUR : 0.30"), std::string::npos);
}

}  // namespace
