// "-reschedule_input_plan": the input plan is scheduled and written as the
// run's plan, only when it is a plan, and only with an input plan.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// LIGHT adds (lit) at its start and deletes it at its end while LOOK needs
// it: the planner splits LIGHT into a start and an end part. The plan file
// names LIGHT itself.
const char* kDomain = R"((define (domain lamp)
  (:requirements :durative-actions)
  (:predicates (ready) (lit) (done) (seen) (folded))
  (:durative-action light
    :parameters ()
    :duration (= ?duration 4)
    :condition (at start (ready))
    :effect (and (at start (lit)) (at end (not (lit))) (at end (done))))
  (:durative-action look
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (lit))
    :effect (at end (seen)))
  (:durative-action fold
    :parameters ()
    :duration (= ?duration 2)
    :condition (at start (done))
    :effect (at end (folded))))
)";

const char* kProblem = R"((define (problem lamp-1)
  (:domain lamp)
  (:init (ready))
  (:goal (folded)))
)";

const std::string kPlanFile = "plan_problem.pddl.SOL";

// The actions of a plan file or an input plan, in line order: the text from
// "(" to ")" of every line that is not a comment.
std::vector<std::string> plan_actions(const std::string& text) {
  std::vector<std::string> actions;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t open = line.find('('), close = line.find(')');
    if (line.empty() || line[0] == ';' || open == std::string::npos || close == std::string::npos) continue;
    actions.push_back(line.substr(open, close - open + 1));
  }
  return actions;
}

TEST(Reschedule, InputPlanOfSplitActionsIsWrittenWhole) {
  TempDir dir;
  dir.write("domain.pddl", kDomain);
  dir.write("problem.pddl", kProblem);
  const std::string input = dir.write("in.SOL", "0.0003:   (LIGHT) [4.0000]\n4.0005:   (FOLD) [2.0000]\n");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan", "-cputime", "5"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n Reschedule plan\n"), std::string::npos) << r.out;
  ASSERT_TRUE(file_exists(dir.path + "/" + kPlanFile)) << r.out;
  const std::string plan = read_file(dir.path + "/" + kPlanFile);
  EXPECT_NE(plan.find("(LIGHT) [4.0000]"), std::string::npos) << plan;
  EXPECT_NE(plan.find("(FOLD) [2.0000]"), std::string::npos) << plan;
  expect_valid_plan(dir.path, kPlanFile);
}

// A STRIPS plan of the planner's own, lines in another order: the plan file
// of the rescheduled plan gives each action its step again.
TEST(Reschedule, StripsPlanGetsItsSteps) {
  TempDir dir;
  dir.write("domain.pddl", example_text("strips/domain.pddl"));
  dir.write("problem.pddl", example_text("strips/problem.pddl"));
  const TavRun first = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "3"}, dir.path);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string plan_name = dir.path + "/plan_problem.pddl_1.SOL";
  std::string plan = read_file(plan_name);
  // The last action line first.
  const size_t last = plan.rfind("\n", plan.find_last_not_of("\n")) + 1;
  const std::string input = dir.write("in.SOL", plan.substr(last) + "\n" + plan.substr(0, last));
  ASSERT_EQ(unlink(plan_name.c_str()), 0);
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
  EXPECT_EQ(read_file(plan_name).find("\n-"), std::string::npos) << read_file(plan_name);
}

// Rescheduling tests action pairs when needed (no matrix): REWIND deletes
// what RESET adds, so the two may not share a time, though neither needs
// what the other touches.
TEST(Reschedule, ActionsThatDeleteWhatOthersAddStayApart) {
  TempDir dir;
  dir.write("domain.pddl", R"((define (domain tape)
  (:requirements :strips)
  (:predicates (tape) (rewound) (at-zero))
  (:action rewind :parameters () :precondition (tape) :effect (and (rewound) (not (at-zero))))
  (:action reset :parameters () :precondition (tape) :effect (at-zero)))
)");
  dir.write("problem.pddl", "(define (problem tape-1) (:domain tape) (:init (tape)) (:goal (and (rewound) (at-zero))))");
  const std::string input = dir.write("in.SOL", "0: (REWIND) [1]\n1: (RESET) [1]\n");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

