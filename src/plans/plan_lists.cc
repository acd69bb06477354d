#include "plans/plan_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "plans/diagnostics.h"
#include "plans/written_lines.h"

namespace {

// The node store_temporal_action_vect inserted last.
PlanAction* last_temporal_node = nullptr;

PlanAction* make_node(int act_pos, int level, double start, float duration) {
  PlanAction* p = tav_alloc<PlanAction>(1, "plan_lists", __LINE__);
  p->act_pos = act_pos;
  p->start_time = start;
  p->duration = duration;
  p->cost = act_pos < 0 ? 0.0f : get_action_cost(act_pos, level, nullptr);
  p->placed_level = -1;
  p->next = p->previous = nullptr;
  return p;
}

void lower_min_start(float start) {
  if (start < RvR.input_plan_min_start) RvR.input_plan_min_start = start;
}

// Empties *list, also clearing every run handle that held the same nodes.
void release_list(PlanAction** list) {
  PlanAction* head = *list;
  if (head == nullptr) return;
  for (PlanAction** handle : {&RvR.plan_actions, &RvR.temp_plan_actions, &RvR.temporal_plan_actions, &subplan_actions})
    if (handle != list && *handle == head) *handle = nullptr;
  for (PlanAction* p = head; p != nullptr; p = p->next)
    if (p == last_temporal_node) last_temporal_node = nullptr;
  free_gplan_actions(head);
  *list = nullptr;
}

// Rebuilds *list from levels 0 .. n; returns the number of actions saved.
int rebuild_from_graph(int n, PlanAction** list) {
  release_list(list);
  int count = 0;
  for (int l = 0; l <= n && l <= MAX_PLAN_LENGTH; l++) {
    const GraphLevel* level = vectlevel[l];
    if (level == nullptr || level->action.w_is_used == 0) continue;
    const int a = level->action.position;
    // A goal action stays in the list, which rebuilds the graph, but it is
    // no action of the plan.
    if (!is_artificial_action(a)) count++;
    const float d = get_action_time(a, l);
    store_action_vect(list, a, l, level->action.time_f - d, d);
  }
  RvR.num_plan_actions = count;
  return count;
}

bool refuse_null(PlanAction** list) {
  if (list != nullptr) return false;
  printf("\nplanact not initialized\n");
  return true;
}

}  // namespace

void store_action_vect(PlanAction** list, int act_pos, int level, float start, float duration) {
  PlanAction* node = make_node(act_pos, level, round_to_four_decimals(start), duration);
  PlanAction* p = *list;
  if (p == nullptr) {
    *list = node;
    return;
  }
  lower_min_start(start);
  for (; p->next != nullptr; p = p->next) {
    if (node->start_time >= p->start_time && node->start_time < p->next->start_time) {
      node->next = p->next;
      node->previous = p;
      p->next->previous = node;
      p->next = node;
      return;
    }
  }
  if (p->start_time > node->start_time) {
    // Below every start of the list: the new head.
    node->next = *list;
    (*list)->previous = node;
    *list = node;
  } else {
    p->next = node;
    node->previous = p;
  }
}

void store_temporal_action_vect(PlanAction** list, int act_pos, int level, double start, float duration) {
  PlanAction* node = make_node(act_pos, level, start, duration);
  if (*list == nullptr || last_temporal_node == nullptr) {
    if (*list != nullptr) {
      // The remembered node is gone: append at the end of this list.
      PlanAction* p = *list;
      while (p->next != nullptr) p = p->next;
      last_temporal_node = p;
    } else {
      *list = node;
      last_temporal_node = node;
      return;
    }
  }
  lower_min_start((float)start);
  PlanAction* after = last_temporal_node;
  node->next = after->next;
  node->previous = after;
  if (after->next != nullptr) after->next->previous = node;
  after->next = node;
  last_temporal_node = node;
}

void free_gplan_actions(PlanAction* head) {
  while (head != nullptr) {
    PlanAction* next = head->next;
    free(head);
    head = next;
  }
}

int save_curr_plan(int n, PlanAction** list) {
  if (refuse_null(list)) return 0;
  if (n < 0) {
    release_list(list);
    RvR.num_plan_actions = 0;
    RvR.plan_actions = nullptr;
    return 0;
  }
  rebuild_from_graph(n, list);
  RvR.plan_actions = *list;
  return n + 1;
}

