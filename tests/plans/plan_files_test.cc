// Plan files: STRIPS, quality-mode and split temporal bodies, the header's
// user text, atomic writing, the "-out" copy, the validator run and the
// failures that end the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "grounding/numeric.h"
#include "plans/listings.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "support/expect_fatal.h"
#include "support/run_tav.h"

namespace {

class PlanFiles : public testing::Test {
 protected:
  TempDir dir;
  std::string problem;

  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.time_tolerance = 0.001;
    RvR.optimize = 1;
    RvR.modality = 1;
    RvR.store_this_plan = 1;
    RvR.plan_actions = RvR.temp_plan_actions = RvR.temporal_plan_actions = nullptr;
    problem = dir.write("p01.pddl", "");
    set(gcmd_line.fct_file_name, problem);
    set(gcomm_line, "tav -o d.pddl -f p01.pddl -speed ");
    seed = 5;
    for (GraphLevel*& l : vectlevel) l = nullptr;
    gnum_comp_var = 0;
    gcomp_var = nullptr;
    // Operators PICK BALL ROOM (0) and DROP BALL ROOM (1); group 2 is the
    // start part and group 3 the end part of operator 1, split.
    make_room(&gconstants, 2, MAX_CONSTANTS, "plan_files_test", __LINE__);
    gconstants[0] = const_cast<char*>("BALL");
    gconstants[1] = const_cast<char*>("ROOM");
    gnum_op_conn = 2;
    gop_conn = static_cast<OpConn*>(calloc(2, sizeof(OpConn)));
    const char* names[] = {"PICK", "DROP"};
    for (int i = 0; i < 2; i++) {
      Action* a = static_cast<Action*>(calloc(1, sizeof(Action)));
      a->pseudo_action = reinterpret_cast<PseudoAction*>(a);  // any template source
      a->name = const_cast<char*>(names[i]);
      a->num_name_vars = 2;
      a->name_inst_table[0] = 0;
      a->name_inst_table[1] = 1;
      gop_conn[i].action = a;
    }
    gnum_ef_conn = 4;
    gef_conn = static_cast<EfConn*>(calloc(4, sizeof(EfConn)));
    for (int i = 0; i < 4; i++) {
      gef_conn[i].split_mark = SPLIT_MARK_NONE;
      gef_conn[i].duration = 1.0f;
      gef_conn[i].cost = 1.0f;
      gef_conn[i].dur_var = -1;
      gef_conn[i].op = i;
    }
    gef_conn[1].split_mark = SPLIT_MARK_ORIGINAL;
    gef_conn[1].end_part = 3;
    gef_conn[2].split_mark = SPLIT_MARK_START;
    gef_conn[2].op = 1;
    gef_conn[2].duration = 0.0f;
    gef_conn[3].split_mark = SPLIT_MARK_END;
    gef_conn[3].op = 1;
    gef_conn[3].duration = 2.5f;
  }
  void TearDown() override {
    for (GraphLevel*& l : vectlevel) l = nullptr;
  }

  template <size_t N>
  static void set(char (&field)[N], const std::string& value) {
    snprintf(field, N, "%s", value.c_str());
  }

  std::string plan_text(const std::string& name) const { return read_file(dir.path + "/" + name); }

  // The body: what follows the header's blank line.
  static std::string body(const std::string& text) {
    const size_t at = text.find("\n\n", text.find("; Mutex time"));
    return at == std::string::npos ? "<no body>" : text.substr(at + 2);
  }

  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static void level(int l, int a, float end) {
    GraphLevel* g = static_cast<GraphLevel*>(calloc(1, sizeof(GraphLevel)));
    g->level = l;
    g->action.level = &g->level;
    g->action.position = a;
    g->action.w_is_used = a >= 0;
    g->action.time_f = end;
    vectlevel[l] = g;
  }