// A plan that leaves a goal or a precondition unsupported is no solution:
// nothing is written and the run ends with status 1; so does the option
// without an input plan.
TEST(Reschedule, WhatIsNoPlanIsRefused) {
  struct Case {
    const char* what;
    const char* input;  // nullptr: no "-input_plan"
    const char* message;
  } cases[] = {
      {"goal unreached", "0.0003:   (LIGHT) [4.0000]\n", "the rescheduled input plan is not a valid plan"},
      {"precondition unsupported", "0.0003:   (FOLD) [2.0000]\n", "the rescheduled input plan is not a valid plan"},
      {"empty plan", "; nothing\n", "the rescheduled input plan is not a valid plan"},
      {"no input plan", nullptr, "-reschedule_input_plan needs an input plan (-input_plan)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("domain.pddl", kDomain);
    dir.write("problem.pddl", kProblem);
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-reschedule_input_plan",
                                     "-cputime", "5"};
    if (c.input != nullptr) {
      args.push_back("-input_plan");
      args.push_back(dir.write("in.SOL", c.input));
    }
    const TavRun r = run_tav(args, dir.path);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << "\n" << r.out << r.err;
    EXPECT_FALSE(file_exists(dir.path + "/" + kPlanFile)) << c.what;
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_1.SOL")) << c.what;
  }
}

// A plan is judged by what it needs where it needs it. DRIVE deletes the
// place it leaves: a goal deleted and added again, or a fact deleted after
// its last use, leaves the plan valid; a goal or a precondition deleted
// between its support and its use makes it no plan.
TEST(Reschedule, DeletedFactsCountOnlyWhereTheyAreNeeded) {
  const char* domain = R"((define (domain mini)
  (:requirements :strips)
  (:predicates (at ?l) (visited ?l) (ready) (key) (open))
  (:action drive :parameters (?from ?to)
    :precondition (at ?from)
    :effect (and (not (at ?from)) (at ?to) (visited ?to)))
  (:action take :parameters () :precondition (ready) :effect (key))
  (:action drop :parameters () :precondition (ready) :effect (not (key)))
  (:action unlock :parameters () :precondition (key) :effect (open))))";
  const char* goal_back = "(define (problem p) (:domain mini) (:objects a b) (:init (at a) (ready))"
                          " (:goal (and (at a) (visited b))))";
  const char* door = "(define (problem p) (:domain mini) (:objects a b) (:init (at a) (ready)) (:goal (open)))";
  struct Case {
    const char* what;
    const char* problem;
    const char* plan;
    bool valid;
  } cases[] = {
      {"goal deleted and added again", goal_back, "0: (DRIVE A B) [1]\n1: (DRIVE B A) [1]\n", true},
      {"fact deleted after its use", door, "0: (TAKE) [1]\n1: (UNLOCK) [1]\n2: (DROP) [1]\n", true},
      {"goal deleted after its last support", goal_back,
       "0: (DRIVE A B) [1]\n1: (DRIVE B A) [1]\n2: (DRIVE A B) [1]\n", false},
      {"precondition deleted before its use", goal_back,
       "0: (DRIVE A B) [1]\n1: (DRIVE A B) [1]\n2: (DRIVE B A) [1]\n", false},
      {"fact deleted between its support and its use", door, "0: (TAKE) [1]\n1: (DROP) [1]\n2: (UNLOCK) [1]\n",
       false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("domain.pddl", domain);
    dir.write("problem.pddl", c.problem);
    const std::string input = dir.write("in.SOL", c.plan);
    const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                              "-reschedule_input_plan", "-cputime", "5"},
                             dir.path);
    const std::string plan_file = dir.path + "/plan_problem.pddl_1.SOL";
    if (c.valid) {
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
      if (!file_exists(plan_file)) {
        ADD_FAILURE() << c.what << ": no plan written\n" << r.out;
        continue;
      }
      expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
      EXPECT_EQ(plan_actions(read_file(plan_file)), plan_actions(c.plan)) << c.what << "\n" << read_file(plan_file);
    } else {
      EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out << r.err;
      EXPECT_NE(r.out.find("Error: the rescheduled input plan is not a valid plan: "), std::string::npos)
          << c.what << "\n" << r.out;
      EXPECT_FALSE(file_exists(plan_file)) << c.what;
    }
  }
}

