// The figures a run reports for a temporal plan are those of the plan file:
// the header's size line ("MakeSpan" or "MetricValue") and the summary's
// "Duration" and "Plan quality" give the makespan and the metric of the
// written lines, as the plan checker computes them, to the decimals they are
// printed with. The written lines separate dependent happenings, so they end
// later than the search's schedule; a plan whose last action has only
// numeric effects ends later than every fact it adds.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// PREPARE makes the tank ready; each POUR then raises the level. The goal
// is numeric alone, and the last fact added (READY, at 2) comes long
// before the plan ends.
const char kTankDomain[] = R"(
(define (domain tank)
 (:requirements :durative-actions :fluents)
 (:predicates (ready))
 (:functions (level))
 (:durative-action prepare :parameters () :duration (= ?duration 2)
  :condition (at start (>= (level) 0)) :effect (at end (ready)))
 (:durative-action pour :parameters () :duration (= ?duration 3)
  :condition (at start (ready)) :effect (at end (increase (level) 1))))
)";

// The same with a POUR that holds the tank while it runs: it changes (busy)
// at its start and at its end, so it is split into a start and an end part.
const char kSplitTankDomain[] = R"(
(define (domain tank)
 (:requirements :durative-actions :fluents)
 (:predicates (ready))
 (:functions (level) (busy))
 (:durative-action prepare :parameters () :duration (= ?duration 2)
  :condition (at start (>= (level) 0)) :effect (at end (ready)))
 (:durative-action pour :parameters () :duration (= ?duration 3)
  :condition (and (at start (ready)) (at start (<= (busy) 0)))
  :effect (and (at start (increase (busy) 1)) (at end (decrease (busy) 1))
               (at end (increase (level) 1)))))
)";

const char kTankProblem[] = R"(
(define (problem tank-1) (:domain tank)
 (:init (= (level) 0))
 (:goal (>= (level) 2)))
)";

const char kSplitTankProblem[] = R"(
(define (problem tank-1) (:domain tank)
 (:init (= (level) 0) (= (busy) 0))
 (:goal (>= (level) 2)))
)";

// A relay of 32 dependent steps: each written start is separated from the
// end before it, so the written plan ends about 0.008 after the schedule
// (0.016 in the "-quality" file, which moves each line by its rank).
const int kStages = 32;

const char kRelayDomain[] = R"(
(define (domain relay)
 (:requirements :typing :durative-actions :fluents)
 (:types stage)
 (:predicates (done ?s - stage) (next ?a ?b - stage))
 (:functions (spent))
 (:durative-action pass
  :parameters (?a ?b - stage)
  :duration (= ?duration 1)
  :condition (and (at start (done ?a)) (over all (next ?a ?b)))
  :effect (and (at end (done ?b)) (at end (increase (spent) 1)))))
)";

std::string relay_problem(const std::string& metric) {
  std::string objects, links;
  for (int i = 0; i <= kStages; i++) objects += " s" + std::to_string(i);
  for (int i = 0; i < kStages; i++) links += " (next s" + std::to_string(i) + " s" + std::to_string(i + 1) + ")";
  return "(define (problem relay-1) (:domain relay)\n (:objects" + objects + " - stage)\n (:init (done s0)" + links +
         " (= (spent) 0))\n (:goal (done s" + std::to_string(kStages) + "))\n (:metric minimize " + metric + "))\n";
}

// The checker's verdict on a valid plan.
struct Checked {
  double makespan = -1;
  double metric = NAN;
};

Checked checked(const TavRun& check) {
  Checked c;
  std::smatch m;
  if (std::regex_search(check.out, m, std::regex("valid: length \\d+, makespan ([-0-9.]+)(, metric ([-0-9.]+))?"))) {
    c.makespan = std::stod(m[1]);
    if (m[3].matched) c.metric = std::stod(m[3]);
  }
  return c;
}

// One summary of the run's output, with the plan file it names.
struct Summary {
  double duration = NAN;
  double quality = NAN;
  std::string file;
};

std::vector<Summary> summaries(const std::string& out) {
  std::vector<Summary> all;
  const std::regex block("Solution (found|number)[^\\n]*\\n([\\s\\S]*?)Plan file: *(\\S+)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), block); it != std::sregex_iterator(); ++it) {
    Summary s;
    const std::string body = (*it)[2];
    std::smatch m;
    if (std::regex_search(body, m, std::regex("Duration: *([-0-9.]+)"))) s.duration = std::stod(m[1]);
    if (std::regex_search(body, m, std::regex("Plan quality: *([-0-9.]+)"))) s.quality = std::stod(m[1]);
    s.file = (*it)[3];
    all.push_back(s);
  }
  return all;
}

// A figure printed with `decimals` decimals from a 32-bit float, against
// the checker's value.
void expect_printed(const char* what, double printed, double exact, int decimals) {
  EXPECT_NEAR(printed, exact, 0.5 * std::pow(10.0, -decimals) + 1e-4 + 2e-7 * std::fabs(exact))
      << what << " printed " << printed << ", the written plan's " << exact;
}