  // A temporal plan with the split DROP: its start part at 0, PICK 0 .. 1
  // and the end part 1 .. 3.5.
  static void split_plan() {
    RvR.durative_actions = 1;
    RvR.actions_split = 1;
    RvR.curr_plan_length = 3;
    level(0, 2, 0.0f);  // start part
    level(1, 0, 1.0f);  // PICK, 0 .. 1
    level(2, 3, 3.5f);  // end part, 1 .. 3.5
  }
};

TEST_F(PlanFiles, StripsPlan) {
  store_action_vect(&RvR.plan_actions, 0, -1, 0.0f, 1.0f);
  store_action_vect(&RvR.plan_actions, 1, -1, 1.0f, 1.0f);
  store_action_vect(&RvR.plan_actions, 0, -1, 2.0f, 1.0f);
  RvR.num_plan_actions = 3;
  store_plan(0.25);
  const std::string text = plan_text("plan_p01.pddl_1.SOL");
  EXPECT_NE(text.find("\n; Actions having STRIPS duration\n; Time "), std::string::npos) << text;
  EXPECT_NE(text.find("\n; Search time 0.25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n; NrActions 3\n\n"), std::string::npos) << text;
  EXPECT_EQ(body(text), "0:   (PICK BALL ROOM) [1]\n1:   (DROP BALL ROOM) [1]\n2:   (PICK BALL ROOM) [1]\n");
  // Only the plan file is left in the folder.
  EXPECT_EQ(folder(), (std::vector<std::string>{"p01.pddl", "plan_p01.pddl_1.SOL"}));

  // An empty plan: the header alone.
  RvR.plan_actions = nullptr;
  store_plan(0.0);
  EXPECT_EQ(body(plan_text("plan_p01.pddl_1.SOL")), "");
}

TEST_F(PlanFiles, QualityModePlan) {
  RvR.durative_actions = 1;
  RvR.modality = 2;
  RvR.metric_is_total_time = 1;
  RvR.curr_plan_duration = 99.0f;
  plan_info_for_quality_mode = {2, 3.0f, 4.5f, 4.5f};
  store_temporal_action_vect(&RvR.temporal_plan_actions, 0, -1, 0.001f, 2.0f);
  store_temporal_action_vect(&RvR.temporal_plan_actions, 1, -1, 2.002f, 2.5f);
  store_plan(1.0);
  const std::string text = plan_text("plan_p01.pddl_1.SOL");
  EXPECT_NE(text.find("\n; Plan generation time 0.00\n; Search time 1.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n; MakeSpan 4.50\n\n"), std::string::npos) << text;  // not the current plan's
  EXPECT_EQ(body(text), "0.0010:   (PICK BALL ROOM) [2.0000]\n2.0020:   (DROP BALL ROOM) [2.5000]\n\n\n");
}

// "-quality" keeps its best plan in memory; the ways out of the search
// write it (once), also when the latest comparison was an equal plan not
// to be written, and a plan scheduled in the graph can be kept in its place.
TEST_F(PlanFiles, HeldQualityPlanIsWrittenOnceOnTheWayOut) {
  RvR.durative_actions = 1;
  RvR.modality = 2;
  RvR.metric_is_total_time = 1;
  RvR.curr_plan_length = 2;
  RvR.num_plan_actions = 2;
  RvR.curr_plan_duration = 3.0f;
  RvR.curr_plan_quality = 3.0f;
  level(0, 0, 1.0f);  // PICK 0 .. 1
  level(1, 0, 3.0f);  // PICK 2 .. 3
  mark_quality_plan_held(false);  // another case may have kept a plan
  store_held_quality_plan(1.0);  // no solution yet: nothing to write
  EXPECT_EQ(folder(), std::vector<std::string>{"p01.pddl"});

  hold_current_plan_for_quality_mode();
  EXPECT_TRUE(quality_plan_is_held());
  RvR.store_this_plan = 0;  // the latest plan: equal quality, fewer actions
  store_held_quality_plan(1.0);
  EXPECT_FALSE(quality_plan_is_held());
  const std::string text = plan_text("plan_p01.pddl_1.SOL");
  EXPECT_NE(text.find("\n; MakeSpan 3.00\n\n"), std::string::npos) << text;
  // The lines the temporal writer gives the graph's times.
  EXPECT_EQ(body(text), "0.0000:   (PICK BALL ROOM) [1.0000]\n2.0000:   (PICK BALL ROOM) [1.0000]\n\n\n");

  // Written once: a second way out finds nothing held.
  std::filesystem::remove(dir.path + "/plan_p01.pddl_1.SOL");
  store_held_quality_plan(1.0);
  EXPECT_EQ(folder(), std::vector<std::string>{"p01.pddl"});

  // The deadline's own write clears it too; "-noout" writes nothing.
  hold_current_plan_for_quality_mode();
  store_plan(2.0);
  EXPECT_FALSE(quality_plan_is_held());
  RvR.noout = 1;
  hold_current_plan_for_quality_mode();
  std::filesystem::remove(dir.path + "/plan_p01.pddl_1.SOL");
  store_held_quality_plan(1.0);
  EXPECT_EQ(folder(), std::vector<std::string>{"p01.pddl"});
}