// An operator with a disjunctive precondition has one ground action per
// disjunct; each plan line takes the one whose condition the plan meets
// there, fact or numeric, in whichever disjunct, also in a temporal plan
// (there CLOSE meets its second disjunct and FINISH, after MAKEQ deleted
// (p), its second). A disjunctive goal is reached through an artificial
// action that plan files leave out: the one of the disjunct the plan meets.
// The plan also seeds the search (without -reschedule_input_plan).
TEST(Reschedule, DisjunctivePreconditionMetByAnyDisjunct) {
  const char* strips = R"((define (domain orpre)
  (:requirements :strips :disjunctive-preconditions :numeric-fluents)
  (:predicates (p) (q) (g) (h))
  (:functions (x))
  (:action makep :parameters () :precondition (and) :effect (p))
  (:action makeq :parameters () :precondition (and) :effect (q))
  (:action inc :parameters () :precondition (and) :effect (increase (x) 1))
  (:action finish :parameters () :precondition (or (p) (q)) :effect (g))
  (:action close :parameters () :precondition (or (>= (x) 2) (q)) :effect (h))))";
  const char* temporal = R"((define (domain orpre)
  (:requirements :durative-actions :disjunctive-preconditions)
  (:predicates (free) (p) (q) (g) (h))
  (:durative-action makep :parameters () :duration (= ?duration 2) :condition (at start (free))
    :effect (at end (p)))
  (:durative-action makeq :parameters () :duration (= ?duration 2) :condition (at start (free))
    :effect (and (at end (q)) (at end (not (p)))))
  (:durative-action finish :parameters () :duration (= ?duration 1)
    :condition (at start (or (p) (q))) :effect (at end (g)))
  (:durative-action close :parameters () :duration (= ?duration 1)
    :condition (at start (or (q) (p))) :effect (at end (h)))))";
  const char* goal_g = "(define (problem p3) (:domain orpre) (:init (= (x) 0)) (:goal (g)))";
  const char* goal_h = "(define (problem p3) (:domain orpre) (:init (= (x) 0)) (:goal (h)))";
  const char* goal_g_or_h = "(define (problem p3) (:domain orpre) (:init (= (x) 0)) (:goal (or (h) (g))))";
  const char* goal_gh = "(define (problem p3) (:domain orpre) (:init (free)) (:goal (and (g) (h))))";
  struct Case {
    const char* what;
    const char* domain;
    const char* problem;
    const char* plan;
    const char* plan_file;
  } cases[] = {
      {"first disjunct", strips, goal_g, "0: (MAKEP) [1]\n1: (FINISH) [1]\n", "plan_problem.pddl_1.SOL"},
      {"second disjunct", strips, goal_g, "0: (MAKEQ) [1]\n1: (FINISH) [1]\n", "plan_problem.pddl_1.SOL"},
      {"numeric disjunct", strips, goal_h, "0: (INC) [1]\n1: (INC) [1]\n2: (CLOSE) [1]\n",
       "plan_problem.pddl_1.SOL"},
      {"fact after a numeric disjunct", strips, goal_h, "0: (MAKEQ) [1]\n1: (CLOSE) [1]\n",
       "plan_problem.pddl_1.SOL"},
      {"disjunctive goal met by its second disjunct", strips, goal_g_or_h, "0: (MAKEP) [1]\n1: (FINISH) [1]\n",
       "plan_problem.pddl_1.SOL"},
      {"temporal, each disjunct", temporal, goal_gh,
       "0.0000: (MAKEP) [2.0000]\n2.0010: (CLOSE) [1.0000]\n2.0020: (MAKEQ) [2.0000]\n4.0030: (FINISH) [1.0000]\n",
       "plan_problem.pddl.SOL"},
  };
  for (const Case& c : cases) {
    for (const bool reschedule : {true, false}) {
      const std::string what = std::string(c.what) + (reschedule ? " (rescheduled)" : " (seeding the search)");
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      const std::string input = dir.write("in.SOL", c.plan);
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1",
                                       "-input_plan", input, "-cputime", "5"};
      if (reschedule) args.push_back("-reschedule_input_plan");
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
      if (!file_exists(dir.path + "/" + c.plan_file)) {
        ADD_FAILURE() << what << ": no plan written\n" << r.out;
        continue;
      }
      expect_valid_plan(dir.path, c.plan_file);
      if (reschedule) {
        std::vector<std::string> got = plan_actions(read_file(dir.path + "/" + c.plan_file));
        std::vector<std::string> want = plan_actions(c.plan);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << what << "\n" << read_file(dir.path + "/" + c.plan_file);
      }
    }
  }
}

