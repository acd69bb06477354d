// Numeric replay and time check of the graph harness, run on whole plans
// inserted and removed through the plan-change entry and on random moves.
//
// "value_checks on" turns on two checks run after every script line: each
// level's numeric values equal a replay of the plan's numeric effects from
// level 0 (within the 0.01 tolerance of EQUAL), and every plan action starts
// no earlier than its true at-start conditions hold, never before 0, inside
// the windows chosen for its timed conditions, and after the bound of every
// ordered predecessor; no plan action and no true fact names an emptied level
// as its supporter, and true facts have times once the initial facts are
// entered. "plan_insert A L" and "plan_remove L" change the plan;
// "print_value N L" prints node N at level L, "print_times" the start and
// end of every plan action.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/timed.h"
#include "model/queries.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "support/run_tav.h"
#include "support/shop_domain.h"

namespace {

bool replay_on = false;

// Every node recomputed in index order from the variables of `v`.
void evaluate_all(std::vector<float>& v) {
  for (int i = 0; i < gnum_comp_var; i++) {
    const CompositeNumVar& n = gcomp_var[i];
    float a = n.first_op >= 0 ? v[(size_t)n.first_op] : 0;
    float b = n.second_op >= 0 ? v[(size_t)n.second_op] : 0;
    float& r = v[(size_t)i];
    switch (n.op) {
      case MUL_OP: r = a * b; break;
      case DIV_OP: r = a / b; break;
      case MINUS_OP: r = a - b; break;
      case UMINUS_OP: r = -a; break;
      case PLUS_OP: r = a + b; break;
      case LESS_THAN_OP: r = a < b; break;
      case LESS_THAN_OR_EQUAL_OP: r = a <= b; break;
      case EQUAL_OP: r = std::fabs(a - b) <= 0.01f; break;
      case GREATER_THAN_OP: r = a > b; break;
      case GREATER_OR_EQUAL_OP: r = a >= b; break;
      default: break;
    }
  }
}

void apply_effects(std::vector<float>& v, const EfConn& e, bool at_start) {
  for (int i = 0; i < e.num_numeric_effects; i++) {
    const DescNumEff& d = e.numeric_effects[i];
    if ((d.is_at_start != 0) != at_start) continue;
    const CompositeNumVar& eff = gcomp_var_effects[d.effect];
    float& t = v[(size_t)eff.first_op];
    float k = v[(size_t)eff.second_op];
    switch (eff.op) {
      case INCREASE_OP: t += k; break;
      case DECREASE_OP: t -= k; break;
      case SCALE_UP_OP: t *= k; break;
      case SCALE_DOWN_OP: t /= k; break;
      case ASSIGN_OP: t = k; break;
      default: break;
    }
  }
}

std::vector<std::string> check_numeric_replay() {
  std::vector<std::string> broken;
  if (!replay_on || gnum_comp_var == 0) return broken;
  std::vector<float> v(vectlevel[0]->numeric.values, vectlevel[0]->numeric.values + gnum_comp_var);
  for (int l = 0; l < RvR.curr_plan_length; l++) {
    int a = vectlevel[l]->action.position;
    if (a >= 0) {
      apply_effects(v, gef_conn[a], true);
      evaluate_all(v);
      apply_effects(v, gef_conn[a], false);
      evaluate_all(v);
    }
    const float* got = vectlevel[l + 1]->numeric.values;
    if (gnum_comp_var > 1 && l + 1 == RvR.curr_plan_length) {
      // Node 1 is the plan's end time: the plan-change entry writes it into
      // the goal level only; no effect changes it, so every level below the
      // goal keeps the initial value.
      v[1] = got[1];
      evaluate_all(v);
    }
    for (int i = 0; i < gnum_comp_var; i++) {
      int op = gcomp_var[i].op;
      if (op == FIX_NUMBER || op > GREATER_OR_EQUAL_OP) continue;
      if (std::fabs(got[i] - v[(size_t)i]) > 0.01f)
        broken.push_back("level " + std::to_string(l + 1) + " node " + std::to_string(i) + ": " +
                         std::to_string(got[i]) + " instead of " + std::to_string(v[(size_t)i]));
    }
  }
  return broken;
}

float start_of(const ActionNode& n) { return n.time_f - get_action_time(n.position, *n.level); }

std::vector<std::string> check_times() {
  std::vector<std::string> broken;
  if (!replay_on || !RvR.temporal_problem) return broken;
  for (int l = 0; l < RvR.curr_plan_length; l++) {
    const ActionNode& n = vectlevel[l]->action;
    if (n.position < 0) continue;
    std::string at = "action at level " + std::to_string(l);
    float s = start_of(n);
    if (s < -1e-4f) broken.push_back(at + " starts before 0");
    const EfConn& e = gef_conn[n.position];
    for (int i = 0; i < e.num_PC; i++) {
      int f = e.PC[i];
      if (f < 0) continue;
      const FactNode& fn = vectlevel[l]->fact[f];
      if (fn.w_is_true > 0 && fn.time_f > s + 1e-4f)
        broken.push_back(at + " starts at " + std::to_string(s) + " before its condition " + std::to_string(f) +
                         " holds (" + std::to_string(fn.time_f) + ")");
    }
    float d = get_action_time(n.position, l);
    // With no unsupported timed condition left, each timed condition holds
    // in its chosen window when the action needs it: the choice has an
    // entry per timed fact for the start, over all and the end, in turn.
    if (n.PC_interval != nullptr && RvR.num_unsup_tmd_facts == 0) {
      for (int k = 0; k < timed_window_slots(); k++) {
        const int row = k % gnum_timed_facts, when = k / gnum_timed_facts;
        int w = n.PC_interval[k];
        if (w < 0) continue;
        const TimedInterval& win = gtimed_fct_vect[row][w];
        const float from = when == 2 ? s + d : s, to = when == 0 ? s : s + d;
        if (from + 1e-4f < win.start || (win.end >= 0 && to > win.end + 1e-4f))
          broken.push_back(at + " is outside its window " + std::to_string(win.start) + "-" +
                           std::to_string(win.end) + " of fact " + std::to_string(win.fact));
      }
    }
    if (!holds_ordering_slot(&n)) continue;
    for (int j = 0; j < num_act_ord; j++) {
      const ActionNode* o = act_ord_vect[j];
      int k = ordering_kind(j, n.ord_pos);
      if (o == nullptr || o->position < 0 || k == ORDER_NONE) continue;
      if (RvR.advanced_time == 0 && k != ORDER_END_START) continue;
      float d_o = get_action_time(o->position, *o->level);
      float bound = k == ORDER_END_START ? o->time_f
                    : k == ORDER_END_END ? o->time_f - d
                    : k == ORDER_START_START ? start_of(*o)
                    : k == ORDER_START_END ? start_of(*o) - d
                    : (d < d_o ? o->time_f - d : start_of(*o));
      if (s + 1e-4f < bound)
        broken.push_back(at + " starts at " + std::to_string(s) + " before the bound " + std::to_string(bound) +
                         " of kind " + std::to_string(k));
    }
  }
  return broken;
}

// Every plan action's critical predecessor and every true fact's supporter
// is a plan action: a node emptied by a removal is nobody's supporter. True
// facts have times.
std::vector<std::string> check_supporters() {
  std::vector<std::string> broken;
  if (!replay_on || !RvR.temporal_problem) return broken;
  auto empty = [](const ActionNode* s) { return s != nullptr && s->position < 0; };
  // Once the initial facts hold from time 0 ("init"), every true fact
  // other than a timed one has a time from then on.
  auto untimed = [](const FactNode& fn, int f) {
    return fn.w_is_true > 0 && fn.time_f < 0 && gft_conn[f].fact_type != FT_TIMED;
  };
  static bool entered = false;
  if (!entered) {
    entered = true;
    for (int f = 0; f < gnum_ft_conn; f++) entered = entered && !untimed(vectlevel[0]->fact[f], f);
  }
  for (int l = 0; l <= RvR.curr_plan_length; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (l < RvR.curr_plan_length && lev->action.position >= 0 && empty(lev->action.action_f))
      broken.push_back("action at level " + std::to_string(l) + " follows an empty level " +
                       std::to_string(*lev->action.action_f->level));
    for (int f = 0; f < gnum_ft_conn; f++) {
      const FactNode& fn = lev->fact[f];
      if (fn.w_is_true <= 0) continue;
      if (empty(fn.action_f))
        broken.push_back("fact " + std::to_string(f) + " at level " + std::to_string(l) +
                         " is supported by an empty level " + std::to_string(*fn.action_f->level));
      if (entered && untimed(fn, f))
        broken.push_back("fact " + std::to_string(f) + " at level " + std::to_string(l) + " holds with no time");
    }
  }
  return broken;
}

// The plan-change entry counts input-plan actions; a harness run has none.
void ensure_input_plan_counts() {
  if (RvR.input_plan_act_left == nullptr)
    RvR.input_plan_act_left = static_cast<int32_t*>(calloc((size_t)gnum_ef_conn + 1, sizeof(int32_t)));
}

const bool registered =
    register_graph_check("numeric replay", check_numeric_replay) && register_graph_check("times", check_times) &&
    register_graph_check("supporters", check_supporters) &&
    register_graph_command("value_checks", [](const GraphArgs& a) { replay_on = a.words.at(1) == "on"; }) &&
    register_graph_command("plan_insert",
                           [](const GraphArgs& a) {
                             ensure_input_plan_counts();
                             insert_remove_action(a.action(1), a.level(2), C_T_INSERT_ACTION, 1);
                           }) &&
    register_graph_command("plan_remove",
                           [](const GraphArgs& a) {
                             int l = a.level(1);
                             insert_remove_action(vectlevel[l]->action.position, l, C_T_REMOVE_ACTION, 1);
                           }) &&
    register_graph_command("print_value",
                           [](const GraphArgs& a) {
                             printf("= %.4f\n", (double)vectlevel[a.level(2)]->numeric.values[a.integer(1)]);
                           }) &&
    register_graph_command("print_times", [](const GraphArgs&) {
      printf("= times");
      for (int l = 0; l < RvR.curr_plan_length; l++) {
        const ActionNode& n = vectlevel[l]->action;
        if (n.position >= 0) printf(" %d:%.2f-%.2f", l, (double)start_of(n), (double)n.time_f);
      }
      printf("\n");
    });

// After the plan has been re-timed from scratch (as before it is written),
// removing the action that gives r1 back its freedom: the sample two levels
// up, which waited for it, falls back to the initial fact, carried there
// through the no-ops, and is re-timed; nothing keeps the removed action as
// supporter.
TEST(NumTimeHarness, RemovalAfterRetimingLeavesNoSupporterBehind) {
  ASSERT_TRUE(registered);
  GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                "value_checks on\ninit\n"
                                "plan_insert (sample r1 base) 0\n"
                                "plan_insert (drive r2 base crater) 1\n"
                                "plan_insert (sample r1 base) 2\n"
                                "compress_times\n"
                                "print_times\n"
                                "plan_remove 0\n"
                                "print_times\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= makespan 5.0000 0:2.0000 1:5.0000 2:4.0000\n"
            "= times 0:0.00-2.00 1:0.00-5.00 2:2.00-4.00\n"
            "= times 1:0.00-5.00 2:0.00-2.00\n");
}

