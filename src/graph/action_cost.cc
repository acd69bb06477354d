#include "graph/action_cost.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_alloc.h"
#include "graph/graph_records.h"
#include "graph/numeric.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/durations.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"

namespace {

// The evaluations below read the leaves of a few expression trees from a
// level's values and store every computed node in gcomp_var_value. Copying
// all values around each evaluation made the cost of an action as expensive
// as the size of the numeric model; instead the nodes of the trees involved
// are listed, their current values saved and put back afterwards.
std::vector<int> touched;         // nodes whose current value is saved
std::vector<float> touched_saved;  // their values before the evaluation
float* snapshot = nullptr;         // values after the at-start effects
int snapshot_size = 0;

// Appends node k and every node under it (operands of gcomp_var).
void list_tree(int k) {
  while (k >= 0 && k < gnum_comp_var) {
    touched.push_back(k);
    const CompositeNumVar& n = gcomp_var[k];
    switch (n.op) {
      case FIX_NUMBER:
      case VARIABLE_OP:
      case TIME_VAR_OP:
        return;
      default:
        break;
    }
    if (n.second_op >= 0) list_tree(n.second_op);
    if (n.first_op == k) return;
    k = n.first_op;
  }
}

// Appends the nodes an effect reads and writes: its variable and the tree of
// its expression (the effect node itself lives in gcomp_var_effects).
void list_effect(int e) {
  const CompositeNumVar& n = gcomp_var_effects[e];
  list_tree(n.first_op);
  list_tree(n.second_op);
}

void save_touched() {
  touched_saved.resize(touched.size());
  for (size_t i = 0; i < touched.size(); i++) touched_saved[i] = gcomp_var_value[touched[i]];
}

void restore_touched() {
  for (size_t i = touched.size(); i-- > 0;) gcomp_var_value[touched[i]] = touched_saved[i];
}

float metric_on(const float* values) {
  if (goptimization_exp < 0) return 0.0f;
  return eval_comp_var(&gcomp_var[goptimization_exp], goptimization_exp, values);
}

// Change of the metric when action a's numeric effects apply to level l's
// values: at-start effects read the level's values, the end effects the
// values after the at-start ones; gcomp_var_value is left as it was.
float metric_change(int a, int l) {
  if (goptimization_exp < 0) return 0.0f;
  const float* level = vectlevel[l]->numeric.values;
  const EfConn& e = gef_conn[a];
  touched.clear();
  list_tree(goptimization_exp);
  if (e.sf != nullptr)
    for (int i = 0; i < e.sf->num_A_start; i++)
      if (e.sf->A_start[i] < 0) list_effect(-e.sf->A_start[i]);
  for (int i = 0; i < e.num_A; i++)
    if (e.A[i] < 0) list_effect(-e.A[i]);
  save_touched();
  for (int k : touched) gcomp_var_value[k] = level[k];
  const float before = metric_on(level);
  if (e.sf != nullptr)
    for (int i = 0; i < e.sf->num_A_start; i++) {
      const int k = -e.sf->A_start[i];
      if (k > 0) eval_comp_var(&gcomp_var_effects[k], k, level);
    }
  if (snapshot_size < gnum_comp_var || snapshot == nullptr) {
    free(snapshot);
    snapshot = graph_alloc<float>((size_t)gnum_comp_var, __LINE__);
    snapshot_size = gnum_comp_var;
  }
  for (int k : touched) snapshot[k] = gcomp_var_value[k];
  for (int i = 0; i < e.num_A; i++) {
    const int k = -e.A[i];
    if (k > 0) eval_comp_var(&gcomp_var_effects[k], k, snapshot);
  }
  const float after = metric_on(gcomp_var_value);
  restore_touched();
  return after - before;
}

bool level_exists(int l) { return l >= 0 && l <= MAX_PLAN_LENGTH && vectlevel[l] != nullptr; }

// Duration of the action of ef on level l's values, as stored; *warned
// (when given) tells whether the evaluation printed its division-by-zero
// warning (a divisor of a division node evaluated to 0).
float evaluated_duration(const EfConn* ef, int l, bool* warned) {
  touched.clear();
  list_tree(ef->dur_var);
  save_touched();
  const float* values = vectlevel[l]->numeric.values;
  const float d = eval_comp_var(&gcomp_var[ef->dur_var], ef->dur_var, values);
  if (warned != nullptr) {
    *warned = false;
    for (int k : touched) {
      const CompositeNumVar& n = gcomp_var[k];
      if (n.op != DIV_OP || n.second_op < 0) continue;
      const int op = gcomp_var[n.second_op].op;
      const float divisor = op == FIX_NUMBER || op == VARIABLE_OP ? values[n.second_op]
                            : op == TIME_VAR_OP                  ? 0.0f
                                                                 : gcomp_var_value[n.second_op];
      if (divisor == 0.0f) *warned = true;
    }
  }
  restore_touched();
  return round_duration(d);
}

// The last duration evaluated for each action, with the level and the state
// of the graph and of the levels' values it was read from: the expression
// reads nothing else.
struct DurationMemo {
  const EfConn* actions = nullptr;
  int64_t change = -1;
  int64_t values = -1;
  int32_t level = -1;
  float duration = 0.0f;
};
std::vector<DurationMemo> duration_memo;

DurationMemo* duration_memo_of(int a) {
  if (duration_memo.size() < (size_t)gnum_ef_conn) duration_memo.resize((size_t)gnum_ef_conn);
  return &duration_memo[(size_t)a];
}

// The duration expression reads the level's values at its leaves only (the
// numbers and variables under it; a time node reads nothing), and the
// evaluation leaves gcomp_var_value as it was: leaf values equal to those of
// an earlier evaluation of the same action give the same duration. The
// durations of evaluations that printed no warning are kept by action and
// leaf values (bit patterns); the table is emptied when it fills up.
struct LeafList {
  int32_t first = 0;   // into leaf_nodes
  int32_t count = -1;  // -1: not listed yet
};
struct KeptDuration {
  int32_t action = -1;  // -1: free slot
  int32_t first = 0;    // the leaf values, into kept_leaf_values
  float duration = 0.0f;
};
std::vector<LeafList> leaf_lists;
std::vector<int32_t> leaf_nodes;
// Per action, per level, the last duration the action got at that level
// from the kept durations or an evaluation that printed no warning, with
// its leaf values (bit patterns): one record of 2 + leaf count words
// (1 when set, the duration's bits, the leaf values) per level, grown to
// the levels asked about. The values at a level seldom change between two
// questions about one action there, and the record answers them without a
// look-up in the kept durations.
std::vector<std::vector<uint32_t>> level_durations;
std::vector<KeptDuration> kept_durations;  // open addressing, power-of-two size
std::vector<uint32_t> kept_leaf_values;
size_t kept_duration_count = 0;
const EfConn* kept_durations_actions = nullptr;
const CompositeNumVar* kept_durations_nodes = nullptr;
int kept_durations_num_nodes = -1;
constexpr size_t kKeptDurationsMax = 1u << 16;
std::vector<uint32_t> leaf_scratch;

void forget_kept_durations() {
  kept_durations.assign(1024, KeptDuration{});
  kept_leaf_values.clear();
  kept_duration_count = 0;
}

// The leaves of action a's duration, in the order of list_tree.
const LeafList& leaves_of(const EfConn* ef, int a) {
  if (kept_durations_actions != gef_conn || kept_durations_nodes != gcomp_var ||
      kept_durations_num_nodes != gnum_comp_var || leaf_lists.size() < (size_t)gnum_ef_conn) {
    leaf_lists.assign((size_t)gnum_ef_conn, LeafList{});
    leaf_nodes.clear();
    level_durations.assign((size_t)gnum_ef_conn, {});
    forget_kept_durations();
    kept_durations_actions = gef_conn;
    kept_durations_nodes = gcomp_var;
    kept_durations_num_nodes = gnum_comp_var;
  }
  LeafList& m = leaf_lists[(size_t)a];
  if (m.count < 0) {
    touched.clear();
    list_tree(ef->dur_var);
    m.first = (int32_t)leaf_nodes.size();
    for (int k : touched)
      if (gcomp_var[k].op == FIX_NUMBER || gcomp_var[k].op == VARIABLE_OP) leaf_nodes.push_back(k);
    m.count = (int32_t)leaf_nodes.size() - m.first;
    touched.clear();
  }
  return m;
}

// The hash of action a with leaf values `values` (bit patterns).
uint64_t leaf_hash(int a, const uint32_t* values, size_t count) {
  uint64_t h = (uint64_t)(uint32_t)a * 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < count; i++) h = (h ^ values[i]) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

// The slot of action a with the leaf values in leaf_scratch: its kept
// duration, or the free slot where it goes.
KeptDuration* duration_slot(int a) {
  const size_t mask = kept_durations.size() - 1;
  for (size_t i = (size_t)leaf_hash(a, leaf_scratch.data(), leaf_scratch.size()) & mask;; i = (i + 1) & mask) {
    KeptDuration& k = kept_durations[i];
    if (k.action < 0) return &k;
    if (k.action == a &&
        memcmp(&kept_leaf_values[(size_t)k.first], leaf_scratch.data(), leaf_scratch.size() * sizeof(uint32_t)) == 0)
      return &k;
  }
}

void keep_duration(int a, float duration) {
  if (2 * (kept_duration_count + 1) > kept_durations.size()) {
    if (kept_durations.size() >= kKeptDurationsMax) {
      forget_kept_durations();
    } else {
      std::vector<KeptDuration> old;
      old.swap(kept_durations);
      kept_durations.assign(old.size() * 2, KeptDuration{});
      const size_t mask = kept_durations.size() - 1;
      for (const KeptDuration& k : old) {
        if (k.action < 0) continue;
        const LeafList& m = leaf_lists[(size_t)k.action];
        size_t i = (size_t)leaf_hash(k.action, kept_leaf_values.data() + k.first, (size_t)m.count) & mask;
        while (kept_durations[i].action >= 0) i = (i + 1) & mask;
        kept_durations[i] = k;
      }
    }
  }
  KeptDuration* slot = duration_slot(a);
  if (slot->action < 0) {
    slot->action = a;
    slot->first = (int32_t)kept_leaf_values.size();
    kept_leaf_values.insert(kept_leaf_values.end(), leaf_scratch.begin(), leaf_scratch.end());
    kept_duration_count++;
  }
  slot->duration = duration;
}

}  // namespace