// Plans of the planner's own on the shared fixtures, fed back: each is
// written again and valid. On promela-optical-telegraph-fluents-adl-1 (seed 2)
// ADVANCE-EMPTY-QUEUE-TAIL enters the graph one level above the one asked
// for (its first level), so the next line must go above it, not below; its
// BLOCK-READ-WRONG-MESSAGE lines meet a numeric disjunct.
TEST(Reschedule, OwnPlansOfFixturesAreWrittenAgain) {
  const std::string fixtures = source_dir() + "/../shared/fixtures/";
  const char* promela_plan =
    "0: (ACTIVATE-TRANS UP_STATION-3 UP_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "0: (ACTIVATE-TRANS UP_STATION-2 UP_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "1: (QUEUE-WRITE UP_STATION-2 STATION-CONTROL-_-PID_2_-WCONTROL STATION-CONTROL-0-) [1]\n"
    "2: (ADVANCE-EMPTY-QUEUE-TAIL STATION-CONTROL-0- QUEUE-1 QS-0 QS-0) [1]\n"
    "3: (PERFORM-TRANS UP_STATION-2 DOWN_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "4: (ACTIVATE-TRANS UP_STATION-2 UP_STATION DOWN-__-PIDP1__2_-WSTART STATE-14 STATE-15) [1]\n"
    "5: (QUEUE-WRITE UP_STATION-2 DOWN-__-PIDP1__2_-WSTART DOWN-1-) [1]\n"
    "5: (QUEUE-WRITE UP_STATION-3 STATION-CONTROL-_-PID_2_-WCONTROL STATION-CONTROL-1-) [1]\n"
    "6: (ADVANCE-EMPTY-QUEUE-TAIL DOWN-1- QUEUE-1 QS-0 QS-0) [1]\n"
    "6: (ADVANCE-EMPTY-QUEUE-TAIL STATION-CONTROL-1- QUEUE-1 QS-0 QS-0) [1]\n"
    "7: (ACTIVATE-TRANS DOWN_STATION-0 DOWN_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "7: (ACTIVATE-TRANS DOWN_STATION-1 DOWN_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "8: (QUEUE-WRITE DOWN_STATION-1 STATION-CONTROL-_-PID_2_-WCONTROL STATION-CONTROL-1-) [1]\n"
    "9: (ADVANCE-NON-EMPTY-QUEUE-TAIL STATION-CONTROL-1- QUEUE-1 QS-0 QS-0) [1]\n"
    "10: (PERFORM-TRANS DOWN_STATION-1 DOWN_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "11: (QUEUE-WRITE DOWN_STATION-0 STATION-CONTROL-_-PID_2_-WCONTROL STATION-CONTROL-0-) [1]\n"
    "12: (ADVANCE-NON-EMPTY-QUEUE-TAIL STATION-CONTROL-0- QUEUE-1 QS-0 QS-0) [1]\n"
    "13: (PERFORM-TRANS DOWN_STATION-0 DOWN_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "14: (ACTIVATE-TRANS DOWN_STATION-0 DOWN_STATION UP-_-PID_2_-WSTART STATE-14 STATE-15) [1]\n"
    "15: (QUEUE-WRITE DOWN_STATION-0 UP-_-PID_2_-WSTART UP-0-) [1]\n"
    "16: (ADVANCE-EMPTY-QUEUE-TAIL UP-0- QUEUE-1 QS-0 QS-0) [1]\n"
    "17: (PERFORM-TRANS DOWN_STATION-0 DOWN_STATION UP-_-PID_2_-WSTART STATE-14 STATE-15) [1]\n"
    "17: (ACTIVATE-TRANS DOWN_STATION-1 DOWN_STATION UP-_-PID_2_-WSTART STATE-14 STATE-15) [1]\n"
    "18: (QUEUE-WRITE DOWN_STATION-1 UP-_-PID_2_-WSTART UP-1-) [1]\n"
    "19: (ADVANCE-EMPTY-QUEUE-TAIL UP-1- QUEUE-1 QS-0 QS-0) [1]\n"
    "20: (PERFORM-TRANS UP_STATION-3 DOWN_STATION STATION-CONTROL-_-PID_2_-WCONTROL STATE-25 STATE-14) [1]\n"
    "21: (ACTIVATE-TRANS UP_STATION-3 UP_STATION DOWN-__-PIDP1__2_-WSTART STATE-14 STATE-15) [1]\n"
    "22: (QUEUE-WRITE UP_STATION-3 DOWN-__-PIDP1__2_-WSTART DOWN-0-) [1]\n"
    "23: (ADVANCE-EMPTY-QUEUE-TAIL DOWN-0- QUEUE-1 QS-0 QS-0) [1]\n"
    "24: (PERFORM-TRANS DOWN_STATION-1 DOWN_STATION UP-_-PID_2_-WSTART STATE-14 STATE-15) [1]\n"
    "24: (ACTIVATE-TRANS DOWN_STATION-0 DOWN_STATION DOWN-_-PID_2_-RATTENTION STATE-15 STATE-20) [1]\n"
    "24: (PERFORM-TRANS UP_STATION-2 UP_STATION DOWN-__-PIDP1__2_-WSTART STATE-14 STATE-15) [1]\n"
    "24: (PERFORM-TRANS UP_STATION-3 UP_STATION DOWN-__-PIDP1__2_-WSTART STATE-14 STATE-15) [1]\n"
    "25: (ACTIVATE-TRANS DOWN_STATION-1 DOWN_STATION DOWN-_-PID_2_-RATTENTION STATE-15 STATE-20) [1]\n"
    "25: (ACTIVATE-TRANS UP_STATION-2 UP_STATION UP-__-PIDP1__2_-RATTENTION STATE-15 STATE-20) [1]\n"
    "25: (ACTIVATE-TRANS UP_STATION-3 UP_STATION UP-__-PIDP1__2_-RATTENTION STATE-15 STATE-20) [1]\n"
    "26: (BLOCK-READ-WRONG-MESSAGE DOWN_STATION-0 DOWN-_-PID_2_-RATTENTION DOWN-0-) [1]\n"
    "26: (BLOCK-READ-WRONG-MESSAGE DOWN_STATION-1 DOWN-_-PID_2_-RATTENTION DOWN-1-) [1]\n"
    "26: (BLOCK-READ-WRONG-MESSAGE UP_STATION-2 UP-__-PIDP1__2_-RATTENTION UP-1-) [1]\n"
    "26: (BLOCK-READ-WRONG-MESSAGE UP_STATION-3 UP-__-PIDP1__2_-RATTENTION UP-0-) [1]\n"
    "27: (BLOCK DOWN_STATION-0 STATE-15 DOWN_STATION) [1]\n"
    "27: (BLOCK DOWN_STATION-1 STATE-15 DOWN_STATION) [1]\n"
    "27: (BLOCK UP_STATION-2 STATE-15 UP_STATION) [1]\n"
    "27: (BLOCK UP_STATION-3 STATE-15 UP_STATION) [1]\n";
  struct Case {
    const char* fixture;
    const char* plan;       // plan text, or nullptr: the fixture's plan.txt
    const char* plan_file;  // written by the run
  } cases[] = {
      {"reschedule-goal-readded", nullptr, "plan_problem.pddl_1.SOL"},
      {"reschedule-disjunctive-precondition", nullptr, "plan_problem.pddl_1.SOL"},
      {"promela-optical-telegraph-fluents-adl-1", promela_plan, "plan_problem.pddl_1.SOL"},
  };
  for (const Case& c : cases) {
    const std::string from = fixtures + c.fixture + "/";
    if (!file_exists(from + "problem.pddl")) GTEST_SKIP() << "fixtures absent";
    TempDir dir;
    dir.copy_in(from + "domain.pddl", "domain.pddl");
    dir.copy_in(from + "problem.pddl", "problem.pddl");
    const std::string input =
        c.plan != nullptr ? dir.write("in.SOL", c.plan) : dir.copy_in(from + "plan.txt", "in.SOL");
    const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                              "-reschedule_input_plan", "-cputime", "10"},
                             dir.path);
    EXPECT_EQ(r.status, 0) << c.fixture << "\n" << r.out << r.err;
    if (!file_exists(dir.path + "/" + c.plan_file)) {
      ADD_FAILURE() << c.fixture << ": no plan written\n" << r.out;
      continue;
    }
    expect_valid_plan(dir.path, c.plan_file);
  }
}

