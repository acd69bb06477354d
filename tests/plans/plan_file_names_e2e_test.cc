// The console's "Plan file:" line names the file that was written, in every
// mode, with and without "-out", for the STRIPS, temporal, quality-mode and
// partial-order writers.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

std::vector<std::string> announced_files(const std::string& out) {
  std::vector<std::string> names;
  const std::regex line("\n     Plan file:       ([^ \n]+)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

TEST(PlanFileNames, TheConsoleNamesTheWrittenFile) {
  struct Case {
    const char* example;
    std::vector<std::string> options;
    const char* written;  // the file the run writes, as named
  } cases[] = {
      {"strips", {"-speed"}, "./plan_problem.pddl_1.SOL"},
      {"strips", {"-n", "1", "-out", "sol"}, "sol_1.SOL"},
      {"durative", {"-speed"}, "./plan_problem.pddl.SOL"},
      {"durative", {"-speed", "-out", "sol"}, "sol.SOL"},
      {"durative", {"-n", "1"}, "./plan_problem.pddl_1.SOL"},
      {"durative", {"-quality", "-cputime", "1", "-out", "sol"}, "sol.SOL"},
      {"durative", {"-speed", "-pop"}, "./plan_problem.pddl_1.SOL"},
      {"durative", {"-speed", "-onlybestfirst"}, "./plan_problem.pddl.SOL"},
  };
  for (const Case& c : cases) {
    std::string trace = c.example;
    for (const std::string& o : c.options) trace += " " + o;
    SCOPED_TRACE(trace);
    TempDir dir;
    dir.copy_in(source_dir() + "/examples/" + c.example + "/domain.pddl", "domain.pddl");
    dir.copy_in(source_dir() + "/examples/" + c.example + "/problem.pddl", "problem.pddl");
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> names = announced_files(r.out);
    ASSERT_FALSE(names.empty()) << r.out;
    for (const std::string& name : names) EXPECT_TRUE(file_exists(dir.path + "/" + name)) << name;
    // The name is the one the writer opened: in the problem's folder, or
    // the "-out" name with the writer's suffix.
    EXPECT_EQ(names.back(), c.written) << r.out;
  }
}

}  // namespace
