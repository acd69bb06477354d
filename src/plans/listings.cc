/*
 * Prints the console reports of a solution: the summary after each accepted plan, the plan-file
 * line and the final plan listings. Plans come from a PlanAction list (RvR.plan_actions, or
 * RvR.temporal_plan_actions for the quality mode). When durative actions are split into start and
 * end parts, they come instead from the action graph's levels in vectlevel, where each start part
 * is printed through its end part, found in a later level. Counts and listings skip artificial
 * goal actions and show a split action once.
 */
#include "plans/listings.h"

#include <cstdio>

#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/plans_callbacks.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "plans/output.h"
#include "plans/plan_lists.h"

int plan_action_count(const PlanAction* list) {
  // Without split actions the stored count is used as is. With them, only start parts and unsplit
  // actions are counted, so an action whose parts sit at two levels adds one, not two.
  if (!RvR.actions_split) return RvR.num_plan_actions;
  int count = 0;
  for (const PlanAction* p = list; p != nullptr; p = p->next)
    if (p->act_pos >= 0 && !is_artificial_action(p->act_pos) && gef_conn[p->act_pos].split_mark != SPLIT_MARK_END)
      count++;
  return count;
}

void print_solution_features(float search_time) {
  const int actions = plan_action_count(RvR.plan_actions);
  // Modality 3 numbers each solution and modality 1 prints a single block. Other modalities print
  // no summary here, though the input-plan figures below still appear.
  if (RvR.modality == 3)
    printf("\nSolution number: %d\nTotal time:      %.2f\nSearch time:     %.2f\nActions:         %d\nDuration:        "
           "%.3f\nPlan quality:    %.3f \nTotal Num Flips: %d",
           RvR.num_solutions, gtotal_time, search_time, actions, RvR.curr_plan_duration,
           RvR.curr_plan_quality, RvR.total_num_try);
  else if (RvR.modality == 1)
    printf("\nSolution found:\nTotal time:      %.2f\nSearch time:     %.2f\nActions:         %d\nDuration:        "
           "%.3f\nPlan quality:    %.3f \nTotal Num Flips:  %d",
           gtotal_time, search_time, actions, RvR.curr_plan_duration, RvR.curr_plan_quality,
           RvR.total_num_try);
  if (RvR.input_plan_given == 1) {
    printf("\nDistance from input plan: %d ", RvR.plan_distance);
    // The remaining actions are the input plan's actions that are neither marked nor not marked;
    // e.g. 10 actions with 4 marked and 3 not marked leave 3.
    if (RvR.input_plan_time_limit > 0)
      printf("; Num Marked Actions: %d ; Num NOT Marked Actions: %d ; Remaining actions %d \n",
             RvR.num_marked_actions, RvR.num_not_marked_actions,
             RvR.num_plan_actions - RvR.num_marked_actions - RvR.num_not_marked_actions);
  }
  // The quality mode writes its plan at its deadline, not here.
  if (RvR.modality == 3 || RvR.modality == 1) print_plan_file_name();
}

void print_plan_file_name() {
  if (RvR.noout || last_plan_file_name()[0] == '\0') return;
  printf("\n     Plan file:       %s", last_plan_file_name());
}

namespace {

// The end part that belongs with the start part at level l, in the levels
// above it; none when it is missing.
const ActionNode* find_end_part_node(int l) {
  // The level holds a start part, and its operator names the end part. The search runs over the
  // levels after l, bounded by both the plan length and the array size.
  const int end_part = gef_conn[gef_conn[vectlevel[l]->action.position].op].end_part;
  for (int j = l + 1; j < RvR.curr_plan_length && j < MAX_PLAN_LENGTH; j++)
    if (vectlevel[j] != nullptr && vectlevel[j]->action.position == end_part) return &vectlevel[j]->action;
  return nullptr;
}

// Whether `list` holds an action of the plan (goal actions are none).
bool has_plan_step(const PlanAction* list) {
  for (const PlanAction* p = list; p != nullptr; p = p->next)
    if (!is_artificial_action(p->act_pos)) return true;
  return false;
}

void print_metric_value() {
  if (goptimization_exp < 0) return;
  // Level curr_plan_length follows the last action, so its numeric values are the final state. The
  // metric is read there at its expression's first operand index.
  const float v = vectlevel[RvR.curr_plan_length]->numeric.values[gcomp_var[goptimization_exp].first_op];
  printf("\n\nMETRIC_VALUE = %.2f", v);
}

}  // namespace

void print_actions_in_plan() {
  char name[NAME_BUF_SIZE];
  printf("\n\nPlan computed:");
  if (!has_plan_step(RvR.plan_actions)) {
    printf("\n No action in solution.");
  } else if (!RvR.actions_split) {
    printf("\n   Time: (ACTION) [action Duration; action Cost]");
    for (const PlanAction* p = RvR.plan_actions; p != nullptr; p = p->next) {
      if (is_artificial_action(p->act_pos)) continue;
      printf("\n %.4f: %s", p->start_time, print_op_plain_name_string(p->act_pos, name));
      printf(" [D:%.2f; C:%.2f]", p->duration, p->cost);
    }
  } else {
    // Each level holding a start part or an unsplit action gives one line. End parts are skipped
    // here because their start part prints them.
    for (int l = 0; l < RvR.curr_plan_length && l < MAX_PLAN_LENGTH; l++) {
      const GraphLevel* level = vectlevel[l];
      if (level == nullptr || level->action.position < 0) continue;
      const int mark = gef_conn[level->action.position].split_mark;
      if (mark == SPLIT_MARK_END || is_artificial_action(level->action.position)) continue;
      const ActionNode* node = &level->action;
      if (mark == SPLIT_MARK_START) {
        node = find_end_part_node(l);
        if (node == nullptr) {
          printf("Error: end of splitted action %s [%d] not found.",
                 print_op_name_string(level->action.position, name), level->action.position);
          // When the end part is missing, the subgraph is dumped and the listing goes on without
          // that action.
          print_actions_in_subgraph();
          continue;
        }
      }
      const int a = node->position;
      const int at = *node->level;
      const float duration = get_action_time(a, at);
      // time_f less the end part's duration gives the line's start time; e.g. time_f 12.5 with
      // duration 2.5 prints 10.0000.
      printf("\n %.4f: %s", node->time_f - duration, print_op_plain_name_string(a, name));
      printf(" [D:%.4f; C:%.4f]", duration, get_action_cost(a, at, nullptr));
    }
  }
  printf("\n\n");
  print_metric_value();
}

void print_actions_in_temporal_plan() {
  char name[NAME_BUF_SIZE];
  printf("\n\nPlan computed:");
  if (has_plan_step(RvR.temporal_plan_actions)) {
    printf("\n   Time: (ACTION) [action Duration; action Cost]");
    for (const PlanAction* p = RvR.temporal_plan_actions; p != nullptr; p = p->next) {
      // A split action is listed once, as its plan file line: its end part
      // spans the action.
      if (RvR.actions_split && p->act_pos >= 0 && gef_conn[p->act_pos].split_mark == SPLIT_MARK_START) continue;
      printf("\n %.4f: %s", p->start_time, print_op_plain_name_string(p->act_pos, name));
      printf(" [D:%.4f; C:%.4f]", p->duration, p->cost);
    }
  } else {
    printf("\n No action in solution.");
  }
  printf("\n\n");
}
