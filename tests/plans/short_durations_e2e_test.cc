// Actions whose computed duration is shorter than a thousandth are part of
// the plan like any other: the plan files of every mode and the console
// listings hold them, with their durations rounded to four decimals as the
// other durations are, and the written plans are valid.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// The action lines of a plan file ("t:   (NAME ...) [d]") as name -> the
// written durations, one entry per line.
std::map<std::string, std::vector<std::string>> written_actions(const std::string& plan) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(plan);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    const size_t open = line.find('('), close = line.find(')'), bracket = line.find('[');
    if (open == std::string::npos || close == std::string::npos || bracket == std::string::npos) continue;
    lines[line.substr(open + 1, close - open - 1)].push_back(line.substr(bracket + 1, line.find(']') - bracket - 1));
  }
  return lines;
}

// The console listing of the last plan, from "Plan computed:" on.
std::string listing(const std::string& out) {
  const size_t at = out.rfind("Plan computed:");
  return at == std::string::npos ? "<no listing>" : out.substr(at);
}

TEST(ShortDurations, ComputedDurationsBelowAThousandthAreWrittenInEveryMode) {
  // Six actions for six goals: durations 0.00005 and 0.00045, written as
  // constants, as constant quotients, and as quotients of variables that
  // BUMP changes (A-VAR and B-VAR, evaluated during the search).
  const std::string fixture = source_dir() + "/../shared/fixtures/short-computed-durations/";
  if (!file_exists(fixture + "problem.pddl")) GTEST_SKIP() << "fixtures absent";
  struct Mode {
    std::vector<std::string> options;
    std::string plan;
    bool listed;  // the run ends with the listing of its plan
  };
  const std::vector<Mode> modes = {
      {{"-speed", "-cputime", "5"}, "plan_problem.pddl.SOL", true},
      {{"-n", "3", "-cputime", "1"}, "plan_problem.pddl_1.SOL", false},
      {{"-quality", "-cputime", "5"}, "plan_problem.pddl_1.SOL", true},
  };
  const std::map<std::string, std::string> expected = {{"A-CONST", "0.0001"}, {"A-DIV", "0.0001"},
                                                       {"A-VAR", "0.0001"},   {"B-CONST", "0.0005"},
                                                       {"B-DIV", "0.0005"},   {"B-VAR", "0.0005"}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.options[0]);
    TempDir dir;
    dir.copy_in(fixture + "domain.pddl", "domain.pddl");
    dir.copy_in(fixture + "problem.pddl", "problem.pddl");
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
    args.insert(args.end(), m.options.begin(), m.options.end());
    const TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(file_exists(dir.path + "/" + m.plan)) << r.out;
    const std::string plan = read_file(dir.path + "/" + m.plan);
    const auto written = written_actions(plan);
    for (const auto& [name, duration] : expected) {
      ASSERT_EQ(written.count(name), 1u) << name << " missing:\n" << plan;
      EXPECT_EQ(written.at(name), std::vector<std::string>{duration}) << name << "\n" << plan;
      if (m.listed) EXPECT_NE(listing(r.out).find("(" + name + ")"), std::string::npos) << name << "\n" << listing(r.out);
    }
    expect_valid_plan(dir.path, m.plan);
  }
}

TEST(ShortDurations, SplitPlansWriteAndListShortActions) {
  // TICK raises the load at its start and lowers it at its end, so it is
  // split into a start and an end part; QUICK is not split and lasts
  // x / 20000, where BUMP changes x.
  TempDir dir;
  dir.write("domain.pddl", R"(
(define (domain short-split)
  (:requirements :durative-actions :fluents)
  (:predicates (h) (g1) (g2) (g3))
  (:functions (x) (load))
  (:durative-action tick
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (h))
    :effect (and (at start (increase (load) 1)) (at end (decrease (load) 1)) (at end (g1))))
  (:durative-action quick
    :parameters ()
    :duration (= ?duration (/ (x) 20000))
    :condition (at start (h))
    :effect (at end (g2)))
  (:durative-action bump
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (h))
    :effect (and (at end (increase (x) 1)) (at end (g3)))))
)");
  dir.write("problem.pddl", R"(
(define (problem short-split-1) (:domain short-split)
  (:init (h) (= (x) 1) (= (load) 0))
  (:goal (and (g1) (g2) (g3))))
)");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "5"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(r.out.find("USE SPLITTED ACTIONS"), std::string::npos) << r.out;
  const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
  const auto written = written_actions(plan);
  EXPECT_EQ(written.count("TICK"), 1u) << plan;
  ASSERT_EQ(written.count("QUICK"), 1u) << plan;
  EXPECT_EQ(written.at("QUICK"), std::vector<std::string>{"0.0001"}) << plan;
  EXPECT_NE(listing(r.out).find("(QUICK) [D:0.0001;"), std::string::npos) << listing(r.out);
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
}

TEST(ShortDurations, AnActionThatCannotBeWrittenApartFromItselfIsNoPartOfAPlan) {
  // PING, the one way to the goal, lasts x / 1000000, written 0.0000: its
  // end deletes what its start reads, at the same instant. No plan exists;
  // neither search may report one.
  TempDir dir;
  dir.write("domain.pddl", R"(
(define (domain ping)
  (:requirements :durative-actions :fluents)
  (:predicates (h) (g) (ok))
  (:functions (x))
  (:durative-action ping
    :parameters ()
    :duration (= ?duration (/ (x) 1000000))
    :condition (and (at start (h)) (at start (ok)))
    :effect (and (at end (not (ok))) (at end (g))))
  (:durative-action bump
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (h))
    :effect (at end (increase (x) 1))))
)");
  dir.write("problem.pddl", "(define (problem ping-1) (:domain ping) (:init (h) (ok) (= (x) 1)) (:goal (g)))\n");
  for (const char* search : {"-restarts", "-onlybestfirst"}) {
    SCOPED_TRACE(search);
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "3",
                                     search};
    if (std::string(search) == "-restarts") args.push_back("10");
    const TavRun r = run_tav(args, dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << r.out << read_file(dir.path + "/plan_problem.pddl.SOL");
    EXPECT_NE(r.out.find("\n\nThe plan of the best-first search needs an action whose start and end interfere within "
                         "the time tolerance: it is not stored.\n"),
              std::string::npos)
        << r.out;
  }
}

}  // namespace