// "-quality" without durative actions: after the kept plan, an equal plan
// with fewer actions is saved (the search goes on from it) but neither kept
// nor written. Every writer of the mode still writes the kept plan, the one
// its listing shows and its header counts; the STRIPS writer wrote the
// latest saved plan.
TEST_F(PlanFiles, QualityModeFilesHoldTheKeptPlanNotTheLatestSaved) {
  struct Case {
    int xml;
    const char* body;
  };
  const Case cases[] = {
      {0, "0:   (PICK BALL ROOM) [1]\n1:   (DROP BALL ROOM) [1]\n2:   (PICK BALL ROOM) [1]\n"},
      {2, "0.0000:   (PICK BALL ROOM) [1.0000]\n1.0000:   (DROP BALL ROOM) [1.0000]\n2.0000:   (PICK BALL ROOM) "
          "[1.0000]\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    RvR.modality = 2;
    RvR.xml_addition_info = c.xml;
    RvR.plan_actions = RvR.temporal_plan_actions = nullptr;
    PlanAction* saved = nullptr;  // the search's own list
    level(0, 0, 1.0f);            // PICK 0 .. 1
    level(1, 1, 2.0f);            // DROP 1 .. 2
    level(2, 0, 3.0f);            // PICK 2 .. 3
    RvR.curr_plan_length = 3;
    save_curr_plan(RvR.curr_plan_length, &saved);
    hold_current_plan_for_quality_mode();
    // The equal plan with fewer actions.
    vectlevel[1] = vectlevel[2] = nullptr;
    RvR.curr_plan_length = 1;
    save_curr_plan(RvR.curr_plan_length, &saved);
    RvR.store_this_plan = 0;

    testing::internal::CaptureStdout();
    print_actions_in_temporal_plan();
    fflush(stdout);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_NE(listing.find("(DROP"), std::string::npos) << "[" << listing << "]";
    store_held_quality_plan(1.0);
    const std::string text = plan_text("plan_p01.pddl_1.SOL");
    EXPECT_NE(text.find("\n; NrActions 3\n\n"), std::string::npos) << text;
    EXPECT_EQ(body(text), c.body);
  }
}

// A split action: the start part's line describes its end part and names
// the operator; two start slots never coincide.
TEST_F(PlanFiles, TemporalPlanWithSplitActions) {
  split_plan();
  testing::internal::CaptureStdout();
  store_plan(0.5);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n\n USE SPLITTED ACTIONS \n\n"), std::string::npos);
  // The start part's line: end part starts at 1 (after its start part at
  // 0), slot 1 + (2 - 0) / 2 = 2; PICK takes slot 1 and lies within one
  // tolerance of nothing.
  EXPECT_EQ(body(plan_text("plan_p01.pddl.SOL")),
            "1.0020:   (DROP BALL ROOM) [2.5000]\n0.0010:   (PICK BALL ROOM) [1.0000]\n\n\n");

  // Without its end part the start part cannot be written: no plan file.
  vectlevel[2] = nullptr;
  EXPECT_FATAL(store_plan(0.5), 1, "end of splitted action .* \\[2\\] not found");
}

// "-quality" keeps the lines the temporal writer writes, a split action
// where its start part stands: the same file as in the other modes, also
// where the end part stands above an action that starts later.
TEST_F(PlanFiles, QualityModeKeepsTheTemporalWritersLines) {
  const int constants = gnum_constants;
  gnum_constants = 2;  // BALL and ROOM, named in the listing
  split_plan();
  testing::internal::CaptureStdout();
  store_plan(0.5);
  const std::string temporal = body(plan_text("plan_p01.pddl.SOL"));
  RvR.modality = 2;
  mark_quality_plan_held(false);
  hold_current_plan_for_quality_mode();
  store_held_quality_plan(0.5);
  print_actions_in_temporal_plan();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(temporal, "1.0020:   (DROP BALL ROOM) [2.5000]\n0.0010:   (PICK BALL ROOM) [1.0000]\n\n\n");
  EXPECT_EQ(body(plan_text("plan_p01.pddl_1.SOL")), temporal);
  // The listing names the split action once, with its line's start.
  EXPECT_NE(out.find("\n 1.0020: (DROP BALL ROOM) [D:2.5000;"), std::string::npos) << out;
  EXPECT_EQ(out.find("(DROP BALL ROOM)"), out.rfind("(DROP BALL ROOM)")) << out;
  EXPECT_EQ(plan_info_for_quality_mode.num_actions, 2);
  gnum_constants = constants;
}

// The console listing of a split plan whose start part lost its end part
// names it and lists the graph's actions.
TEST_F(PlanFiles, ListingOfAStartPartWithoutItsEndPart) {
  const int constants = gnum_constants;
  gnum_constants = 2;  // BALL and ROOM
  RvR.actions_split = 1;
  RvR.curr_plan_length = 2;
  level(0, 2, 0.0f);  // start part, no end part above
  level(1, 0, 1.0f);  // PICK
  store_action_vect(&RvR.plan_actions, 0, -1, 0.0f, 1.0f);
  testing::internal::CaptureStdout();
  print_actions_in_plan();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error: end of splitted action (DROP BALL ROOM) [2] not found.\n\n>>> ACTIONS in subgraph"
                     "\nLevel 1: (PICK BALL ROOM)  pos 0\nLevel 0: (DROP BALL ROOM)  pos 2\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n 0.0000: (PICK BALL ROOM) [D:1.0000; C:1.0000]"), std::string::npos) << out;
  gnum_constants = constants;
}