// A temporal plan enters the graph whole action by whole action, each
// after the actions that give what it needs and before those that take it
// away. PARK deletes (clear) at its end, after BUILD and BEEP needed it at
// their starts, and WAIT needs at its end the (signal) that BEEP gives at its
// start: start order puts PARK first and WAIT before BEEP. HOLD needs (clear)
// at its start, before CUT, starting later, deletes it, and needs at its end
// the (signal) of BEEP, which starts after CUT.
TEST(Reschedule, TemporalPlanEntersTheGraphInAnOrderItsTimesAllow) {
  const char* domain = R"((define (domain park)
  (:requirements :durative-actions)
  (:predicates (clear) (free) (parked) (built) (signal) (done) (held) (cut))
  (:durative-action park :parameters () :duration (= ?duration 2)
    :condition (at start (clear)) :effect (and (at end (not (clear))) (at end (parked))))
  (:durative-action build :parameters () :duration (= ?duration 1)
    :condition (at start (clear)) :effect (at end (built)))
  (:durative-action wait :parameters () :duration (= ?duration 3)
    :condition (and (at start (clear)) (at end (signal))) :effect (at end (done)))
  (:durative-action hold :parameters () :duration (= ?duration 3)
    :condition (and (at start (clear)) (at end (signal))) :effect (at end (held)))
  (:durative-action cut :parameters () :duration (= ?duration 1)
    :condition (at start (clear)) :effect (and (at start (not (clear))) (at end (cut))))
  (:durative-action beep :parameters () :duration (= ?duration 1)
    :condition (at start (free)) :effect (at start (signal)))))";
  struct Case {
    const char* goal;
    const char* plan;
  } cases[] = {
      {"(parked) (built) (done)",
       "0.0000: (PARK) [2.0000]\n0.0000: (WAIT) [3.0000]\n1.0000: (BUILD) [1.0000]\n1.0000: (BEEP) [1.0000]\n"},
      {"(held) (cut)", "1.0000: (HOLD) [3.0000]\n1.5000: (CUT) [1.0000]\n2.0000: (BEEP) [1.0000]\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("domain.pddl", domain);
    dir.write("problem.pddl", std::string("(define (problem p) (:domain park) (:init (clear) (free)) (:goal (and ") +
                                  c.goal + ")))");
    const std::string input = dir.write("in.SOL", c.plan);
    ASSERT_EQ(check_plan(dir.path, input).status, 0) << c.plan << check_plan(dir.path, input).out;
    for (const bool reschedule : {true, false}) {
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1",
                                       "-input_plan", input, "-cputime", "5"};
      if (reschedule) args.push_back("-reschedule_input_plan");
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << c.plan << r.out << r.err;
      if (!file_exists(dir.path + "/" + kPlanFile)) {
        ADD_FAILURE() << c.plan << "no plan written\n" << r.out;
        continue;
      }
      expect_valid_plan(dir.path, kPlanFile);
      if (reschedule) {
        std::vector<std::string> got = plan_actions(read_file(dir.path + "/" + kPlanFile));
        std::vector<std::string> want = plan_actions(c.plan);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.plan;
      }
      ASSERT_EQ(unlink((dir.path + "/" + kPlanFile).c_str()), 0);
    }
  }
}

