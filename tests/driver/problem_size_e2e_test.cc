// Problems larger than the first sizes of the planner's tables: more than 250
// goals, 2000 objects, 10000 initial facts and 15000 relevant facts. Each
// is generated here, gets through preprocessing and is solved with a plan
// the plan checker accepts.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

struct SizeCase {
  const char* name;
  std::function<std::string()> domain;
  std::function<std::string()> problem;
  const char* count_line;  // a line of the preprocessing statistics, or ""
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

std::string num(int i) { return std::to_string(i); }

// Visiting: robots walk between places; a problem names the places to visit.
const char kVisitDomain[] = R"(
(define (domain visit)
  (:requirements :typing)
  (:types robot place)
  (:predicates (at ?r - robot ?p - place) (visited ?p - place) (connected ?a ?b - place))
  (:action move :parameters (?r - robot ?from ?to - place)
    :precondition (and (at ?r ?from) (connected ?from ?to))
    :effect (and (at ?r ?to) (visited ?to) (not (at ?r ?from)))))
)";

// `n` robots, each next to its own place; every place is a goal.
std::string visit_many(int n) {
  std::string robots, places, init, goal;
  for (int i = 0; i < n; i++) {
    const std::string h = "h" + num(i), p = "p" + num(i);
    robots += " r" + num(i);
    places += " " + h + " " + p;
    init += " (at r" + num(i) + " " + h + ") (connected " + h + " " + p + ") (connected " + p + " " + h + ")";
    goal += " (visited " + p + ")";
  }
  return "(define (problem many) (:domain visit) (:objects" + robots + " - robot" + places + " - place)\n(:init" +
         init + ")\n(:goal (and" + goal + ")))\n";
}

// Visiting with `tags` x `tags` static label facts beside a short walk: the
// labels fill the initial state and nothing reads them.
std::string visit_labels_domain() {
  std::string d = kVisitDomain;
  d.replace(d.find("(:types robot place)"), 20, "(:types robot place tag)");
  d.replace(d.find("(connected ?a ?b - place))"), 26, "(connected ?a ?b - place) (label ?a ?b - tag))");
  return d;
}

std::string visit_labels(int tags) {
  std::string objects, init = "(at r c0) (connected c0 c1) (connected c1 c0) (connected c1 c2) (connected c2 c1)";
  for (int i = 0; i < tags; i++) objects += " t" + num(i);
  for (int i = 0; i < tags; i++)
    for (int j = 0; j < tags; j++) init += " (label t" + num(i) + " t" + num(j) + ")";
  return "(define (problem labels) (:domain visit) (:objects r - robot c0 c1 c2 - place" + objects +
         " - tag)\n(:init " + init + ")\n(:goal (and (visited c2) (visited c0))))\n";
}

// Gripper over untyped objects: `balls` balls, of which the first four lie
// in room A and are to be carried to room B; the others are nowhere.
const char kGripperDomain[] = R"(
(define (domain gripper-strips)
  (:predicates (room ?r) (ball ?b) (gripper ?g) (at-robby ?r) (at ?b ?r) (free ?g) (carry ?o ?g))
  (:action move :parameters (?from ?to)
    :precondition (and (room ?from) (room ?to) (at-robby ?from))
    :effect (and (at-robby ?to) (not (at-robby ?from))))
  (:action pick :parameters (?obj ?room ?gripper)
    :precondition (and (ball ?obj) (room ?room) (gripper ?gripper) (at ?obj ?room) (at-robby ?room) (free ?gripper))
    :effect (and (carry ?obj ?gripper) (not (at ?obj ?room)) (not (free ?gripper))))
  (:action drop :parameters (?obj ?room ?gripper)
    :precondition (and (ball ?obj) (room ?room) (gripper ?gripper) (carry ?obj ?gripper) (at-robby ?room))
    :effect (and (at ?obj ?room) (free ?gripper) (not (carry ?obj ?gripper)))))
)";

std::string gripper(int balls) {
  std::string objects = "rooma roomb left right", init =
      "(room rooma) (room roomb) (gripper left) (gripper right) (free left) (free right) (at-robby rooma)", goal;
  for (int i = 0; i < balls; i++) {
    const std::string b = "ball" + num(i);
    objects += " " + b;
    init += " (ball " + b + ")";
    if (i < 4) {
      init += " (at " + b + " rooma)";
      goal += " (at " + b + " roomb)";
    }
  }
  return "(define (problem gripper-wide) (:domain gripper-strips) (:objects " + objects + ")\n(:init " + init +
         ")\n(:goal (and" + goal + ")))\n";
}

// Painting: every pair of `cells` cells can be painted, which makes
// cells x cells relevant facts and actions; two of them are goals.
const char kPaintDomain[] = R"(
(define (domain paint)
  (:requirements :typing)
  (:types cell)
  (:predicates (painted ?a ?b - cell) (on))
  (:action paint :parameters (?a ?b - cell) :precondition (on) :effect (painted ?a ?b)))
)";

std::string paint(int cells) {
  std::string objects;
  for (int i = 0; i < cells; i++) objects += " c" + num(i);
  return "(define (problem paint-wide) (:domain paint) (:objects" + objects +
         " - cell)\n(:init (on))\n(:goal (and (painted c0 c1) (painted c1 c0))))\n";
}

class ProblemSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ProblemSize, GetsPastPreprocessingAndIsSolved) {
  const SizeCase& c = GetParam();
  TempDir dir;
  dir.write("domain.pddl", c.domain());
  dir.write("problem.pddl", c.problem());
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Preprocessing total time"), std::string::npos) << r.out;
  if (*c.count_line != '\0') EXPECT_NE(r.out.find(c.count_line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Plan file:       ./plan_problem.pddl_1.SOL"), std::string::npos) << r.out;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemSize,
    testing::Values(SizeCase{"Goals300", [] { return std::string(kVisitDomain); }, [] { return visit_many(300); }, ""},
                    SizeCase{"Objects2100", [] { return std::string(kGripperDomain); }, [] { return gripper(2096); },
                             ""},
                    SizeCase{"InitialFacts12100", visit_labels_domain, [] { return visit_labels(110); }, ""},
                    SizeCase{"RelevantFacts16129", [] { return std::string(kPaintDomain); }, [] { return paint(127); },
                             "Number of facts               :   16129"}),
    [](const testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

}  // namespace