TEST_F(PlanFiles, HeaderUserTextStaysInTheComment) {
  set(gcomm_line, "tav -o d.pddl -f p\n(DROP BALL ROOM)\r ");
  const std::string odd = dir.write("p\x01q.pddl", "");
  set(gcmd_line.fct_file_name, odd);
  store_plan(-1.0);
  const std::string text = read_file(dir.path + "/plan_p\x01q.pddl_1.SOL");
  EXPECT_NE(text.find("\n; Command line: tav -o d.pddl -f p (DROP BALL ROOM)  \n"), std::string::npos) << text;
  EXPECT_NE(text.find("p q.pddl\n"), std::string::npos) << text;
}

TEST_F(PlanFiles, FailuresEndTheRunWithStatus1) {
  // A folder that does not exist: the plan cannot be stored.
  set(gcmd_line.fct_file_name, dir.path + "/missing/p01.pddl");
  EXPECT_FATAL(store_plan(0.0), 1, "Error opening output file: .*/missing/plan_p01.pddl_1.SOL.*Cannot open file!");
  // Each writer names its own position; the partial-order writer's is 2042.
  RvR.pop = 1;
  EXPECT_FATAL(store_plan(0.0), 1, "/missing/plan_p01.pddl_1.SOL.*ERROR in file TavOutput:2042 ;.*Cannot open file!");
  RvR.pop = 0;
  // A name longer than 255 characters is refused, not cut.
  set(gcmd_line.fct_file_name, dir.path + "/" + std::string(240, 'x'));
  EXPECT_FATAL(store_plan(0.0), 1, "plan file name .* is longer than 255 characters");
  // An "-out" copy that cannot be made: a folder stands in its place.
  set(gcmd_line.fct_file_name, problem);
  RvR.out_given = 1;
  set(gcmd_line.out_file_name, dir.path + "/sol");
  std::filesystem::create_directories(dir.path + "/sol");
  EXPECT_FATAL(store_plan(0.0), 1, "cannot copy the plan file .*/sol.SOL to .*/sol: ");
}