int save_temp_plan(int n, PlanAction** list) {
  if (refuse_null(list)) return 0;
  if (n < 0) {
    release_list(list);
    RvR.num_plan_actions = 0;
    RvR.temp_plan_actions = nullptr;
    return 0;
  }
  rebuild_from_graph(n, list);
  RvR.temp_plan_actions = *list;
  return n + 1;
}

int restore_temp_plan(PlanAction* source, PlanAction** list) {
  if (refuse_null(list)) return 0;
  // Copy first: the source may be the list that is rebuilt, or share its
  // nodes with it.
  PlanAction* copy = nullptr;
  int copied = 0;
  for (PlanAction* p = source; p != nullptr; p = p->next) {
    store_action_vect(&copy, p->act_pos, -1, p->start_time, p->duration);
    copied++;
  }
  release_list(list);
  *list = copy;
  RvR.num_plan_actions = 2 * copied;
  return RvR.num_plan_actions;
}

long long written_time_units(double t) {
  // "%.4f" rounds the exact binary value, llround(t * 10000) the rounded
  // product: on a tie such as 105.53525 the two differ by one unit.
  char text[64];
  snprintf(text, sizeof text, "%.4f", t);
  return std::llround(strtod(text, nullptr) * 10000.0);
}

namespace {

// "-quality": the kept plan as the STRIPS writer writes it (starts on the
// levels, ascending), taken with RvR.temporal_plan_actions. The list the
// search saves its plans into moves on with every later plan, also one that
// is not kept.
PlanAction* kept_plan = nullptr;

// The actions of levels 0 .. n - 1 of the action graph (those the kept
// temporal list holds) into kept_plan, with starts and order as
// save_curr_plan gives them; RvR.num_plan_actions and the run's lists stay
// as they are.
void keep_plan_of_graph(int n) {
  free_gplan_actions(kept_plan);
  kept_plan = nullptr;
  for (int l = 0; l < n && l <= MAX_PLAN_LENGTH; l++) {
    const GraphLevel* level = vectlevel[l];
    if (level == nullptr || level->action.position < 0) continue;
    const int a = level->action.position;
    const float d = get_action_time(a, l);
    store_action_vect(&kept_plan, a, l, level->action.time_f - d, d);
  }
}

}  // namespace

const PlanAction* kept_quality_plan() { return kept_plan; }

std::vector<QualityPlanLine> quality_plan_lines(int n) {
  std::vector<QualityPlanLine> lines;
  for (const TemporalLine& line : temporal_lines(n)) {
    const ActionNode* node = line.node;
    // A split action is written as its end part's line, where its start
    // part stands; the start part is listed before it (the counts of the
    // kept plan count it), and is not written on its own.
    const int own = vectlevel[line.level]->action.position;
    if (own != node->position) lines.push_back({own, line.level, line.start, get_action_time(own, line.level)});
    lines.push_back({node->position, *node->level, line.start, line.duration});
  }
  return lines;
}

void save_curr_temporal_plan(int n, PlanAction** list) {
  if (refuse_null(list)) return;
  release_list(list);
  if (list == &RvR.temporal_plan_actions) {
    mark_quality_plan_held(true);
    // The partial order of the kept plan can only be read while the graph
    // holds it.
    if (RvR.pop) keep_partial_order_of_plan();
    keep_plan_of_graph(n);
  }
  last_temporal_node = nullptr;
  for (const QualityPlanLine& line : quality_plan_lines(n))
    store_temporal_action_vect(list, line.action, line.level, line.start, line.duration);
}

double written_plan_end(const PlanAction* list) {
  long long end = 0;
  for (const PlanAction* p = list; p != nullptr; p = p->next) {
    // A split action is written once, as its end part's line.
    if (p->act_pos < 0 || is_artificial_action(p->act_pos)) continue;
    if (RvR.actions_split && gef_conn[p->act_pos].split_mark == SPLIT_MARK_START) continue;
    end = std::max(end, written_time_units((double)p->start_time) + written_time_units((double)p->duration));
  }
  return (double)end / 10000.0;
}

double written_plan_end(const std::vector<QualityPlanLine>& lines) {
  long long end = 0;
  for (const QualityPlanLine& line : lines) {
    if (RvR.actions_split && gef_conn[line.action].split_mark == SPLIT_MARK_START) continue;
    // Written from the float the list keeps.
    const float start = (float)line.start;
    end = std::max(end, written_time_units((double)start) + written_time_units((double)line.duration));
  }
  return (double)end / 10000.0;
}
