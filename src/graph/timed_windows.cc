#include "graph/timed_windows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/ordering.h"
#include "graph/time.h"
#include "grounding/connectivity.h"
#include "grounding/inst_pre.h"
#include "grounding/timed.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "model/queries.h"
#include "grounding/ground_output.h"

float slack_vect[MAX_PLAN_LENGTH];

namespace {

// The times at which an action reads a timed condition; each has a window
// slot of its own (see window_slot). The choices rescan every condition from
// the window its slot took last until none moves: the running start only
// grows, so they end at the earliest start at which each condition has a
// window, and conditions on one fact at start and at end may take two.
enum PrecKind { AT_START, OVER_ALL, AT_END };
constexpr int kPrecKinds = 3;

int window_slot(PrecKind kind, int row) { return (int)kind * gnum_timed_facts + row; }
int slot_row(int slot) { return slot % gnum_timed_facts; }

// Scratch window choice of search_for_pc_intervals and
// find_temporal_interval, one entry per slot.
std::vector<int32_t> chosen;

// One timed precondition of an action.
struct TimedPrec {
  int fact;
  PrecKind kind;
};

// The timed preconditions of an action in scan order (at start, over all,
// at end), negative entries and facts without a window row left out.
std::vector<TimedPrec> prec_scratch;

void collect_timed_preconds(int action) {
  prec_scratch.clear();
  const TimedPreconds* tp = gef_conn[action].timed_preconds;
  if (tp == nullptr) return;
  auto add = [](const int32_t* list, int n, PrecKind kind) {
    for (int i = 0; i < n; i++) {
      int f = list[i];
      if (f < 0 || ginterval_idx[f] < 0) continue;  // not a timed fact: no row
      prec_scratch.push_back({f, kind});
    }
  };
  add(tp->PC_start, tp->num_PC_start, AT_START);
  add(tp->PC_overall, tp->num_PC_overall, OVER_ALL);
  add(tp->PC_end, tp->num_PC_end, AT_END);
}

// The separation kept between a timed literal and a condition that reads
// its fact: the condition of a happening at the literal's very time would
// interfere with it.
double literal_separation() { return RvR.time_tolerance > 0 ? RvR.time_tolerance : 0.0; }

// A plan file writes its times on a grid: with four decimals (units of
// 0.0001), or as whole numbers where it lists instant actions alone (the
// file of a domain without durative actions). Its checker judges those
// times against the literals' times as the problem gives them, which may
// fall between two grid points.
bool whole_number_file() { return !RvR.durative_actions && RvR.xml_addition_info == 0; }
double units_per_second() { return whole_number_file() ? 1.0 : 10000.0; }

// The grid unit a graph time is written at. "%.4f" rounds the exact binary
// value to the nearest unit, ties to even, and t * 10000 is exact in
// double; a file of whole numbers rounds, with "%.0f", the time rounded to
// four decimals.
int64_t written_units(float t) {
  if (whole_number_file()) return (int64_t)std::nearbyint((double)round_to_four_decimals(t));
  return (int64_t)std::nearbyint((double)t * 10000.0);
}

// The first grid unit at or after the exact time t, and the last at or
// before it; a time a hair off a grid point (double noise of a decimal
// written on the grid) counts as on it.
double hair(double units) { return 1e-6 + std::fabs(units) * 1e-15; }
int64_t units_at_or_after(double t) {
  const double u = t * units_per_second();
  return (int64_t)std::ceil(u - hair(u));
}
int64_t units_at_or_before(double t) {
  const double u = t * units_per_second();
  return (int64_t)std::floor(u + hair(u));
}

// The graph time nearest to grid unit u that is written at u or later.
float time_at_or_after(int64_t u) {
  float t = (float)((double)u / units_per_second());
  while (written_units(t) < u) t = std::nextafter(t, HUGE_VALF);
  return t;
}

constexpr int64_t kNoBound = INT64_MAX;

// The first written time, in grid units, at which a happening may read the
// fact of a window that a literal opens at `open`, and the last before the
// literal that closes it at `close`. The planner keeps its separation from
// the literals on its own times, and the file rounds those to the nearest
// four-decimal point, half a unit closer at most: a written time keeps more
// than the separation less that half unit, where the separation is the
// larger, and the whole separation otherwise (and in a file of whole
// numbers).
constexpr double kHalfUnit = 0.00005;
bool whole_separation(double sep) { return sep <= kHalfUnit || whole_number_file(); }
int64_t first_read_unit(double open) {
  const double sep = literal_separation();
  if (whole_separation(sep)) return units_at_or_after(open + sep);
  const double u = (open + sep - kHalfUnit) * units_per_second();
  return (int64_t)std::floor(u + hair(u)) + 1;
}
int64_t last_read_unit(double close) {
  const double sep = literal_separation();
  if (whole_separation(sep)) return units_at_or_before(close - sep);
  const double u = (close - sep + kHalfUnit) * units_per_second();
  return (int64_t)std::ceil(u - hair(u)) - 1;
}

// How a window's bounds go to the grid. INWARD: the opening rounds up and
// the closing down, so every written time inside lies inside the window at
// the literals' exact times, clear of them by the separation as written;
// the plan takes these. OUTWARD: the literals' exact times rounded the
// other way, without the separation, so that a start that fits between
// them has a grid point that fits these bounds (whether the written times
// alone lost a fit).
enum class Rounding { INWARD, OUTWARD };

// The written starts, in grid units, that window w allows an action of
// written duration `du` units holding a precondition of kind `kind`: from
// `lo` to `hi`. At-start and at-end conditions are read by the action's
// happenings and keep the separation from the literals that open and close
// the window; an over-all condition is read strictly between them, so the
// action may start as the window opens and end as it closes.
struct StartBounds {
  int64_t lo, hi;
};
StartBounds start_bounds(const TimedInterval& w, PrecKind kind, int64_t du, Rounding rounding) {
  // The opening bounds the time the condition is first read, the closing the
  // last: the end for an at-end condition, the end for an over-all one too.
  const int64_t first_read = kind == AT_END ? du : 0;
  const int64_t last_read = kind == AT_START ? 0 : du;
  const bool separated = kind != OVER_ALL && rounding == Rounding::INWARD;
  StartBounds b{-kNoBound, kNoBound};
  if (w.start >= 0.0f) {
    const int64_t open = separated                       ? first_read_unit(w.exact_start)
                         : rounding == Rounding::INWARD ? units_at_or_after(w.exact_start)
                                                        : units_at_or_before(w.exact_start);
    b.lo = open - first_read;
  }
  if (w.end >= 0.0f) {
    const int64_t close = separated                       ? last_read_unit(w.exact_end)
                          : rounding == Rounding::INWARD ? units_at_or_before(w.exact_end)
                                                         : units_at_or_after(w.exact_end);
    b.hi = close - last_read;
  }
  return b;
}

// Scans the windows of the precondition's row from `first` on with running
// start t; the index of the window taken, or -1 when none holds it. A start
// before the window's first start moves up to it; the window is taken when
// the start is not after its last.
int scan_windows(const TimedPrec& p, float d, int first, float& t, Rounding rounding = Rounding::INWARD) {
  int row = ginterval_idx[p.fact];
  const TimedInterval* windows = gtimed_fct_vect[row];
  const int64_t du = written_units(d);
  for (int j = first < 0 ? 0 : first; j < gnum_tmd_interval[row]; j++) {
    const StartBounds b = start_bounds(windows[j], p.kind, du, rounding);
    if (written_units(t) < b.lo) t = time_at_or_after(b.lo);
    if (written_units(t) <= b.hi) return j;
  }
  return -1;
}

void fill_windows(int* windows, int value) {
  for (int k = 0; k < timed_window_slots(); k++) windows[k] = value;
}

// Whether slot k of `windows` holds a window that a slot of the same row
// before it holds too: the action is listed in that window once.
bool window_repeated(const int* windows, int k) {
  for (int j = slot_row(k); j < k; j += gnum_timed_facts)
    if (windows[j] == windows[k]) return true;
  return false;
}

// The window choice of a candidate for the preconditions of prec_scratch
// from start t, in `chosen`, one entry per slot (-2: no window holds the
// condition's fact); the number of preconditions without a window.
int choose_candidate_windows(float d, float& t, Rounding rounding, bool trace) {
  chosen.assign((size_t)timed_window_slots(), -1);
  int unsupported = 0;
  bool first_pass = true;
  bool changed = true;
  while (changed) {
    changed = false;
    for (const TimedPrec& p : prec_scratch) {
      const size_t k = (size_t)window_slot(p.kind, ginterval_idx[p.fact]);
      if (chosen[k] == -2) continue;
      int j = scan_windows(p, d, first_pass ? 0 : chosen[k], t, rounding);
      if (j < 0) {
        unsupported++;
        chosen[k] = -2;
        changed = true;
        if (trace) printf("\nNo temporal interval found for %s", print_ft_name_string(p.fact, temp_name));
        continue;
      }
      if (j != chosen[k]) {
        chosen[k] = j;
        changed = true;
      }
    }
    first_pass = false;
  }
  return unsupported;
}

// After a candidate found no windows from `time` on: notes whether it would
// have found some at the literals' exact times (gwindows_fit_off_grid_only).
// The choice in `chosen` is kept.
void note_fit_off_grid(float d, float time) {
  if (gwindows_fit_off_grid_only) return;
  const std::vector<int32_t> kept = chosen;
  float t = time;
  if (choose_candidate_windows(d, t, Rounding::OUTWARD, false) == 0) gwindows_fit_off_grid_only = true;
  chosen = kept;
}

bool has_timed_preconds(int action) {
  return action >= 0 && gef_conn[action].timed_preconds != nullptr;
}

std::vector<int> kept_windows;

void print_name(int action) {
  print_op_name(action);
}

// Queues a level for the slack sweep (capacity checked).
void queue_level(int level) {
  if (level >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  if (level >= 0 && prop_level_index[level] < 0) prop_level_index[level] = (int16_t)level;
}

float start_of(const ActionNode& node) {
  return node.time_f - get_action_time(node.position, *node.level);
}

// The latest happening of plan action b that reads window w of row r: its
// end for an over-all or at-end condition, else its start for an at-start
// one; Nowhere when b uses the window at no time.
enum class ReadAt { Start, End, Nowhere };
ReadAt window_read_at(const ActionNode& b, int r, int w) {
  if (b.PC_interval == nullptr) return ReadAt::Nowhere;
  if (b.PC_interval[window_slot(AT_END, r)] == w || b.PC_interval[window_slot(OVER_ALL, r)] == w) return ReadAt::End;
  if (b.PC_interval[window_slot(AT_START, r)] == w) return ReadAt::Start;
  return ReadAt::Nowhere;
}

}  // namespace

int timed_window_slots() { return kPrecKinds * gnum_timed_facts; }

void clear_window_choice(int* windows) { fill_windows(windows, -1); }

int latest_window_of_row(const int* windows, int r) {
  int latest = -1;
  for (int k = r; k < timed_window_slots(); k += gnum_timed_facts)
    if (windows[k] > latest) latest = windows[k];
  return latest;
}

float find_temporal_interval(ActionNode* act, int* delaying_fact, float time) {
  int a = act->position;
  if (!has_timed_preconds(a)) return time;
  int level = *act->level;
  if (RvR.info_search > 2 && RvR.verbose) {
    printf("\n");
    print_name(a);
    printf("\nSearching temporal interval (time = %f) ...", time);
  }
  if (act->PC_interval == nullptr) {
    act->PC_interval = tav_alloc<int32_t>((size_t)timed_window_slots(), "timed_windows", __LINE__);
    fill_windows(act->PC_interval, -1);
  }
  chosen.assign((size_t)timed_window_slots(), -1);
  if (delaying_fact != nullptr) *delaying_fact = -1;
  collect_timed_preconds(a);
  float d = get_action_time(a, level);
  float t = time;
  bool failed = false;
  bool first_pass = true;
  bool changed = true;
  while (changed && !failed) {
    changed = false;
    for (const TimedPrec& p : prec_scratch) {
      const size_t k = (size_t)window_slot(p.kind, ginterval_idx[p.fact]);
      int j = scan_windows(p, d, first_pass ? 0 : chosen[k], t);
      if (j < 0) {
        insert_unsup_timed_fact(p.fact, level);
        failed = true;
        continue;
      }
      if (j != chosen[k]) {
        chosen[k] = j;
        changed = true;
        if (delaying_fact != nullptr && *delaying_fact < 0 && time < t) *delaying_fact = p.fact;
      }
    }
    first_pass = false;
  }
  if (failed) return -1.0f;
  std::copy(chosen.begin(), chosen.end(), act->PC_interval);
  insert_timed_vect_data(act->PC_interval, act->level);
  if (RvR.info_search > 2 && RvR.verbose) {
    printf("found --> Time Start = %f", t);
    printf("\n******************************");
    printf("\nIntervalli per le precondizioni dell'azione : ");
    for (int k = 0; k < timed_window_slots(); k++) {
      int w = act->PC_interval[k];
      if (w < 0 || window_repeated(act->PC_interval, k)) continue;
      const TimedInterval& win = gtimed_fct_vect[slot_row(k)][w];
      printf("\n");
      print_ft_name(win.fact);
      printf(" Start : %f  End : %f", win.start, win.end);
    }
  }
  return t;
}

bool written_start_fits_windows(const ActionNode* act, long long start_units) {
  const int a = act->position;
  if (!has_timed_preconds(a)) return true;
  collect_timed_preconds(a);
  const int64_t du = written_units(get_action_time(a, *act->level));
  for (const TimedPrec& p : prec_scratch) {
    const int row = ginterval_idx[p.fact];
    bool fits = false;
    for (int j = 0; j < gnum_tmd_interval[row] && !fits; j++) {
      const StartBounds b = start_bounds(gtimed_fct_vect[row][j], p.kind, du, Rounding::INWARD);
      fits = b.lo <= start_units && start_units <= b.hi;
    }
    if (!fits) return false;
  }
  return true;
}

float rechoose_temporal_interval(ActionNode* act, float time) {
  if (act->PC_interval != nullptr) {
    kept_windows.assign(act->PC_interval, act->PC_interval + timed_window_slots());
  } else {
    kept_windows.assign((size_t)timed_window_slots(), -1);
  }
  float g = find_temporal_interval(act, nullptr, time);
  if (g < 0) return -1.0f;
  // The action leaves every window it no longer uses, at any time it reads
  // the fact; find_temporal_interval has already entered it in the windows
  // now chosen.
  if (act->PC_interval != nullptr) {
    for (int k = 0; k < timed_window_slots(); k++)
      for (int j = slot_row(k); j < timed_window_slots(); j += gnum_timed_facts)
        if (kept_windows[(size_t)k] == act->PC_interval[j]) kept_windows[(size_t)k] = -1;
    remove_timed_vect_data(kept_windows.data(), act->level);
  }
  return g;
}

float check_time_interval(ActionNode* act, float time) {
  int a = act->position;
  float s = act->time_f - get_action_time(a, *act->level);
  float g = rechoose_temporal_interval(act, time);
  if (g < 0) return -1.0f;
  if (g <= s && has_timed_preconds(a)) remove_all_unsup_tmd_of_act(act);
  return g;
}

float search_for_pc_intervals(int action, int level, int* unsupported, float time) {
  *unsupported = 0;
  if (!has_timed_preconds(action)) return time;
  bool trace = RvR.info_search > 2 && RvR.verbose;
  if (trace) {
    for (int copy = 0; copy < 2; copy++) {
      printf(copy == 0 ? "\n\n********* >< Evaluate time interval for preconds of %s >< *********"
                       : "\n\n******** >< Evaluate time interval for preconds of %s >< *********",
             print_op_name_string(action, temp_name));
      printf("\n ----> Time : %.2f", time);
    }
  }
  collect_timed_preconds(action);
  float d = get_action_time(action, level);
  float t = time;
  *unsupported = choose_candidate_windows(d, t, Rounding::INWARD, trace);
  if (*unsupported > 0) note_fit_off_grid(d, time);
  if (trace) {
    for (const TimedPrec& p : prec_scratch) {
      const int row = ginterval_idx[p.fact];
      static const char* const kWhen[kPrecKinds] = {"at start", "over all", "at end"};
      printf("\nTemporal interval associated to %s %s : ", print_ft_name_string(p.fact, temp_name), kWhen[p.kind]);
      int w = chosen[(size_t)window_slot(p.kind, row)];
      if (w < 0) printf("ANY");
      else printf("%.2f - %.2f", gtimed_fct_vect[row][w].start, gtimed_fct_vect[row][w].end);
    }
    printf("\nTime for action %s level %d : %.2f", print_op_name_string(action, temp_name), level,
           *unsupported > 0 ? -1.0f : t);
    printf("\nNumber of incons : %d", *unsupported);
    printf("\n****** >< ****************** >< ******");
  }
  return *unsupported == 0 ? t : -1.0f;
}

void update_timed_vect_data(const int* windows, int* level, int mode) {
  if (mode == 1) insert_timed_vect_data(windows, level);
  else remove_timed_vect_data(windows, level);
}

void insert_timed_vect_data(const int* windows, int* level) {
  ActionNode* ref = &vectlevel[*level]->action;
  for (int k = 0; k < timed_window_slots(); k++) {
    const int r = slot_row(k);
    int w = windows[k];
    if (w < 0 || w >= gnum_tmd_interval[r]) continue;
    TimedInterval& win = gtimed_fct_vect[r][w];
    if (win.act_PC == nullptr)
      win.act_PC = tav_alloc<ActionNode*>(MAX_NUM_ACTIONS, "timed_windows", __LINE__);
    bool present = false;
    for (int i = 0; i < win.num_act_PC && !present; i++) present = win.act_PC[i] == ref;
    if (present) {
      if (RvR.info_search > 4 && RvR.verbose) {
        printf("\nAction already inserted : ");
        print_op_name(ref->position);
      }
      continue;
    }
    if (win.num_act_PC >= MAX_NUM_ACTIONS) tav_capacity_exceeded("for the actions of a window", "MAX_NUM_ACTIONS");
    win.act_PC[win.num_act_PC++] = ref;
  }
}

void remove_timed_vect_data(const int* windows, int* level) {
  ActionNode* ref = &vectlevel[*level]->action;
  for (int k = 0; k < timed_window_slots(); k++) {
    const int r = slot_row(k);
    int w = windows[k];
    if (w < 0 || w >= gnum_tmd_interval[r] || window_repeated(windows, k)) continue;
    TimedInterval& win = gtimed_fct_vect[r][w];
    if (win.num_act_PC <= 0) {
      printf("\nError : num_act_PC <= 0 for interval %d in timed fact %s", w,
             print_ft_name_string(win.fact, temp_name));
      continue;
    }
    // Find the reference first: an action that is not in the list leaves
    // the other actions' entries alone.
    int at = -1;
    for (int i = 0; i < win.num_act_PC && at < 0; i++)
      if (win.act_PC[i] == ref) at = i;
    if (at < 0) continue;
    win.num_act_PC--;
    win.act_PC[at] = win.act_PC[win.num_act_PC];
    win.act_PC[win.num_act_PC] = nullptr;
  }
}

void slack_fact_from_act(const Inconsistence* incons) {
  int f = incons->fact;
  int L = *incons->level;
  if (L < 0 || L >= RvR.curr_plan_length || vectlevel[L]->action.position < 0) {
    for (int r = 0; r < gnum_timed_facts; r++)
      for (int w = 0; w < gnum_tmd_interval[r]; w++) gtimed_fct_vect[r][w].slack = FLT_MAX;
    return;
  }
  reset_propagation_vect();
  for (int l = 0; l < MAX_PLAN_LENGTH; l++) slack_vect[l] = -1.0f;
  ActionNode& a = vectlevel[L]->action;
  if (is_fact_in_preconditions(a.position, f) || is_fact_in_preconditions_overall(a.position, f)) {
    slack_vect[L] = start_of(a);
  } else if (is_fact_in_preconditions_end(a.position, f)) {
    slack_vect[L] = a.time_f;
  } else {
    printf("\nError (in slack_fact_from_act) : %s %d", print_ft_name_string(f, temp_name), f);
    printf("is not precondition of %s at level %d", print_op_name_string(a.position, temp_name), L);
  }
  queue_level(L);
  for (int j = L; j < RvR.curr_plan_length; j++) {
    if (prop_level_index[j] < 0) continue;
    if (vectlevel[j]->action.position >= 0) compute_slack(&vectlevel[j]->action);
    prop_level_index[j] = -1;
  }
  if (RvR.info_search > 4 && RvR.verbose) {
    printf("\n\n numtry %d PRINT SLACK of %s of level %d\n", num_try, print_ft_name_string(f, temp_name), L);
    for (int l = 0; l < RvR.curr_plan_length; l++) {
      if (slack_vect[l] < 0 || vectlevel[l]->action.position < 0) continue;
      printf("slack among %s ", print_ft_name_string(f, temp_name));
      printf("and action %s of level %d is %.2f\n",
             print_op_name_string(vectlevel[l]->action.position, temp_name), l, slack_vect[l]);
    }
  }
  for (int r = 0; r < gnum_timed_facts; r++) {
    reset_bitarray(gtimed_fct_bitarray[r], (size_t)gnum_tmd_interval_block[r]);
    for (int w = 0; w < gnum_tmd_interval[r]; w++) {
      TimedInterval& win = gtimed_fct_vect[r][w];
      win.slack = FLT_MAX;
      for (int i = 0; i < win.num_act_PC; i++) {
        const ActionNode* b = win.act_PC[i];
        if (b == nullptr || b->position < 0) continue;  // empty slot
        int Lb = *b->level;
        if (Lb < 0 || Lb >= RvR.curr_plan_length) continue;
        float e = win.end;
        float v;
        const ReadAt read = window_read_at(*b, r, w);
        if (read == ReadAt::End) {
          if (!(e - b->time_f > 0)) continue;
          v = e + slack_vect[Lb] - b->time_f;
        } else if (read == ReadAt::Start) {
          if (!(e - start_of(*b) > 0)) continue;
          v = slack_vect[Lb] + e - start_of(*b);
        } else {
          printf("\nError : Timed fact %s isn't a precondition of ", print_ft_name_string(win.fact, temp_name));
          print_op_name(b->position);
          continue;
        }
        if (v < win.slack) {
          win.slack = v;
          set_bit(gtimed_fct_bitarray[r], (size_t)w);
        }
      }
    }
  }
}

void compute_slack(ActionNode* act) {
  int La = *act->level;
  int a = act->position;
  if (a < 0 || !holds_ordering_slot(act)) return;
  float da = get_action_time(a, La);
  for (int i = La + 1; i < RvR.curr_plan_length; i++) {
    ActionNode& b = vectlevel[i]->action;
    if (b.position < 0 || !holds_ordering_slot(&b)) continue;
    int m = ordering_kind(act->ord_pos, b.ord_pos);
    int k;
    if (m == ORDER_END_START) {
      k = m;
    } else {
      float db = get_action_time(b.position, i);
      int k0 = m;
      if (db > da && (m == ORDER_SS_AND_EE || m == ORDER_START_START)) k0 = ORDER_START_START;
      else if (db <= da && (m == ORDER_SS_AND_EE || m == ORDER_END_END)) k0 = ORDER_END_END;
      k = get_causal_constraint_type(a, La, b.position, i, k0);
    }
    if (k <= 0) continue;
    if (RvR.info_search > 4 && RvR.verbose) {
      printf("\n%s ", print_op_name_string(a, temp_name));
      printf("is ordered with %s [%d]", print_op_name_string(b.position, temp_name), k);
    }
    float gap;
    switch (k) {
      case ORDER_END_START: gap = start_of(b) - act->time_f; break;
      case ORDER_END_END: gap = b.time_f - act->time_f; break;
      case ORDER_START_START: gap = start_of(b) - start_of(*act); break;
      default: gap = start_of(*act) - b.time_f; break;
    }
    queue_level(i);
    float v = gap + slack_vect[La];
    if (slack_vect[i] <= 0 || slack_vect[i] > v) {
      slack_vect[i] = v;
      if (RvR.info_search > 4 && RvR.verbose) printf("\nslack assigned %.2f", v);
    }
  }
}

float start_time_respect_to_mutex_constraint(int action, int level) {
  float result = 0.0f;
  if (level <= 0) return result;
  float d = get_action_time(action, level);
  for (int i = level - 1; i >= 0; i--) {
    const ActionNode& b = vectlevel[i]->action;
    if (b.position < 0 || b.w_is_used <= 0) continue;
    if (check_mutex_action(action, i) < 0) continue;
    float db = get_action_time(b.position, i);
    float end_b = b.time_f;
    float start_b = end_b - db;
    float bound;
    if (RvR.advanced_time <= 1) {
      bound = end_b;
    } else {
      switch (Econstraint_type(b.position, i, action, -1)) {
        case ORDER_END_START: bound = end_b; break;
        case ORDER_SS_AND_EE: bound = db > d ? end_b - d : start_b; break;
        case ORDER_END_END: bound = end_b - d; break;
        case ORDER_START_START: bound = start_b; break;
        case ORDER_START_END: bound = start_b - d; break;
        default: continue;
      }
    }
    if (bound > result) result = bound;
  }
  return result;
}

namespace {

bool is_timed_goal(int f) {
  return f >= 0 && f < gnum_ft_conn && gft_conn[f].fact_type == FT_TIMED && ginitial_timed != nullptr;
}

}  // namespace

bool timed_goal_holds(int f) {
  double literal = 0.0;
  bool literal_adds = false;
  if (!is_timed_goal(f) || !last_timed_literal_on(f, &literal, &literal_adds)) return true;
  // The latest happening of a plan action on f as the plan file writes it
  // (grid units), and what happens to f then.
  bool any = false, adds = false, deletes = false;
  int64_t latest = 0;
  auto event = [&](int64_t t, bool add) {
    if (!any || t > latest) {
      latest = t;
      adds = deletes = false;
    } else if (t < latest) {
      return;
    }
    any = true;
    (add ? adds : deletes) = true;
  };
  for (int l = 0; l < RvR.curr_plan_length && l < MAX_PLAN_LENGTH; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    const ActionNode& act = lev->action;
    const int a = act.position;
    if (a < 0 || act.w_is_used <= 0) continue;
    const float d = get_action_time(a, l);
    const int64_t start = written_units(act.time_f - d);
    // A file of whole numbers lists instant actions: their effects happen
    // at the time written.
    const int64_t end = whole_number_file() ? start : start + written_units(d);
    if (is_fact_in_additive_effects_start(a, f)) event(start, true);
    if (is_fact_in_delete_effects_start(a, f)) event(start, false);
    if (is_fact_in_additive_effects(a, f)) event(end, true);
    if (is_fact_in_delete_effects(a, f)) event(end, false);
  }
  const double sep = literal_separation();
  if (!any || latest <= units_at_or_before(literal - sep)) return literal_adds;
  if (latest >= units_at_or_after(literal + sep)) return adds && !deletes;
  return false;
}

namespace {

// Whether a level above `level` holds a plan action that adds f.
bool added_above(int f, int level) {
  for (int l = level + 1; l < RvR.curr_plan_length && l < MAX_PLAN_LENGTH; l++) {
    if (vectlevel[l] == nullptr) continue;
    const ActionNode& act = vectlevel[l]->action;
    if (act.position >= 0 && act.w_is_used > 0 &&
        (is_fact_in_additive_effects(act.position, f) || is_fact_in_additive_effects_start(act.position, f)))
      return true;
  }
  return false;
}

// Calls visit(level, f) for each goal fact and each condition of a goal
// action of the plan (a disjunct of the goal, which must hold at the end
// of the plan as a goal fact does), with the level whose fact node holds
// it; stops at the first call that returns false.
template <typename Visit>
bool for_each_goal_condition(Visit visit) {
  for (int i = 0; i < ggoal_state.num_facts; i++)
    if (!visit(RvR.curr_plan_length, ggoal_state.facts[i])) return false;
  for (int l = 0; l < RvR.curr_plan_length && l < MAX_PLAN_LENGTH; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    const int a = lev->action.position;
    if (a < 0 || lev->action.w_is_used <= 0 || !is_artificial_action(a)) continue;
    for (int i = 0; i < gef_conn[a].num_PC; i++)
      if (!visit(l, gef_conn[a].PC[i])) return false;
  }
  return true;
}

// Whether goal f must hold at the end of this plan: a goal fact, or a
// condition of a goal action of the plan.
bool needed_at_end(int f) {
  return !for_each_goal_condition([f](int, int g) { return g != f; });
}

}  // namespace

float timed_goal_readd_bound(const ActionNode* n, float d) {
  const int a = n->position;
  if (!RvR.timed_facts || a < 0) return 0.0f;
  const EfConn& ef = gef_conn[a];
  float bound = 0.0f;
  auto consider = [&](int f, bool at_start) {
    double literal = 0.0;
    if (!goal_made_false_by_literal(f, &literal) || !needed_at_end(f) || added_above(f, *n->level)) return;
    // Written one separation after the literal; an end add is written at
    // the start plus the duration (at the start in a file of whole numbers).
    int64_t u = units_at_or_after(literal + literal_separation());
    if (!at_start && !whole_number_file()) u -= written_units(d);
    bound = std::max(bound, time_at_or_after(u));
  };
  for (int i = 0; i < ef.num_A; i++) consider(ef.A[i], false);
  if (ef.sf != nullptr)
    for (int i = 0; i < ef.sf->num_A_start; i++) consider(ef.sf->A_start[i], true);
  return bound;
}

bool timed_goals_hold() {
  return for_each_goal_condition([](int, int f) { return timed_goal_holds(f); });
}

int list_unheld_timed_goals() {
  if (ginitial_timed == nullptr || RvR.curr_plan_length < 0 || RvR.curr_plan_length > MAX_PLAN_LENGTH) return 0;
  int listed = 0;
  for_each_goal_condition([&listed](int l, int f) {
    GraphLevel* level = vectlevel[l];
    if (level == nullptr || !is_timed_goal(f) || timed_goal_holds(f)) return true;
    if (insert_unheld_timed_goal(&level->fact[f])) listed++;
    return true;
  });
  return listed;
}