// The copy named by "-out" holds the same bytes; an earlier plan file is
// replaced whole.
TEST_F(PlanFiles, OutCopy) {
  RvR.out_given = 1;
  set(gcmd_line.out_file_name, dir.path + "/sol");
  dir.write("sol.SOL", std::string(100000, 'z'));
  store_action_vect(&RvR.plan_actions, 0, -1, 0.0f, 1.0f);
  store_plan(0.0);
  const std::string text = read_file(dir.path + "/sol.SOL");
  EXPECT_EQ(body(text), "0:   (PICK BALL ROOM) [1]\n");
  EXPECT_EQ(read_file(dir.path + "/sol"), text);
  EXPECT_EQ(folder(), (std::vector<std::string>{"p01.pddl", "sol", "sol.SOL"}));
}

// The validator is started with its arguments, without a shell, after the
// announcing line; never for "no solution"; not at all without HOME.
TEST_F(PlanFiles, Validator) {
  const std::string home = dir.path + "/home";
  std::filesystem::create_directories(home + "/Validator");
  const std::string script = home + "/Validator/validate";
  const std::string record = dir.path + "/args";
  dir.write("home/Validator/validate",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > " + record + "\n");
  chmod(script.c_str(), 0755);
  RvR.validate = 1;
  set(gops_file_name, "dom ain.pddl");
  set(gfct_file_name, "prob;lem.pddl");
  const TavRun with_home = run_captured([&] {
    setenv("HOME", home.c_str(), 1);
    store_plan(0.0);
    fflush(stdout);
    _exit(0);
  });
  ASSERT_EQ(with_home.status, 0) << with_home.err;
  const std::string plan = dir.path + "/plan_p01.pddl_1.SOL";
  EXPECT_NE(with_home.out.find("\n\n$HOME/Validator/validate -v -t 0.002 dom ain.pddl prob;lem.pddl " + plan + "\n"),
            std::string::npos)
      << with_home.out;
  EXPECT_EQ(read_file(record), "-v|-t|0.002|dom ain.pddl|prob;lem.pddl|" + plan + "|");

  std::filesystem::remove(record);
  const TavRun no_solution = run_captured([&] {
    setenv("HOME", home.c_str(), 1);
    store_plan(-1.0);
    fflush(stdout);
    _exit(0);
  });
  EXPECT_EQ(no_solution.status, 0);
  EXPECT_FALSE(file_exists(record));
  EXPECT_EQ(no_solution.out.find("Validator"), std::string::npos);

  for (const char* value : std::vector<const char*>{"", nullptr}) {
    const TavRun no_home = run_captured([&] {
      if (value == nullptr) unsetenv("HOME");
      else setenv("HOME", value, 1);
      store_plan(0.0);
      fflush(stdout);
      _exit(0);
    });
    EXPECT_EQ(no_home.status, 0);
    EXPECT_NE(no_home.out.find("The plan validator is not run: HOME is not set."), std::string::npos) << no_home.out;
    EXPECT_FALSE(file_exists(record));
  }
}

}  // namespace
