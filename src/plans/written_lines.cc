#include "plans/written_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/ordering.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "plans/plan_lists.h"

namespace {

float node_start(const ActionNode& n) { return n.time_f - get_action_time(n.position, *n.level); }

// Whether the start s or the end s + duration of a line, as written, lies
// closer than two units (the checker's tolerance) to a written happening.
bool meets_written_happening(const std::vector<int64_t>& happenings, double s, float duration) {
  const int64_t start = written_time_units(s);
  const int64_t end = start + written_time_units((double)duration);
  for (int64_t h : happenings)
    if (std::llabs(h - start) < 2 || std::llabs(h - end) < 2) return true;
  return false;
}

void add_written_happenings(std::vector<int64_t>& happenings, double s, float duration) {
  const int64_t start = written_time_units(s);
  happenings.push_back(start);
  happenings.push_back(start + written_time_units((double)duration));
}

}  // namespace

// The node of the end part that belongs with the start part at level l,
// searched in the levels above it; none when it is missing.
ActionNode* find_end_part(int l) {
  const int last = RvR.curr_plan_length < MAX_PLAN_LENGTH ? RvR.curr_plan_length : MAX_PLAN_LENGTH;
  const int end_part = gef_conn[gef_conn[vectlevel[l]->action.position].op].end_part;
  for (int j = l + 1; j < last; j++)
    if (vectlevel[j] != nullptr && vectlevel[j]->action.position == end_part) return &vectlevel[j]->action;
  return nullptr;
}

std::vector<TemporalLine> temporal_lines(int n) {
  std::vector<TemporalLine> lines;
  std::set<int> used_slots;
  std::vector<int64_t> happenings;
  int slot = 0;
  double previous_end = 0.0;
  // Lines whose slot did not advance `slot`: (level of the end part, slot).
  std::vector<std::pair<int, int>> uncounted;
  for (int l = 0; l < n && l <= MAX_PLAN_LENGTH; l++) {
    GraphLevel* level = vectlevel[l];
    if (level == nullptr || level->action.position < 0) continue;
    ActionNode* own = &level->action;
    // The slots follow the levels: an action above the end of a line may
    // rely on that line's end effects at the same time, so it takes a later
    // slot than the line, also when that line's slot was pushed ahead.
    for (size_t u = 0; u < uncounted.size();) {
      if (uncounted[u].first < l) {
        slot = std::max(slot, uncounted[u].second);
        uncounted[u] = uncounted.back();
        uncounted.pop_back();
      } else {
        u++;
      }
    }
    const int own_mark = gef_conn[own->position].split_mark;
    if (own_mark == SPLIT_MARK_END || is_artificial_action(own->position)) continue;
    ActionNode* node = own_mark == SPLIT_MARK_START ? find_end_part(l) : own;
    // A start part without its end part ends the writer before this.
    if (node == nullptr) continue;
    const int a = node->position;
    const int node_level = *node->level;
    const float duration = get_action_time(a, node_level);

    double s;
    if (!RvR.actions_split) {
      s = node->time_f - duration;
    } else {
      int p = slot + 1;
      const float b = node->time_f - duration;
      const float e = node_start(*own);
      // Later as written: float noise below the four decimals is not.
      bool later = round_to_four_decimals(b) > round_to_four_decimals(e);
      if (!later && own_mark == SPLIT_MARK_START) {
        // An action between the parts that must start before the end part
        // ends moves the line to a later slot, unless an action there relies
        // on the start part: the lower slots it leaves would write that
        // action before the start effects it needs.
        bool relied_on = false;
        for (int j = l + 1; j < node_level && !later && !relied_on; j++) {
          const GraphLevel* lj = vectlevel[j];
          if (lj == nullptr || lj->action.position < 0) continue;
          relied_on = Econstraint_type(own->position, l, lj->action.position, j) != ORDER_NONE;
          later = !relied_on && Econstraint_type(lj->action.position, j, a, node_level) == ORDER_START_END;
        }
        if (relied_on) later = false;
      }
      const bool counts_slot = own_mark == SPLIT_MARK_NONE || !later;
      if (later) p += (node_level - l) / 2;
      while (used_slots.count(p)) p++;
      // A line that starts within one tolerance of the previous line's end,
      // or whose start or end would be written within one tolerance of a
      // happening already written, takes the next free slot: two lines whose
      // slots differ can still meet (different rounded starts), and the
      // checker reads happenings closer than the tolerance as simultaneous.
      const double base = (double)round_to_four_decimals(b);
      for (;;) {
        s = base + (double)p * RvR.time_tolerance;
        const bool near_previous = std::fabs((float)s - (float)previous_end) < (float)RvR.time_tolerance;
        if (!near_previous && !meets_written_happening(happenings, s, duration)) break;
        do p++;
        while (used_slots.count(p));
      }
      used_slots.insert(p);
      if (counts_slot) slot = p;
      else uncounted.emplace_back(node_level, p);
      add_written_happenings(happenings, s, duration);
      previous_end = s + duration;
    }
    lines.push_back({node, l, s, duration, RvR.actions_split != 0});
  }
  return lines;
}