// W needs (p) only at its end, so a plan may start W before MK, which gives
// (p), as long as MK ends first. However the condition is written (alone,
// in an "and" of its own, or left alone once a static condition beside it
// is dropped, by an easy or by a hard operator), and when it is numeric,
// W is scheduled after MK, ending no earlier than MK. "-speed" alone plans it
// as well.
TEST(Reschedule, AtEndConditionMetAfterTheActionStarts) {
  const auto domain = [](const std::string& w_parameters, const std::string& w_condition,
                         const std::string& mk_effect, const std::string& more) {
    return R"((define (domain ae)
  (:requirements :durative-actions :disjunctive-preconditions :numeric-fluents)
  (:predicates (p) (q) (ok) (on ?x) (off ?x) (done))
  (:functions (f))
  (:durative-action w :parameters ()" + w_parameters + R"() :duration (= ?duration 3)
    :condition )" + w_condition + R"( :effect (at end (done)))
  (:durative-action mk :parameters () :duration (= ?duration 1)
    :condition (at start (q)) :effect )" + mk_effect + ")" + more + ")";
  };
  const std::string plain_init = "(:init (q) (ok) (= (f) 0))";
  // (on a) is static, (off a) is not: W is a hard operator whose disjunction
  // goes once (on a) is known true.
  const std::string hard_init = "(:objects a) (:init (q) (on a) (= (f) 0))";
  const std::string spoil = "\n  (:action spoil :parameters (?x) :precondition (done) :effect (off ?x))";
  struct Case {
    const char* what;
    std::string domain, init, w;
  } cases[] = {
      {"alone", domain("", "(at end (p))", "(at end (p))", ""), plain_init, "(W)"},
      {"own and", domain("", "(and (at end (p)))", "(at end (p))", ""), plain_init, "(W)"},
      {"beside a static condition", domain("", "(and (over all (ok)) (at end (p)))", "(at end (p))", ""), plain_init,
       "(W)"},
      {"hard operator", domain("?x", "(and (at start (or (on ?x) (off ?x))) (at end (p)))", "(at end (p))", spoil),
       hard_init, "(W A)"},
      {"numeric", domain("", "(and (at start (>= (f) 0)) (at end (>= (f) 1)))", "(at end (increase (f) 1))", ""),
       plain_init, "(W)"},
  };
  for (const Case& c : cases) {
    for (const bool reschedule : {true, false}) {
      const std::string what = std::string(c.what) + (reschedule ? " (rescheduled)" : " (-speed)");
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", "(define (problem ae1) (:domain ae) " + c.init + " (:goal (done)))");
      const std::string input = dir.write("in.SOL", "0.0000: " + c.w + " [3.0000]\n0.5000: (MK) [1.0000]\n");
      ASSERT_EQ(check_plan(dir.path, input).status, 0) << what << check_plan(dir.path, input).out;
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1",
                                       "-cputime", "5"};
      if (reschedule) args.insert(args.end(), {"-input_plan", input, "-reschedule_input_plan"});
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
      if (!file_exists(dir.path + "/" + kPlanFile)) {
        ADD_FAILURE() << what << ": no plan written\n" << r.out;
        continue;
      }
      expect_valid_plan(dir.path, kPlanFile);
      if (reschedule) {
        std::vector<std::string> got = plan_actions(read_file(dir.path + "/" + kPlanFile));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::string>{"(MK)", c.w})) << what << read_file(dir.path + "/" + kPlanFile);
      }
    }
  }
}