TEST(NumTimeHarness, FuelValuesFollowThePlanAtEveryStep) {
  ASSERT_TRUE(registered);
  GraphRun r = run_graph_script(example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"),
                                "value_checks on\n"
                                "plan_insert (drive north south) 0\n"
                                "plan_insert (refuel south) 1\n"
                                "plan_insert (drive south east) 2\n"
                                "print lists\n"
                                // Without the refuel, 3 units of fuel are left for a drive of 9.
                                "plan_remove 1\n"
                                "print lists\n"
                                "plan_remove 0\n"
                                "print lists\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err << r.prefix;
  EXPECT_EQ(r.out,
            "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"
            "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact: 15@2\n= unsup_tmd_facts:\n"
            "= unsup_fact: 0@2\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n");
}

TEST(NumTimeHarness, DurativeTimesRespectConditionsAndOrderings) {
  ASSERT_TRUE(registered);
  // The time check runs after every line; the times printed are the
  // hand-computed schedule: each sample waits for its rover's drive, the
  // sample at the base holds the rover there (the drive deletes its
  // position at start), the other rover is not delayed.
  GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                "value_checks on\n"
                                "plan_insert (drive r1 base ridge) 0\n"
                                "plan_insert (sample r1 ridge) 1\n"
                                "plan_insert (drive r2 base crater) 2\n"
                                "plan_insert (sample r2 crater) 3\n"
                                "print_times\n"
                                "plan_insert (sample r1 base) 0\n"
                                "print_times\n"
                                "plan_remove 0\n"
                                "print_times\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err << r.prefix;
  EXPECT_EQ(r.out,
            "= times 0:0.00-5.00 1:5.00-7.00 2:0.00-5.00 3:5.00-7.00\n"
            "= times 0:0.00-2.00 1:2.00-7.00 2:7.00-9.00 3:0.00-5.00 4:5.00-7.00\n"
            "= times 1:0.00-5.00 2:5.00-7.00 3:0.00-5.00 4:5.00-7.00\n");
}

}  // namespace