// Checks every plan file the run's summaries name: valid, its header's
// size line and the summary's figures those of the written plan. Returns
// the checker's verdicts in the order of the summaries.
std::vector<Checked> expect_figures_of_written_plans(const TempDir& dir, const TavRun& r, bool metric) {
  std::vector<Checked> verdicts;
  const std::vector<Summary> all = summaries(r.out);
  EXPECT_FALSE(all.empty()) << r.out;
  for (const Summary& s : all) {
    SCOPED_TRACE(s.file);
    const std::string text = read_file(dir.path + "/" + s.file);
    const TavRun check = check_plan(dir.path, s.file);
    EXPECT_EQ(check.status, 0) << check.out << text;
    const Checked c = checked(check);
    verdicts.push_back(c);
    expect_printed("Duration", s.duration, c.makespan, 3);
    std::smatch m;
    if (std::regex_search(text, m, std::regex("; MakeSpan ([-0-9.]+)"))) {
      expect_printed("header MakeSpan", std::stod(m[1]), c.makespan, 2);
    } else if (metric) {
      const bool found = std::regex_search(text, m, std::regex("; MetricValue ([-0-9.]+)"));
      EXPECT_TRUE(found) << text;
      if (found) expect_printed("header MetricValue", std::stod(m[1]), c.metric, 2);
    }
    if (metric) expect_printed("Plan quality", s.quality, c.metric, 3);
  }
  return verdicts;
}

TEST(PlanFigures, NumericGoalsAloneReportTheEndOfTheLastAction) {
  struct Case {
    const char* name;
    const char* domain;
    const char* problem;
    std::vector<std::string> mode;
  };
  const Case cases[] = {
      {"plain, -speed", kTankDomain, kTankProblem, {"-speed"}},
      {"plain, -n 1", kTankDomain, kTankProblem, {"-n", "1"}},
      {"plain, -quality", kTankDomain, kTankProblem, {"-quality", "-cputime", "1"}},
      {"split, -speed", kSplitTankDomain, kSplitTankProblem, {"-speed"}},
      {"split, -quality", kSplitTankDomain, kSplitTankProblem, {"-quality", "-cputime", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", c.problem);
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    const TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Checked> v = expect_figures_of_written_plans(dir, r, false);
    // Two pours after the preparation: at least 5 (not 2, when READY
    // became true).
    for (const Checked& k : v) EXPECT_GT(k.makespan, 5.0);
  }
}

TEST(PlanFigures, DependentChainReportsTheWrittenMakespanAndMetric) {
  // The metric's total-time is read as the written makespan: alone, and in
  // a product with a fluent, which a shift of the schedule's value could
  // not give.
  const char* metrics[] = {"(total-time)", "(* (total-time) (+ (spent) 1))"};
  const std::vector<std::string> modes[] = {
      {"-speed"},
      {"-n", "2", "-cputime", "1"},
      {"-quality", "-cputime", "1"},
      {"-speed", "-onlybestfirst"},
      {"-quality", "-onlybestfirst", "-cputime", "1"},
  };
  for (const char* metric : metrics) {
    for (const std::vector<std::string>& mode : modes) {
      std::string trace = metric;
      for (const std::string& word : mode) trace += " " + word;
      SCOPED_TRACE(trace);
      TempDir dir;
      dir.write("domain.pddl", kRelayDomain);
      dir.write("problem.pddl", relay_problem(metric));
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
      args.insert(args.end(), mode.begin(), mode.end());
      const TavRun r = run_tav(args, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      for (const Checked& c : expect_figures_of_written_plans(dir, r, true))
        EXPECT_GT(c.makespan, kStages + 0.005) << "the written plan separates the steps";
    }
  }
}

// Four boxes, loaded one after the other (the loader is held while it
// works), each sent by air (fast, 3 fuel) or by sea (slow, no fuel); the
// metric weighs both. "-n 2" finds a first plan and then a better one: each
// is reported, and the second was judged better, by the figures of its
// file.
const char kShipDomain[] = R"(
(define (domain ship)
 (:requirements :typing :durative-actions :fluents)
 (:types box)
 (:predicates (loaded ?b - box) (sent ?b - box) (free))
 (:functions (fuel))
 (:durative-action load :parameters (?b - box) :duration (= ?duration 1)
  :condition (at start (free))
  :effect (and (at start (not (free))) (at end (free)) (at end (loaded ?b))))
 (:durative-action fly :parameters (?b - box) :duration (= ?duration 1)
  :condition (at start (loaded ?b)) :effect (and (at end (sent ?b)) (at end (increase (fuel) 3))))
 (:durative-action sail :parameters (?b - box) :duration (= ?duration 4)
  :condition (at start (loaded ?b)) :effect (at end (sent ?b))))
)";

const char kShipProblem[] = R"(
(define (problem ship-1) (:domain ship)
 (:objects b0 b1 b2 b3 - box)
 (:init (free) (= (fuel) 0))
 (:goal (and (sent b0) (sent b1) (sent b2) (sent b3)))
 (:metric minimize (+ (* 2 (total-time)) (fuel))))
)";

TEST(PlanFigures, ImprovingPlansAreJudgedByTheirWrittenFigures) {
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir dir;
    dir.write("domain.pddl", kShipDomain);
    dir.write("problem.pddl", kShipProblem);
    const TavRun r =
        run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "2", "-seed", seed, "-cputime", "5"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Checked> v = expect_figures_of_written_plans(dir, r, true);
    ASSERT_EQ(v.size(), 2u) << r.out;
    EXPECT_LT(v[1].metric, v[0].metric);
  }
}

}  // namespace