// R needs (f) at 0 at its start, which comes before X's end raises it: R
// enters the graph below X, though X starts first.
TEST(Reschedule, NumericConditionComesBeforeTheChangeThatBreaksIt) {
  TempDir dir;
  dir.write("domain.pddl", R"((define (domain rv)
  (:requirements :durative-actions :numeric-fluents)
  (:predicates (a) (b))
  (:functions (f))
  (:durative-action x :parameters () :duration (= ?duration 3)
    :condition (at start (>= (f) 0)) :effect (and (at end (increase (f) 1)) (at end (a))))
  (:durative-action r :parameters () :duration (= ?duration 1)
    :condition (at start (<= (f) 0)) :effect (at end (b)))))");
  dir.write("problem.pddl", "(define (problem r1) (:domain rv) (:init (= (f) 0)) (:goal (and (a) (b))))");
  const std::string input = dir.write("in.SOL", "0.0000: (X) [3.0000]\n1.0000: (R) [1.0000]\n");
  ASSERT_EQ(check_plan(dir.path, input).status, 0) << check_plan(dir.path, input).out;
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan", "-cputime", "5"},
                           dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(file_exists(dir.path + "/" + kPlanFile)) << r.out;
  expect_valid_plan(dir.path, kPlanFile);
}

}  // namespace