float action_cost_evaluated(int a, int l, int32_t* floor_flag) {
  if (a < 0) {
    if (floor_flag != nullptr) *floor_flag = 0;
    return 0.0f;
  }
  if (RvR.bit_vect_variable_cost_actions != nullptr && test_bit(RvR.bit_vect_variable_cost_actions, (size_t)a) &&
      level_exists(l)) {
    gef_conn[a].cost = snap_cost(metric_change(a, l));
  }
  return stored_cost(gef_conn[a].cost, floor_flag);
}

float variable_action_time(int a, int l) {
  EfConn* ef = &gef_conn[a];
  if (level_exists(l)) {
    DurationMemo* m = duration_memo_of(a);
    if (m->actions == gef_conn && m->change == ggraph_change_count && m->values == gnumeric_values_change &&
        m->level == l) {
#ifdef __SANITIZE_ADDRESS__
      const float d = evaluated_duration(ef, l, nullptr);
      if (memcmp(&d, &m->duration, sizeof d) != 0)
        tav_fatal(stdout, 1, "\nInternal error: kept duration of action %d at level %d differs\n", a, l);
#endif
      ef->duration = m->duration;
    } else {
      bool warned = false;
      const float* values = vectlevel[l]->numeric.values;
      const KeptDuration* kept = nullptr;
      const bool by_leaves = values != nullptr && ef->dur_var >= 0 && ef->dur_var < gnum_comp_var;
      uint32_t* at_level = nullptr;
      bool same_at_level = false;
      float kept_at_level = 0.0f;
      if (by_leaves) {
        const LeafList& leaves = leaves_of(ef, a);
        const size_t stride = 2 + (size_t)leaves.count;
        std::vector<uint32_t>& records = level_durations[(size_t)a];
        if (records.size() < stride * ((size_t)l + 1)) records.resize(stride * ((size_t)l + 1), 0);
        at_level = records.data() + stride * (size_t)l;
        same_at_level = at_level[0] != 0;
        const int32_t* nodes = leaf_nodes.data() + leaves.first;
        for (int32_t i = 0; same_at_level && i < leaves.count; i++)
          same_at_level = memcmp(&values[nodes[i]], &at_level[2 + i], sizeof(uint32_t)) == 0;
        if (same_at_level) {
          memcpy(&kept_at_level, &at_level[1], sizeof kept_at_level);
        } else {
          leaf_scratch.resize((size_t)leaves.count);
          for (int32_t i = 0; i < leaves.count; i++) memcpy(&leaf_scratch[(size_t)i], &values[nodes[i]], sizeof(float));
          const KeptDuration* slot = duration_slot(a);
          if (slot->action >= 0) kept = slot;
        }
      }
      if (same_at_level) {
#ifdef __SANITIZE_ADDRESS__
        bool w = false;
        const float d = evaluated_duration(ef, l, &w);
        if (w || memcmp(&d, &kept_at_level, sizeof d) != 0)
          tav_fatal(stdout, 1, "\nInternal error: duration of action %d kept at level %d for its leaf values differs\n",
                    a, l);
#endif
        ef->duration = kept_at_level;
      } else if (kept != nullptr) {
#ifdef __SANITIZE_ADDRESS__
        bool w = false;
        const float d = evaluated_duration(ef, l, &w);
        if (w || memcmp(&d, &kept->duration, sizeof d) != 0)
          tav_fatal(stdout, 1, "\nInternal error: duration of action %d kept for its leaf values differs\n", a);
#endif
        ef->duration = kept->duration;
      } else {
        ef->duration = evaluated_duration(ef, l, &warned);
        if (by_leaves && !warned) keep_duration(a, ef->duration);
      }
      if (at_level != nullptr && !same_at_level && !warned) {
        at_level[0] = 1;
        memcpy(&at_level[1], &ef->duration, sizeof(float));
        memcpy(&at_level[2], leaf_scratch.data(), leaf_scratch.size() * sizeof(uint32_t));
      }
      // An evaluation that warns is made again every time, warning again.
      if (warned) *m = DurationMemo{};
      else *m = DurationMemo{gef_conn, ggraph_change_count, gnumeric_values_change, l, ef->duration};
    }
  }
  return stored_duration(ef->duration);
}

bool action_time_is_fixed(int a) {
  return a < 0 || !RvR.durative_actions || !RvR.variable_durations || gef_conn[a].dur_rvals == nullptr;
}

float get_cond_action_cost(int c, int32_t* floor_flag) {
  if (c < 0) {
    if (floor_flag != nullptr) *floor_flag = 0;
    return 0.0f;
  }
  return stored_cost(gcondef_conn[c].cost, floor_flag);
}
