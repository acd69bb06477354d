// Two happenings of durative actions never share an instant when one adds
// or deletes an atom that the other's condition at that instant reads, also
// where time windows of timed literals pin both to one time. The problems
// are the instant-* probes of bench/probes: windows pin a start to a start,
// a start to an end, an end to a start and an end to an end; the atom is a
// fact of the model, one that grounding drops (never false, or never true
// under a negation), or one of a disjunct or an implication that grounding
// decides. Where the window leaves no room for the separation no plan is
// written, and no claim that none exists is made. Every mode and every way
// of answering the action mutex is run; the plan checker judges the plans.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// Each with a CPU limit: without a plan to find, the local search goes on
// restarting until it.
const std::vector<std::vector<std::string>> kModes = {
    {"-speed", "-cputime", "0.5"},
    {"-speed", "-nomutex", "-cputime", "0.5"},
    {"-speed", "-lowmemory", "-cputime", "0.5"},
    {"-speed", "-onlybestfirst", "-cputime", "0.5"},
    {"-n", "3", "-cputime", "0.3"},
    {"-quality", "-cputime", "0.5"},
};

// Runs every mode on the probe; every plan file written must be a valid
// plan. `solvable`: each mode writes one; otherwise none writes a plan or a
// "no solution" file, and nothing claims the problem unsolvable.
void run_probe(const std::string& probe, bool solvable) {
  const std::string from = source_dir() + "/bench/probes/" + probe + "/";
  for (const std::vector<std::string>& mode : kModes) {
    std::string name;
    for (const std::string& m : mode) name += m + " ";
    SCOPED_TRACE(probe + " " + name);
    TempDir dir;
    dir.copy_in(from + "domain.pddl", "domain.pddl");
    dir.copy_in(from + "problem.pddl", "problem.pddl");
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
    args.insert(args.end(), mode.begin(), mode.end());
    TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> plans = plan_files(dir.path);
    if (solvable) {
      EXPECT_FALSE(plans.empty()) << r.out;
      for (const std::string& plan : plans) expect_valid_plan(dir.path, plan);
    } else {
      EXPECT_TRUE(plans.empty()) << "written: " << (plans.empty() ? "" : read_file(dir.path + "/" + plans[0]));
      EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
    }
  }
}

struct Probe {
  const char* folder;
  bool solvable;
};

void PrintTo(const Probe& p, std::ostream* os) { *os << p.folder; }

class SameInstant : public testing::TestWithParam<Probe> {};

TEST_P(SameInstant, EveryModeWritesValidPlansOrNone) { run_probe(GetParam().folder, GetParam().solvable); }

// A start adds what the other start reads (the fact in the model, as
// another action deletes it, or never false); a start and an end, an end and
// a start, two ends; a start deletes an atom never true that the other start
// reads under a negation; a start adds an atom of a disjunct that a fact
// never false decides, an end one of an implication whose condition is never
// true; windows without room for the separation.
INSTANTIATE_TEST_SUITE_P(Probes, SameInstant,
                         testing::Values(Probe{"instant-start-add-start-read", true},
                                         Probe{"instant-start-add-start-read-static", true},
                                         Probe{"instant-start-add-end-read", true},
                                         Probe{"instant-end-add-start-read", true},
                                         Probe{"instant-end-add-start-read-static", true},
                                         Probe{"instant-end-add-end-read-static", true},
                                         Probe{"instant-start-delete-never-true", true},
                                         Probe{"instant-start-add-disjunct-read", true},
                                         Probe{"instant-end-add-implied-read", true},
                                         Probe{"instant-no-schedule", false},
                                         Probe{"instant-no-schedule-disjunct", false}),
                         [](const testing::TestParamInfo<Probe>& info) {
                           std::string name;
                           for (const char* c = info.param.folder; *c != '\0'; c++)
                             name += *c == '-' ? '_' : *c;
                           return name;
                         });

}  // namespace
