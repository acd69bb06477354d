// Timed literals at times between the points a plan file can write: four
// decimals in a file with times, whole numbers in a file of instant actions.
// Every start and end written lies inside the windows of its conditions at
// the literals' exact times: a window opens at the first written time at or
// after its opening and closes at the last at or before its closing. The
// problems are fault fixtures and the times-til-fine-* and times-til-steps-*
// probes of bench/probes: conditions at start, over all and at end on facts
// that literals add and delete between grid points, derived facts resting on
// them, split actions, and a window that holds no grid point. Every mode is
// run at two seeds, the plans are fed back for rescheduling, and the plan
// checker judges every file against the literals' exact times.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

enum class Expect {
  PLAN,        // every run writes a valid plan
  ANY_VALID,   // the plans written are valid (the search may find none)
  NO_PLAN,     // no grid point fits: no plan file and no claim
};

struct Problem {
  const char* folder;  // "fixtures/NAME" or "probes/NAME"
  Expect expect;
  // Where given (close > 0): the window of the plan's sole condition on a
  // timed fact, read `read_after` after the written start; the read time
  // must lie strictly between the literals.
  double open = 0, close = 0, read_after = 0;
  // NO_PLAN: what the message on the goals the model does not reach names.
  const char* gap = nullptr;
};

void PrintTo(const Problem& p, std::ostream* os) { *os << p.folder; }

// Copies the problem into `dir`; false when a fixture is absent.
bool copy_problem(const TempDir& dir, const std::string& folder) {
  const std::string probes = "probes/";
  if (folder.compare(0, probes.size(), probes) != 0) return copy_fixture(dir, folder.substr(folder.find('/') + 1));
  const std::string from = source_dir() + "/bench/" + folder + "/";
  dir.copy_in(from + "domain.pddl", "domain.pddl");
  dir.copy_in(from + "problem.pddl", "problem.pddl");
  return true;
}

const std::vector<std::vector<std::string>> kModes = {
    {"-speed"}, {"-n", "3"}, {"-quality"}, {"-speed", "-onlybestfirst"}, {"-speed", "-restarts", "0"},
};

// What the message names where the windows leave no written time.
constexpr const char* kGap = "windows of timed literals holding no time a plan file can write";

class WrittenGrid : public testing::TestWithParam<Problem> {};

TEST_P(WrittenGrid, EveryModeWritesTimesInsideTheWindows) {
  const Problem& p = GetParam();
  for (const std::vector<std::string>& mode : kModes) {
    for (const char* seed : {"1", "2"}) {
      std::string name;
      for (const std::string& m : mode) name += m + " ";
      SCOPED_TRACE(name + "seed " + seed);
      TempDir dir;
      if (!copy_problem(dir, p.folder)) GTEST_SKIP() << "fixtures absent";
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", seed, "-cputime", "0.5"};
      args.insert(args.end(), mode.begin(), mode.end());
      const TavRun r = run_tav(args, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const std::vector<std::string> plans = plan_files(dir.path);
      for (const std::string& plan : plans) {
        expect_valid_plan(dir.path, plan);
        if (p.close <= 0) continue;
        const std::vector<std::string> lines = plan_body_lines(read_file(dir.path + "/" + plan));
        ASSERT_EQ(lines.size(), 1u);
        const double read = std::strtod(lines[0].c_str(), nullptr) + p.read_after;
        EXPECT_TRUE(p.open < read && read < p.close) << lines[0];
      }
      if (p.expect == Expect::PLAN) EXPECT_FALSE(plans.empty()) << r.out;
      if (p.expect == Expect::NO_PLAN)
        EXPECT_TRUE(plans.empty()) << "written: " << (plans.empty() ? "" : read_file(dir.path + "/" + plans[0]));
      if (p.gap != nullptr) EXPECT_NE(r.out.find(p.gap), std::string::npos) << r.out;
      if (p.expect != Expect::PLAN) {
        EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("can not be reached"), std::string::npos) << r.out;
      }
    }
  }
}

