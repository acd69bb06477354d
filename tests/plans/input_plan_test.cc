// The input-plan reader on plan files, after the real preprocessing of a
// small problem in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/records.h"
#include "plans/input_plan.h"
#include "plans/output.h"
#include "support/preprocessed.h"
#include "support/run_tav.h"

namespace {

std::string example(const std::string& which, const std::string& file) {
  return source_dir() + "/examples/" + which + "/" + file;
}

// Preprocesses `domain`/`problem` with `extra` options, then runs `body` and
// ends the child with status 0.
TavRun in_planner(const std::string& domain, const std::string& problem, const std::vector<std::string>& extra,
                  const std::function<void()>& body) {
  return run_preprocessing("", domain, problem, extra, [&] {
    printf("\n<reader>");
    body();
    printf("</reader>");
  });
}

// Reads `plan` (written to a file) into RvR.plan_actions and prints the list,
// the counts and the time span as "name start duration" lines.
TavRun read_plan(const std::string& plan, const std::vector<std::string>& extra = {}) {
  TempDir dir;
  const std::string path = dir.write("plan.txt", plan);
  return in_planner(example("strips", "domain.pddl"), example("strips", "problem.pddl"), extra, [&] {
    const int n = load_pddl2_plan(path.c_str(), &RvR.plan_actions);
    printf("\n<list>\n");
    char buf[NAME_BUF_SIZE];
    for (const PlanAction* p = RvR.plan_actions; p != nullptr; p = p->next)
      printf("%s %.4f %.4f %d\n", print_op_name_string(p->act_pos, buf), p->start_time, p->duration,
             RvR.input_plan_act_count[p->act_pos]);
    printf("</list>\nread %d stored %d mode %d inputs %d span %.4f %.4f limit %.4f\n", n, RvR.stored_plan_length,
           RvR.init_plan_mode, RvR.num_input_plan_actions, RvR.input_plan_min_start, RvR.input_plan_max_end,
           RvR.input_plan_time_limit);
  });
}

TEST(InputPlan, ReadsEveryFormOfActionLine) {
  // A metadata tail longer than 255 characters whose far end looks like a
  // plan line: the line is read whole, so no second action appears.
  const std::string long_tail = ";;(:metadata " + std::string(300, 'x') + " 9: (PICK BOX HALL) [1]";
  const std::string plan =
      "; Version x\n"
      "; Time 0.10\n"
      " ; Num Marked Actions: 1 ; Num NOT Marked Actions: 0\n"
      "\n"
      "0.0000:  (MOVE HALL KITCHEN) [1.0000] " + long_tail + "\n"
      "1:  (pick letter kitchen ) [2.5]\n"           // lower case, separate ")"
      "(MOVE KITCHEN HALL)\n"                        // no ":": start of the line before, no "[": 1.0
      "3: (move hall office)[]\n"                    // "[]": 0.0
      "4: (FLY HALL OFFICE) [1]\n"                   // unknown action: reported, skipped
      "5: (MOVE HALL) [1]\n"                         // too few constants
      "6: (MOVE HALL KITCHEN OFFICE) [1]\n"          // too many
      "7.5: (MOVE HALL KITCHEN) [1]\n";
  TavRun r = read_plan(plan);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_between(r.out, "<list>\n", "</list>"),
            "(MOVE HALL KITCHEN) 0.0000 1.0000 2\n"
            "(PICK LETTER KITCHEN) 1.0000 2.5000 1\n"
            "(MOVE KITCHEN HALL) 1.0000 1.0000 1\n"
            "(MOVE HALL OFFICE) 3.0000 0.0000 1\n"
            "(MOVE HALL KITCHEN) 7.5000 1.0000 2\n");
  EXPECT_NE(r.out.find("read 5 stored 5 mode 5 inputs 5 span 0.0000 8.5000 limit 0.0000"), std::string::npos) << r.out;
  // Three lines name no ground action.
  size_t found = 0, at = 0;
  while ((at = r.out.find("\n\naction not found in gef_conns\n\n", at)) != std::string::npos) found++, at++;
  EXPECT_EQ(found, 3u);
  EXPECT_NE(r.out.find("\n Load input plan:\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n\n 0.0000: (MOVE HALL KITCHEN) [D:1.0000; C:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n 7.5000: (MOVE HALL KITCHEN) [D:1.0000; C:"), std::string::npos) << r.out;
}

