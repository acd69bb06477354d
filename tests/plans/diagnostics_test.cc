// The partial-order plan and the consistency checks on real action graphs
// built with the graph harness.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/ordering.h"
#include "graph/plans_callbacks.h"
#include "graph/plan_world.h"
#include "grounding/numeric.h"
#include "model/derivedpred.h"
#include "plans/diagnostics.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "support/run_tav.h"

namespace {

void toggle_bit(uint32_t* set, size_t i) {
  if (test_bit(set, i)) clear_bit(set, i);
  else set_bit(set, i);
}

// Sets the run to write its plan files with "-pop", named after the
// problem file that TAV_TEST_POP_PROBLEM names; returns that file's folder.
std::string write_pop_files() {
  const std::string problem = getenv("TAV_TEST_POP_PROBLEM");
  snprintf(gcmd_line.fct_file_name, sizeof gcmd_line.fct_file_name, "%s", problem.c_str());
  RvR.pop = 1;
  RvR.noout = 0;
  RvR.out_given = 0;
  return problem.substr(0, problem.rfind('/'));
}

// A CPU limit of 1 second, and a run that started 1000 CPU seconds ago.
void pass_the_cpu_limit() {
  gcmd_line.max_cpu_time = 1.0f;
  glob_start_time.tms_utime -= 1000 * 100;
}

// Writes the current plan twice with "-pop" and prints both files.
const bool pop_registered = register_graph_command("store_pop_twice", [](const GraphArgs&) {
  const std::string dir = write_pop_files();
  RvR.store_this_plan = 1;
  save_curr_plan(RvR.curr_plan_length, &subplan_actions);
  store_plan(1.0);
  store_plan(1.0);
  printf("<1>%s</1><2>%s</2>", read_file(dir + "/plan_p.pddl_1.SOL").c_str(),
         read_file(dir + "/plan_p.pddl_2.SOL").c_str());
  printf("<print>");
  print_pop();
  printf("</print>\n");
});

// "-quality -pop": keeps the graph's plan as the mode's best plan, and later
// writes what is kept (twice, as at the deadline after an earlier write),
// printing the files 1 and 2. "quality_keep past_limit" keeps it when the
// run's CPU limit has passed.
const bool quality_pop_registered =
    register_graph_command("quality_keep",
                           [](const GraphArgs& a) {
                             if (a.size() > 1 && a.words[1] == "past_limit") pass_the_cpu_limit();
                             write_pop_files();
                             RvR.modality = 2;
                             RvR.num_solutions = 1;
                             save_curr_temporal_plan(RvR.curr_plan_length, &RvR.temporal_plan_actions);
                             mark_quality_plan_held(true);
                           }) &&
    register_graph_command("quality_write", [](const GraphArgs&) {
      RvR.store_this_plan = 1;
      store_held_quality_plan(1.0);
      store_plan(1.0);
      const std::string problem = gcmd_line.fct_file_name;
      const std::string dir = problem.substr(0, problem.rfind('/'));
      printf("<1>%s</1>", read_file(dir + "/plan_p.pddl_1.SOL").c_str());
      printf("<2>%s</2>\n", file_exists(dir + "/plan_p.pddl_2.SOL") ? "written" : "");
    });

// The same past the run's CPU limit: the order is given up, the plan is
// written as without "-pop" and the listing says it cannot give the order.
const bool pop_past_limit_registered = register_graph_command("store_pop_past_limit", [](const GraphArgs&) {
  const std::string dir = write_pop_files();
  RvR.store_this_plan = 1;
  pass_the_cpu_limit();
  save_curr_plan(RvR.curr_plan_length, &subplan_actions);
  store_plan(1.0);
  printf("<order>%s</order><plan>%s</plan>", file_exists(dir + "/plan_p.pddl_1.SOL") ? "written" : "",
         read_file(dir + "/plan_p.pddl.SOL").c_str());
  printf("<print>%s</print>\n", print_pop() ? "listed" : "");
});

// Sets the ordering kind the search keeps between the actions of two levels
// and prints the partial order of the plan.
const bool order_registered = register_graph_command("order_and_print", [](const GraphArgs& a) {
  const ActionNode& x = vectlevel[a.level(1)]->action;
  const ActionNode& y = vectlevel[a.level(2)]->action;
  if (x.ord_pos == y.ord_pos) printf("= one slot\n");
  set_ordering_kind(x.ord_pos, y.ord_pos, (uint8_t)a.integer(3));
  printf("= %s", partial_order_text().value().c_str());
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
  // Counts that disagree with what the graph implies, bits kept in step.
  if (what == "support") lev->fact[f].w_is_true++;
  if (what == "need") lev->fact[f].w_is_goal++;
  if (what == "derived_bit") toggle_bit(vectlevel[RvR.curr_plan_length]->fact_vect, (size_t)f);
  // A no-op that an end delete of the level's action stops, out of use
  // while its fact holds (bit kept in step).
  if (what == "stopped_noop_unused") {
    lev->noop[f].w_is_used = 0;
    clear_bit(lev->noop_act_vect, (size_t)f);
  }
  if (what == "length") check_plan(RvR.curr_plan_length + 1);
  else check_plan(RvR.curr_plan_length);
  if (what == "fact_bit") toggle_bit(lev->fact_vect, (size_t)f);
  if (what == "noop_bit") toggle_bit(lev->noop_act_vect, (size_t)f);
  printf("<end>\n");
});

// With "plan_check on", check_plan runs after every script line and every
// random move, and must leave the graph exactly as it found it.
bool plan_check_on = false;
const bool plan_check_registered =
    register_graph_command("plan_check", [](const GraphArgs& a) { plan_check_on = a.size() > 1 && a.words[1] == "on"; }) &&
    register_graph_check("check_plan", [] {
      std::vector<std::string> bad;
      if (!plan_check_on) return bad;
      const std::string before = plan_world::snapshot();
      const uint32_t* facts_before = facts;
      const int32_t* counters_before = gnum_dp_precs;
      check_plan(RvR.curr_plan_length);
      if (plan_world::snapshot() != before) bad.push_back("check_plan changed the graph");
      if (facts != facts_before || gnum_dp_precs != counters_before) bad.push_back("check_plan changed the working vectors");
      return bad;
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

const bool traces_registered = register_graph_command("traces", [](const GraphArgs& a) {
  const int heuristic = RvR.heuristic;
  RvR.heuristic = a.size() > 1 ? a.integer(1) : heuristic;
  printf("<temporal>");
  print_temporal_plan(RvR.curr_plan_length);
  printf("</temporal><level>");
  my_print_plan_level(0);
  printf("</level><unsup>");
  print_unsup_fact_vect();
  print_unsup_timed_fact();
  print_unsup_num_facts();
  printf("</unsup><numeric>");
  print_num_levels_and_actions();
  printf("</numeric><costs>");
  print_cost_of_unsupported_facts();
  printf("</costs>\n");
  RvR.heuristic = heuristic;
});

// The traces of a partial plan with one unsupported precondition.
TEST(GraphTraces, ListTheLevelsAndTheFlaws) {
  ASSERT_TRUE(traces_registered);
  const std::string plan = "plan_insert (pick box hall) 0\nplan_insert (move hall kitchen) 1\n";
  GraphRun r = run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"), plan + "traces 3\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string temporal = text_between(r.out, "<temporal>", "</temporal>");
  EXPECT_EQ(temporal.rfind("\n\n -+- TEMPORAL PLAN -+-\n\n  0: Facts\n", 0), 0u) << temporal;
  EXPECT_NE(temporal.find("\n     Action\t(PICK BOX HALL), used 1, end_time "), std::string::npos) << temporal;
  EXPECT_NE(temporal.find("--- GOAL LEVEL ---\n"), std::string::npos) << temporal;
  const std::string level = text_between(r.out, "<level>", "</level>");
  EXPECT_EQ(level.rfind("\n LEVEL 0 Fact:\n\t (hand-free ) [", 0), 0u) << level;
  EXPECT_NE(level.find("\n LEVEL 0 Action: (PICK BOX HALL) ["), std::string::npos) << level;
  const std::string unsup = text_between(r.out, "<unsup>", "</unsup>");
  // The move is inserted above the pick, which left the robot's place
  // unsupported at level 1.
  EXPECT_NE(unsup.find("\n\n<<< UNSUP FACT: 1\nFalse pos 0  Level 1  Unsup fact (robot-at hall) "), std::string::npos)
      << unsup;
  EXPECT_NE(unsup.find("\n<<< TREATED FACT: 0\n\nDomain without timed facts.\n\n\n<<< UNSUP NUM FACT: 0"),
            std::string::npos)
      << unsup;
  EXPECT_EQ(text_between(r.out, "<costs>", "</costs>"), "");  // heuristic 3: nothing
  GraphRun costs = run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"), plan + "traces 4\n");
  ASSERT_EQ(costs.status, 0) << costs.out << costs.err;
  EXPECT_NE(text_between(costs.out, "<costs>", "</costs>").find("\n COST OF UNSUPPORTED FACTS num 1 \n \tFact pos "),
            std::string::npos)
      << costs.out;
}

TEST(GraphTraces, NumericLevelsAreListedAndChecked) {
  GraphRun r = run_graph_script(example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"),
                                "plan_insert (drive north south) 0\ntraces\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string numeric = text_between(r.out, "<numeric>", "</numeric>");
  EXPECT_EQ(numeric.rfind("\n\n -x- NUMERIC -x- 0\n-------------------------------------------------------"
                          "---\n Num value in level 0:\n",
                          0),
            0u)
      << numeric;
  EXPECT_NE(numeric.find("\n\n  Action "), std::string::npos) << numeric;
  EXPECT_NE(numeric.find("15.00->"), std::string::npos) << numeric;
}

TEST(PartialOrderPlan, OrderedPairsInFilesAndListing) {
  ASSERT_TRUE(pop_registered);
  TempDir dir;
  setenv("TAV_TEST_POP_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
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

TEST(PartialOrderPlan, GivenUpPastTheCpuLimitWithThePlanWritten) {
  ASSERT_TRUE(pop_past_limit_registered);
  TempDir dir;
  setenv("TAV_TEST_POP_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                "plan_insert (drive r1 base ridge) 0\n"
                                "plan_insert (sample r1 ridge) 1\n"
                                "store_pop_past_limit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\nThe CPU limit was reached while the partial order of the plan was computed: " + dir.path +
                       "/plan_p.pddl.SOL holds the plan, not its partial order.\n"),
            std::string::npos)
      << r.out;
  const std::string plan = text_between(r.out, "<plan>", "</plan>");
  EXPECT_NE(plan.find("(DRIVE R1 BASE RIDGE) [5.0000]"), std::string::npos) << r.out;
  EXPECT_NE(plan.find("(SAMPLE R1 RIDGE) [2.0000]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<order></order>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<print></print>"), std::string::npos) << r.out;
}

// The graph moves on after the plan is kept: the file is the kept plan's
// order, written once.
TEST(PartialOrderPlan, QualityModeWritesTheKeptPlan) {
  ASSERT_TRUE(quality_pop_registered);
  TempDir dir;
  setenv("TAV_TEST_POP_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                "plan_insert (drive r1 base ridge) 0\n"
                                "plan_insert (sample r1 ridge) 1\n"
                                "quality_keep\n"
                                "plan_remove 1\n"
                                "plan_insert (drive r2 base crater) 2\n"
                                "plan_insert (sample r2 crater) 3\n"
                                "quality_write\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("<1>(DRIVE R1 BASE RIDGE)-->(SAMPLE R1 RIDGE)[ES]\n</1><2></2>"), std::string::npos)
      << r.out;
  // Kept past the CPU limit: the kept plan itself is written.
  r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                       "plan_insert (drive r1 base ridge) 0\n"
                       "plan_insert (sample r1 ridge) 1\n"
                       "quality_keep past_limit\n"
                       "plan_remove 1\n"
                       "quality_write\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string file = text_between(r.out, "<1>", "</1>");
  EXPECT_NE(file.find("(DRIVE R1 BASE RIDGE) [5.0000]"), std::string::npos) << r.out;
  EXPECT_NE(file.find("(SAMPLE R1 RIDGE) [2.0000]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("holds the plan, not its partial order."), std::string::npos) << r.out;
}

// Both starts and both ends ordered (kind 2) is written as the one of the
// two that gives the other: the end order after a longer action, the start
// order after a shorter one (a drive lasts 5, a sample 2).
TEST(PartialOrderPlan, StartsAndEndsOrderedAsTheStrongerOfTheTwo) {
  ASSERT_TRUE(order_registered);
  struct Case {
    const char* plan;
    const char* kind;
    const char* expected;
  } cases[] = {
      {"plan_insert (drive r1 base ridge) 0\nplan_insert (sample r2 base) 1\n", "2",
       "= (DRIVE R1 BASE RIDGE)-->(SAMPLE R2 BASE)[EE]\n"},
      {"plan_insert (sample r2 base) 0\nplan_insert (drive r1 base ridge) 1\n", "2",
       "= (SAMPLE R2 BASE)-->(DRIVE R1 BASE RIDGE)[SS]\n"},
      {"plan_insert (sample r2 base) 0\nplan_insert (drive r1 base ridge) 1\n", "5",
       "= (SAMPLE R2 BASE)-->(DRIVE R1 BASE RIDGE)[SE]\n"},
  };
  for (const Case& c : cases) {
    GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                  "checks off\n" + std::string(c.plan) + "order_and_print 0 1 " + c.kind + "\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.plan << r.out;
  }
}

TEST(PartialOrderPlan, UnorderedActionsGiveAnEmptyListing) {
  TempDir dir;
  setenv("TAV_TEST_POP_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  // The two drives share nothing.
  GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                "plan_insert (drive r1 base ridge) 0\n"
                                "plan_insert (drive r2 base crater) 1\n"
                                "store_pop_twice\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("<1></1><2></2><print>\n\n</print>"), std::string::npos) << r.out;
}

TEST(PlanCheck, ReportsWhatDisagreesWithTheGraph) {
  ASSERT_TRUE(check_registered);
  // "init" enters the initial facts as the search does, through their
  // no-ops.
  const std::string plan = "init\nplan_insert (pick box hall) 0\nplan_insert (move hall kitchen) 1\n";
  struct Case {
    const char* command;
    int status;
    const char* expected;  // what check_plan prints
  } cases[] = {
      {"check", 0, "\nCheck Plan... check:622, max 5<end>\n"},
      {"check length", 0, "\nCheck Plan max_time error... 6 5\nCheck Plan... check:622, max 5<end>\n"},
      {"check fact_bit (hand-free)", 1,
       "\nCheck Plan... check:622, max 5\nFact error (hand-free ) w_is_true 0 bit 1  level 1 position "},
      {"check noop_bit (at letter kitchen)", 1,
       "\nCheck Plan... check:622, max 5\nNoop error NOOP_AT(LETTER KITCHEN) w_is_used 1 bit 0  level 1\nCheck Plan: 1 "
       "errors in the action graph\n"},
      {"check support (holding box)", 1,
       "\nCheck Plan... check:622, max 5\nFact error (holding box) w_is_true 2 count 1 level 1 \nCheck Plan: 1 errors in "
       "the action graph\n"},
      {"check need (robot-at hall)", 1,
       "\nCheck Plan... check:622, max 5\nFact error (robot-at hall) w_is_goal 2 count 1 level 1 \nAction at level 1:   "
       "name (MOVE HALL KITCHEN) w_is_goal 1 pos "},
      {"check level_number", 1, "\nCheck Plan... check:622, max 5\n MODIFIED 0, vectlevel 1, level 7\n ERROR level 1\n"},
      // MOVE HALL KITCHEN at level 1 deletes (robot-at hall) at its end.
      {"check stopped_noop_unused (robot-at hall)", 1,
       "\nCheck Plan... check:622, max 5\nNoop error: NADD_DEL noop used fact true -  noop NOOP_ROBOT-AT(HALL) "
       "w_is_used 0 w_is_overall 5 level 1\nCheck Plan: 1 errors in the action graph\n"},
  };
  for (const Case& c : cases) {
    GraphRun r = run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"),
                                  plan + c.command + "\n");
    EXPECT_EQ(r.status, c.status) << c.command << r.out << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.command << "\n" << r.out;
  }
}

// Seeded random moves on corpus problems of three kinds: the plan check
// finds nothing after any of them and changes nothing.
TEST(PlanCheck, HoldsAfterEveryRandomMove) {
  ASSERT_TRUE(plan_check_registered);
  const std::string root = benchmarks_dir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  const char* pairs[][2] = {
      {"logistics-strips-typed/domain.pddl", "logistics-strips-typed/instance-1.pddl"},
      {"psr-middle-derived-predicates-strips/domain-1.pddl", "psr-middle-derived-predicates-strips/instance-1.pddl"},
      {"zenotravel-numeric-automatic/domain.pddl", "zenotravel-numeric-automatic/instance-1.pddl"},
      {"satellite-time-time-windows-strips/domain.pddl", "satellite-time-time-windows-strips/instance-1.pddl"},
  };
  for (const auto& p : pairs) {
    GraphRun r = run_graph_script(read_file(root + "/" + p[0]), read_file(root + "/" + p[1]),
                                  "init\nplan_check on\nrandom 7 100\nnextstep 1\nrandom 8 40\n");
    EXPECT_EQ(r.status, 0) << p[1] << "\n" << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
    EXPECT_EQ(r.out.find("rror"), std::string::npos) << p[1];
  }
}

// A derived fact whose state at the goal level disagrees with its rule.
TEST(PlanCheck, ReportsADerivedFactItsRulesDisagreeWith) {
  const char* domain = R"(
(define (domain derived) (:requirements :derived-predicates)
  (:predicates (a) (b) (d))
  (:derived (d) (and (a) (b)))
  (:action make-b :precondition (a) :effect (b)))
)";
  const char* problem = "(define (problem derived-1) (:domain derived) (:init (a)) (:goal (d)))";
  GraphRun ok = run_graph_script(domain, problem, "init\ninsert (make-b) 0\ncheck\n");
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out.find("rror"), std::string::npos) << ok.out;
  GraphRun bad = run_graph_script(domain, problem, "init\ninsert (make-b) 0\ncheck derived_bit (d)\n");
  EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
  EXPECT_NE(bad.out.find(":: derived fact error : fact (d )("), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find(") is FALSE should be TRUE.\nPRECONDIZIONI : [0] (b ) ("), std::string::npos) << bad.out;
}

TEST(NumericCheck, AFlippedComparisonEndsTheRun) {
  ASSERT_TRUE(numeric_registered);
  GraphRun ok = run_graph_script(example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"),
                                 "plan_insert (drive north south) 0\ncheck_numeric\n");
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, "<consistent>");
  GraphRun bad = run_graph_script(example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"),
                                  "plan_insert (drive north south) 0\ncheck_numeric flip\n");
  EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
  EXPECT_NE(bad.out.find("<consistent>\n\n inconsistency in cvars array"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\ncorrect : "), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\nreported: "), std::string::npos) << bad.out;
}

}  // namespace