// The planner's own plan, fed back and rescheduled, keeps inside the
// windows: the literals' times are judged the same way on the way in.
TEST_P(WrittenGrid, ARescheduledPlanOfItsOwnStaysValid) {
  const Problem& p = GetParam();
  if (p.expect != Expect::PLAN) GTEST_SKIP() << "no plan to feed back";
  TempDir dir;
  if (!copy_problem(dir, p.folder)) GTEST_SKIP() << "fixtures absent";
  const TavRun first = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1"}, dir.path);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::vector<std::string> plans = plan_files(dir.path);
  ASSERT_EQ(plans.size(), 1u) << first.out;
  dir.write("own.txt", read_file(dir.path + "/" + plans[0]));
  std::remove((dir.path + "/" + plans[0]).c_str());
  const TavRun again = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-input_plan",
                                "own.txt", "-reschedule_input_plan"},
                               dir.path);
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  ASSERT_EQ(plan_files(dir.path).size(), 1u) << again.out;
  expect_valid_plan(dir.path, plan_files(dir.path)[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, WrittenGrid,
    testing::Values(
        // (open) added at 1.00004, WORK over all; (lit) derived from (sun),
        // added at 2.00003, SHOOT over all.
        Problem{"fixtures/til-time-below-file-resolution", Expect::PLAN},
        Problem{"fixtures/til-derived-time-below-file-resolution", Expect::PLAN},
        // Openings between grid points at start, at end, over all (the
        // window of (open) holds the single grid point 1.0001).
        Problem{"probes/times-til-fine-start", Expect::PLAN}, Problem{"probes/times-til-fine-end", Expect::PLAN},
        Problem{"probes/times-til-fine-overall-fit", Expect::PLAN},
        // Closings between grid points: at start and at end, where the grid
        // leaves one start; over all, where the first window holds no grid
        // start after the opening of (ready) and the second is taken.
        Problem{"probes/times-til-fine-start-close", Expect::PLAN},
        Problem{"probes/times-til-fine-end-close", Expect::PLAN},
        Problem{"probes/times-til-fine-overall-close", Expect::PLAN},
        // Derived facts: at start and at end, under a negation, closing.
        Problem{"probes/times-til-fine-derived-start-end", Expect::PLAN},
        Problem{"probes/times-til-fine-derived-negated", Expect::PLAN},
        Problem{"probes/times-til-fine-derived-close", Expect::PLAN},
        // A file of instant actions writes whole numbers: a literal at 2.4,
        // one at 2 (the action reads it one step later), a window from a
        // literal at 1.00004 to one at 2.9.
        Problem{"probes/times-til-steps-fractional-open", Expect::PLAN},
        Problem{"probes/times-til-steps-open-at-literal", Expect::PLAN},
        Problem{"probes/times-til-steps-fine-close", Expect::PLAN},
        // The split-action writer's slots would write BOOST past the
        // closing of (open) at 10.00016.
        Problem{"probes/times-til-fine-split-close", Expect::ANY_VALID},
        // (open) from 1.00004 to 1.00019, WORK 0.0001 long over all: only
        // starts between grid points fit.
        Problem{"probes/times-til-fine-no-grid-point", Expect::NO_PLAN, 0, 0, 0, kGap},
        // Windows a little wider than two separations, with literals
        // between grid points: (lit) from 1.123456 to 1.124, read at start;
        // (berth) from 7.123456 to 7.12399, read at the end of DOCK, 2.5
        // long. The written times keep the separation from both literals up
        // to the file's rounding.
        Problem{"fixtures/til-narrow-window-fine-times", Expect::PLAN, 1.123456, 1.124, 0},
        Problem{"fixtures/til-narrow-window-fine-times-at-end", Expect::PLAN, 7.123456, 7.12399, 2.5},
        // (lit) from 1.12341 to 1.12349: no written time clear of both.
        Problem{"probes/times-til-fine-too-narrow", Expect::NO_PLAN, 0, 0, 0, kGap}));

}  // namespace
