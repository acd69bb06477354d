// The partial-order plan and the consistency checks on real action graphs
// built with the graph harness.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/plans_callbacks.h"
#include "grounding/numeric.h"
#include "plans/diagnostics.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "support/run_tav.h"

namespace {

void toggle_bit(uint32_t* set, size_t i) {
  if (test_bit(set, i)) clear_bit(set, i);
  else set_bit(set, i);
}

std::string example(const std::string& name) { return read_file(source_dir() + "/examples/" + name); }

// Writes the current plan twice with "-pop" and prints both files, named
// after the problem file that TAV_TEST_POP_PROBLEM names.
const bool pop_registered = register_graph_command("store_pop_twice", [](const GraphArgs&) {
  const std::string problem = getenv("TAV_TEST_POP_PROBLEM");
  snprintf(gcmd_line.fct_file_name, sizeof gcmd_line.fct_file_name, "%s", problem.c_str());
  RvR.store_this_plan = 1;
  RvR.noout = 0;
  RvR.out_given = 0;
  RvR.pop = 1;
  save_curr_plan(RvR.curr_plan_length, &subplan_actions);
  store_plan(1.0);
  store_plan(1.0);
  const std::string dir = problem.substr(0, problem.rfind('/'));
  printf("<1>%s</1><2>%s</2>", read_file(dir + "/plan_p.pddl_1.SOL").c_str(),
         read_file(dir + "/plan_p.pddl_2.SOL").c_str());
  printf("<print>");
  print_pop();
  printf("</print>\n");
});

// check_plan on the graph as it is, and after one fault put in (and taken
// out again, so that the harness's own checks hold afterwards).
const bool check_registered = register_graph_command("check", [](const GraphArgs& a) {
  const std::string what = a.size() > 1 ? a.words[1] : "";
  GraphLevel* lev = vectlevel[1];
  const int f = a.size() > 2 ? a.fact(2) : 0;
  if (what == "fact_bit") toggle_bit(lev->fact_vect, (size_t)f);
  if (what == "noop_bit") toggle_bit(lev->noop_act_vect, (size_t)f);
  if (what == "level_number") lev->level = 7;
  if (what == "length") check_plan(RvR.curr_plan_length + 1);
  else check_plan(RvR.curr_plan_length);
  if (what == "fact_bit") toggle_bit(lev->fact_vect, (size_t)f);
  if (what == "noop_bit") toggle_bit(lev->noop_act_vect, (size_t)f);
  printf("<end>\n");
});

// check_consistency on every level, then with the truth of the first
// comparison of level 0 flipped.
const bool numeric_registered = register_graph_command("check_numeric", [](const GraphArgs& a) {
  for (int l = 0; l <= RvR.curr_plan_length; l++) check_consistency(l);
  printf("<consistent>");
  if (a.size() < 2) return;
  for (int k = 0; k < gnum_comp_var; k++) {
    if (!is_comparison_op(gcomp_var[k].op)) continue;
    float& v = vectlevel[0]->numeric.values[k];
    v = v > 0.5f ? 0.0f : 1.0f;
    check_consistency(0);
  }
});

TEST(PartialOrderPlan, OrderedPairsInFilesAndListing) {
  ASSERT_TRUE(pop_registered);
  TempDir dir;
  setenv("TAV_TEST_POP_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  GraphRun r = run_graph_script(example("durative/domain.pddl"), example("durative/problem.pddl"),
                                "plan_insert (drive r1 base ridge) 0\n"
                                "plan_insert (sample r1 ridge) 1\n"
                                "plan_insert (drive r2 base crater) 2\n"
                                "plan_insert (sample r2 crater) 3\n"
                                "store_pop_twice\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Each drive adds at its end where its sample needs the rover over all;
  // numbered files in every mode, no header.
  const std::string file = r.out.substr(r.out.find("<1>") + 3, r.out.find("</1>") - r.out.find("<1>") - 3);
  EXPECT_EQ(file.rfind("(DRIVE R1 BASE RIDGE)-->(SAMPLE R1 RIDGE)[ES]\n", 0), 0u) << r.out;
  EXPECT_NE(file.find("(DRIVE R2 BASE CRATER)-->(SAMPLE R2 CRATER)[ES]\n"), std::string::npos) << r.out;
  EXPECT_EQ(file.find(";"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<2>" + file + "</2>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<print>\n\n" + file + "</print>"), std::string::npos) << r.out;
}

TEST(PartialOrderPlan, UnorderedActionsGiveAnEmptyListing) {
  TempDir dir;
  setenv("TAV_TEST_POP_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  // The two drives share nothing.
  GraphRun r = run_graph_script(example("durative/domain.pddl"), example("durative/problem.pddl"),
                                "plan_insert (drive r1 base ridge) 0\n"
                                "plan_insert (drive r2 base crater) 1\n"
                                "store_pop_twice\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("<1></1><2></2><print>\n\n</print>"), std::string::npos) << r.out;
}

TEST(PlanCheck, ReportsWhatDisagreesWithTheGraph) {
  ASSERT_TRUE(check_registered);
  const std::string plan = "plan_insert (pick box hall) 0\nplan_insert (move hall kitchen) 1\n";
  struct Case {
    const char* command;
    int status;
    const char* expected;  // what check_plan prints
  } cases[] = {
      {"check", 0, "\nCheck Plan... check:622, max 5<end>\n"},
      {"check length", 0, "\nCheck Plan max_time error... 6 5\nCheck Plan... check:622, max 5<end>\n"},
      {"check fact_bit (hand-free)", 0,
       "\nCheck Plan... check:622, max 5\nFact error (hand-free ) w_is_true 0 bit 1  level 1 position "},
      {"check noop_bit (at letter kitchen)", 0,
       "\nCheck Plan... check:622, max 5\nNoop error NOOP_AT(LETTER KITCHEN) w_is_used 0 bit 1  level 1<end>"},
      {"check level_number", 1, "\nCheck Plan... check:622, max 5\n MODIFIED 0, vectlevel 1, level 7\n ERROR level 1\n"},
  };
  for (const Case& c : cases) {
    GraphRun r = run_graph_script(example("strips/domain.pddl"), example("strips/problem.pddl"),
                                  plan + c.command + "\n");
    EXPECT_EQ(r.status, c.status) << c.command << r.out << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.command << "\n" << r.out;
  }
}

TEST(NumericCheck, AFlippedComparisonEndsTheRun) {
  ASSERT_TRUE(numeric_registered);
  GraphRun ok = run_graph_script(example("numeric/domain.pddl"), example("numeric/problem.pddl"),
                                 "plan_insert (drive north south) 0\ncheck_numeric\n");
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, "<consistent>");
  GraphRun bad = run_graph_script(example("numeric/domain.pddl"), example("numeric/problem.pddl"),
                                  "plan_insert (drive north south) 0\ncheck_numeric flip\n");
  EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
  EXPECT_NE(bad.out.find("<consistent>\n\n inconsistency in cvars array"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\ncorrect : "), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\nreported: "), std::string::npos) << bad.out;
}

}  // namespace