TEST(InputPlan, PercentageLimitScalesTheSpan) {
  const std::string plan = "2.0: (MOVE HALL KITCHEN) [1]\n9.0: (MOVE KITCHEN HALL) [1]\n";
  struct Case {
    const char* percentage;
    const char* limit;
  } cases[] = {{"0.5", "limit 4.0000"}, {"1", "limit 10.0000"}, {"3", "limit 10.0000"}};
  for (const Case& c : cases) {
    TavRun r = read_plan(plan, {"-input_plan_percentage_limit", c.percentage});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.limit), std::string::npos) << c.percentage << "\n" << r.out;
  }
}

TEST(InputPlan, BadLinesEndTheRun) {
  const std::string many = "0: (MOVE" + [] {
    std::string s;
    for (int i = 0; i < 17; i++) s += " HALL";
    return s;
  }() + ")\n";
  struct Case {
    std::string plan;
    int status;
    std::string message;
  } cases[] = {
      {"0: (MOVE HALL CELLAR) [1]\n", 1, "\n\nget_index_of_constant: constant name CELLAR not found in params\n\n"},
      {"0: (MOVE HALL KITCHEN\t) [1]\n", 1, "init_act_vect: ')' not found\n"},
      {"0: (MOVE HALL KITCHEN\n", 1, "init_act_vect: ')' not found\n"},
      {"0: ()\n", 1, "init_act_vect: opname not found\n"},
      {many, 1, "\ninit_act_vect: more than 16 constants on line 1: 0: (MOVE HALL"},
      {"1: (MOVE HALL KITCHEN)\nNAN: (MOVE HALL KITCHEN)\n", 1, "invalid start time on line 2: NAN: (MOVE"},
      {"INF: (MOVE HALL KITCHEN)\n", 1, "invalid start time on line 1"},
      {"1e999: (MOVE HALL KITCHEN)\n", 1, "invalid start time on line 1"},
      {"at: (MOVE HALL KITCHEN)\n", 1, "invalid start time on line 1"},
      {"0: (MOVE HALL KITCHEN) [inf]\n", 1, "invalid duration on line 1"},
      {"0: (MOVE HALL KITCHEN) [long]\n", 1, "invalid duration on line 1"},
  };
  for (const Case& c : cases) {
    TavRun r = read_plan(c.plan);
    EXPECT_EQ(r.status, c.status) << c.plan << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.plan << r.out;
    EXPECT_EQ(r.out.find("</reader>"), std::string::npos) << c.plan;
  }
}

TEST(InputPlan, MissingFileEndsWithStatusTwo) {
  TavRun r = in_planner(example("strips", "domain.pddl"), example("strips", "problem.pddl"), {}, [] {
    load_pddl2_plan("/nonexistent/plan.txt", &RvR.plan_actions);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("\nRVR: can't find plan file /nonexistent/plan.txt ! \n\n"), std::string::npos) << r.out;
}

// Operator A over two constants: the key of (A c) with c the constant of
// index 1 falls into the same bucket as the key of (A c c), so only the count
// of constants tells them apart. Names with bytes above 127 are looked up
// safely.
TEST(InputPlan, ActionLookupComparesTheConstantCount) {
  TempDir dir;
  const std::string domain = dir.write("d.pddl",
                                       "(define (domain pairs) (:requirements :strips)"
                                       " (:predicates (done ?x ?y) (ok))"
                                       " (:action a :parameters (?x ?y) :precondition (ok) :effect (done ?x ?y)))");
  const std::string problem = dir.write("p.pddl",
                                        "(define (problem p) (:domain pairs) (:objects o0 o1 o2 o3) (:init (ok))"
                                        " (:goal (and (done o0 o0) (done o1 o1) (done o2 o2) (done o3 o3))))");
  TavRun r = in_planner(domain, problem, {}, [] {
    char buf[NAME_BUF_SIZE];
    const int pair[2] = {1, 1};
    const int full = get_action_index("A", pair, 2);
    printf("full %s\n", full >= 0 ? print_op_name_string(full, buf) : "none");
    printf("short %d\n", get_action_index("A", pair, 1));
    printf("none %d\n", get_action_index("A", pair, 0));
    printf("high %d\n", get_action_index("\xe9\xff\x80", pair, 2));
    printf("unknown %d\n", get_action_index("B", pair, 2));
    int mismatches = 0;
    for (int i = 0; i < gnum_ef_conn; i++) {
      const Action* a = gop_conn[gef_conn[i].op].action;
      if (gef_conn[i].plop != nullptr && get_action_index(a->name, a->name_inst_table, a->num_name_vars) != i)
        mismatches++;
    }
    printf("mismatches %d\n", mismatches);
  });
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string body = text_between(r.out, "<reader>", "</reader>");
  EXPECT_NE(body.find("full (A "), std::string::npos) << body;
  EXPECT_NE(body.find("short -1\nnone -1\nhigh -1\nunknown -1\nmismatches 0\n"), std::string::npos) << body;
}

}  // namespace
