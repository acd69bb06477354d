// "-pop" through the planner: the plan is written as its ordered pairs.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

TEST(PartialOrderPlanFile, WrittenByThePlanner) {
  TempDir dir;
  const std::string src = source_dir() + "/examples/durative/";
  const std::string d = dir.copy_in(src + "domain.pddl", "d.pddl");
  const std::string p = dir.copy_in(src + "problem.pddl", "p.pddl");
  // One seed for both runs: the local search draws its moves from it.
  TavRun r = run_tav({"-o", d, "-f", p, "-speed", "-pop", "-seed", "3"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Numbered also in "-speed" mode; no header; each sample after its drive.
  const std::string file = read_file(dir.path + "/plan_p.pddl_1.SOL");
  EXPECT_EQ(file.find(';'), std::string::npos) << file;
  size_t lines = 0;
  for (char c : file) lines += c == '\n';
  EXPECT_EQ(lines, 2u) << file;
  for (const char* pair : {"(DRIVE R1 BASE ", "(DRIVE R2 BASE "}) {
    const size_t at = file.find(pair);
    ASSERT_NE(at, std::string::npos) << file;
    const std::string line = file.substr(at, file.find('\n', at) - at);
    EXPECT_NE(line.find(")-->(SAMPLE R"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 4), "[ES]") << line;
  }
  // The final listing is the same ordered pairs, not the timed plan.
  EXPECT_EQ(r.out.find("Plan computed:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n" + file), std::string::npos) << r.out;
  // With "-out" the file is copied under the numbered name.
  TavRun out = run_tav({"-o", d, "-f", p, "-speed", "-pop", "-seed", "3", "-out", dir.path + "/sol"}, dir.path);
  ASSERT_EQ(out.status, 0) << out.out << out.err;
  EXPECT_EQ(read_file(dir.path + "/sol_1.SOL"), file);
}

}  // namespace