namespace {

// Random legal moves of the plan-change script (after "init" enters goals
// and initial facts); the value and time checks run after every move.
// Shops open in windows; buying needs the shop open over the whole action.
const char* kShopProblem = R"(
(define (problem shopping)
  (:domain shop)
  (:objects s1 s2 - shop)
  (:init (at-shop s1) (at-shop s2)
         (at 5 (open s1)) (at 9 (not (open s1)))
         (at 2 (open s2)) (at 4 (not (open s2))) (at 6 (open s2)))
  (:goal (and (bought s1) (bought s2))))
)";

TEST(NumTimeHarness, RandomMovesKeepValuesAndTimesSound) {
  struct Fixture {
    std::string name, domain, problem;
  };
  std::vector<Fixture> fixtures = {
      {"numeric", example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl")},
      {"durative", example_text("durative/domain.pddl"), example_text("durative/problem.pddl")},
      {"timed windows", kShopDomain, kShopProblem},
  };
  for (const Fixture& f : fixtures) {
    for (int seed : {3, 11}) {
      GraphRun r = run_graph_script(f.domain, f.problem,
                                    "value_checks on\ninit\nrandom " + std::to_string(seed) + " 150\n");
      EXPECT_EQ(r.status, 0) << f.name << " seed " << seed << "\n" << r.out << r.err;
    }
  }
}

// Each purchase starts inside a window of its shop: s2 is open from 2 to 4
// and again from 6, s1 from 5 to 9.
TEST(NumTimeHarness, PurchasesWaitForTheirShopsWindows) {
  GraphRun r = run_graph_script(kShopDomain, kShopProblem,
                                "value_checks on\ninit\n"
                                "plan_insert (buy s2) 0\n"
                                "plan_insert (buy s1) 1\n"
                                "print_times\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= times 0:2.00-3.00 1:5.00-6.00\n");
}

}  // namespace
