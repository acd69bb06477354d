// Disjunctive goals through the planner: the goal actions the planner makes
// up for them are no steps of a plan. Every plan file, partial-order file
// and listing shows only the domain's actions, and the figures (actions,
// duration, quality, header count, distance from an input plan) count only
// those.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

const char kAdlDomain[] = R"((define (domain tst)
 (:requirements :typing :negative-preconditions :equality :disjunctive-preconditions :quantified-preconditions)
 (:types loc thing - object truck pkg - thing)
 (:constants depot - loc)
 (:predicates (at ?t - thing ?l - loc) (road ?a ?b - loc) (safe ?l - loc) (big ?l - loc) (clean ?l - loc) (done)
   (blocked ?l - loc) (holding ?t - truck ?p - pkg))
 (:action drive :parameters (?t - truck ?a ?b - loc)
   :precondition (and (at ?t ?a) (road ?a ?b) (safe ?b) (not (= ?a ?b)) (not (blocked ?b)))
   :effect (and (at ?t ?b) (not (at ?t ?a))))
 (:action wash :parameters (?l - loc)
   :precondition (or (big ?l) (forall (?p - pkg) (not (at ?p ?l))))
   :effect (clean ?l))
 (:action finish :parameters (?t - truck)
   :precondition (and (at ?t depot) (exists (?l - loc) (clean ?l)))
   :effect (done))
 (:action block :parameters (?l - loc) :precondition (and (safe ?l) (big ?l)) :effect (blocked ?l))
 (:action load :parameters (?t - truck ?p - pkg ?l - loc) :precondition (and (at ?t ?l) (at ?p ?l) (= ?l depot))
   :effect (and (holding ?t ?p) (not (at ?p ?l)))))
)";
const char kAdlProblem[] = R"((define (problem tp) (:domain tst)
 (:objects l1 l2 l3 - loc t1 - truck p1 p2 - pkg)
 (:init (at t1 l1) (at p1 l3) (at p2 depot) (road l1 l2) (road l2 l3) (road l3 depot) (road l1 l1) (road depot l1)
   (safe l2) (safe l3) (safe depot) (safe l1) (big l3) (big depot))
 (:goal (and (at t1 l1) (or (done) (and (clean l2) (clean l3))))))
)";

// The same kind of goal over durative actions (no metric: the plan quality
// is the number of actions).
const char kDurativeDomain[] = R"((define (domain dt)
 (:requirements :typing :durative-actions :disjunctive-preconditions)
 (:types loc)
 (:predicates (clean ?l - loc) (done) (at ?l - loc))
 (:durative-action wash :parameters (?l - loc) :duration (= ?duration 2)
   :condition (at start (at ?l)) :effect (at end (clean ?l)))
 (:durative-action finish :parameters () :duration (= ?duration 5)
   :condition (at start (at l1)) :effect (at end (done))))
)";
const char kDurativeProblem[] = R"((define (problem pt) (:domain dt) (:objects l1 l2 l3 - loc)
 (:init (at l1) (at l2) (at l3))
 (:goal (and (clean l1) (or (done) (and (clean l2) (clean l3))))))
)";

// The number after `label` in `text`, as printed; empty when absent.
std::string figure(const std::string& text, const std::string& label) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(label + " *([-0-9.]+)"))) return "";
  return m[1];
}

struct Mode {
  const char* name;
  std::vector<std::string> options;
  const char* file;
};

void check_run(const TempDir& dir, const Mode& mode, bool durative) {
  SCOPED_TRACE(mode.name);
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
  args.insert(args.end(), mode.options.begin(), mode.options.end());
  TavRun r = run_tav(args, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("REACH-GOAL"), std::string::npos) << r.out;
  const std::string file = read_file(dir.path + "/" + mode.file);
  const std::vector<std::string> lines = plan_body_lines(file);
  ASSERT_FALSE(lines.empty()) << file;
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_search(line, std::regex("^[0-9.]+: +\\([A-Z]"))) << line;
  TavRun check = check_plan(dir.path, mode.file);
  EXPECT_EQ(check.status, 0) << check.out << file;
  const std::string count = std::to_string(lines.size());
  EXPECT_EQ(figure(check.out, "length"), count) << check.out;
  EXPECT_EQ(figure(r.out, "\nActions:"), count) << r.out;
  // No metric: the quality is the action count, and so is the header's
  // figure; the duration is the plan's makespan (the written plan may start
  // a separation or two after 0).
  EXPECT_EQ(figure(r.out, "\nPlan quality:"), count + ".000") << r.out;
  if (durative) EXPECT_EQ(figure(file, "; MetricValue"), count + ".00") << file;
  else EXPECT_EQ(figure(file, "; NrActions"), count) << file;
  const std::string duration = figure(r.out, "\nDuration:"), makespan = figure(check.out, "makespan");
  ASSERT_FALSE(duration.empty() || makespan.empty()) << r.out << check.out;
  EXPECT_NEAR(std::stod(duration), std::stod(makespan), 0.001) << r.out << check.out;
}

TEST(GoalActions, LeftOutOfPlanFilesListingsAndFigures) {
  const Mode strips_modes[] = {
      {"speed", {"-speed"}, "plan_problem.pddl_1.SOL"},
      {"quality", {"-quality", "-cputime", "1"}, "plan_problem.pddl_1.SOL"},
      {"best-first", {"-speed", "-onlybestfirst"}, "plan_problem.pddl_1.SOL"},
  };
  for (const Mode& m : strips_modes) {
    TempDir dir;
    dir.write("domain.pddl", kAdlDomain);
    dir.write("problem.pddl", kAdlProblem);
    check_run(dir, m, false);
  }
  const Mode durative_modes[] = {
      {"metadata", {"-speed", "-xml_addition_info", "2"}, "plan_problem.pddl.SOL"},
      {"quality", {"-quality", "-cputime", "1"}, "plan_problem.pddl_1.SOL"},
  };
  for (const Mode& m : durative_modes) {
    TempDir dir;
    dir.write("domain.pddl", kDurativeDomain);
    dir.write("problem.pddl", kDurativeProblem);
    check_run(dir, m, true);
  }
}

// The partial order names no goal action, and an input plan that the
// search keeps is at distance 0: the goal action it adds is no difference.
TEST(GoalActions, PartialOrderAndInputPlan) {
  TempDir dir;
  dir.write("domain.pddl", kDurativeDomain);
  dir.write("problem.pddl", kDurativeProblem);
  TavRun pop = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-pop", "-seed", "1"}, dir.path);
  ASSERT_EQ(pop.status, 0) << pop.out;
  const std::string order = read_file(dir.path + "/plan_problem.pddl_1.SOL");
  EXPECT_EQ(order.find("REACH-GOAL"), std::string::npos) << order;
  EXPECT_EQ(pop.out.find("REACH-GOAL"), std::string::npos) << pop.out;

  dir.write("input.SOL", "0.0000: (WASH L1) [2.0000]\n0.0000: (FINISH) [5.0000]\n");
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-input_plan", "input.SOL"},
                     dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nDistance from input plan: 0 "), std::string::npos) << r.out;
  const std::string file = read_file(dir.path + "/plan_problem.pddl.SOL");
  EXPECT_NE(file.find("; Distance from input plan: 0 \n"), std::string::npos) << file;
  EXPECT_EQ(plan_body_lines(file).size(), 2u) << file;
}

}  // namespace
