/*
 * Builds the connectivity graph from the grounded action list. Each action's effects are merged
 * into groups (gef_conn) of effects with the same condition set, each group holding its
 * preconditions, adds and deletes. Each action (gop_conn) lists its groups and, per group, the
 * groups it implies. Each fact (gft_conn) gets reverse lists of the groups that need, add or
 * delete it. Fact lists are built in two passes: build_groups first counts the entries per fact,
 * then build_connectivity_graph allocates lists of those sizes, zeroes the counters and uses them
 * again as fill positions. The per-group bit sets in RvR are widened through set_num_ef_conn each
 * time a group is added, so they always cover gnum_ef_conn groups.
 */
#include "grounding/connectivity.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "pddl/pddl.h"
#include "base/settings.h"
#include "grounding/relevant.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "base/bits.h"
#include "grounding/plops.h"
#include "grounding/ground_output.h"

// One entry per relevant fact; its PC, A and D lists hold group indices into gef_conn, not action
// indices.
FtConn* gft_conn = nullptr;
uint64_t gft_level_version = 0;
int gnum_ft_conn = 0;
int gextended_ft_conn = 0;
int max_num_ftconn = 0;
EfConn* gef_conn = nullptr;
int gnum_ef_conn = 0;
int gextended_ef_conn = 0;
int max_num_efconn = 0;
// Index of the first group made from a suspected action, 0 while none is found; only groups below
// it enter the fact lists.
int gfirst_suspected_ef_conn = 0;
// A set over no group still has one word.
int gef_set_words = 1;
OpConn* gop_conn = nullptr;
int gnum_op_conn = 0;
CondEfConn* gcondef_conn = nullptr;
int gnum_condef_conn = 0;
CondFtConn* gcondft_conn = nullptr;
int gnum_condft_conn = 0;
// Counts effects with conditions, and only while conditional effects are enabled; it sizes
// gcondef_conn.
int lnum_cond_effects = 0;

bool cond_eff_is_enabled() { return RvR.cond_effects_enabled != 0; }

static int32_t* alloc_list(int n) { return tav_alloc<int32_t>(n, "connectivity", __LINE__); }

// Appends `value` unless the list already holds it.
static void add_unique(int32_t* list, int32_t* count, int32_t value) {
  // Linear scan per value; callers size the list to the total of all inputs before repeats are
  // dropped, so the count never passes the capacity.
  for (int i = 0; i < *count; i++)
    if (list[i] == value) return;
  list[(*count)++] = value;
}

// Same condition set: every condition of b is among a's, and as many.
static bool same_conditions(const ActionEffect* a, const ActionEffect* b) {
  if (a->num_conditions != b->num_conditions) return false;
  for (int i = 0; i < b->num_conditions; i++)
    if (!list_contains(a->conditions, a->num_conditions, b->conditions[i])) return false;
  return true;
}

// Sizes the lists of group e: A holds `a` plus the group's at-end adds, PC holds `p` plus its
// at-start preconditions. Start-time effects and over-all and at-end conditions go to SpecialFacts
// lists, which are made only when one of those counts is nonzero.
void new_ef_conn(EfConn* e, int p, int a, int d) {
  const int ef = (int)(e - gef_conn);
  e->A = alloc_list(a + get_num_of_effects_of(ef, WHEN_AT_END, true));
  e->D = alloc_list(d);
  const int start_adds = get_num_of_effects_of(ef, WHEN_AT_START, true);
  const int start_dels = get_num_of_effects_of(ef, WHEN_AT_START, false);
  if ((start_adds > 0 || start_dels > 0) && e->sf == nullptr) e->sf = new_SpecialFacts();
  if (start_adds > 0) e->sf->A_start = alloc_list(start_adds);
  if (start_dels > 0) e->sf->D_start = alloc_list(start_dels);
  e->PC = alloc_list(p + get_num_of_preconds_of(ef, WHEN_AT_START));
  const int overall = get_num_of_preconds_of(ef, WHEN_OVER_ALL);
  const int at_end = get_num_of_preconds_of(ef, WHEN_AT_END);
  // The second check reuses the SpecialFacts already made for start effects, so a group gets at
  // most one.
  if ((overall > 0 || at_end > 0) && e->sf == nullptr) e->sf = new_SpecialFacts();
  if (overall > 0) e->sf->PC_overall = alloc_list(overall);
  if (at_end > 0) e->sf->PC_end = alloc_list(at_end);
  e->suspected = 0;
}

// First pass of create_conditional_fact: counts how many conditional groups use each fact;
// negative entries are skipped.
void calc_num_conditional_fact() {
  for (int n = 0; n < gnum_condef_conn; n++) {
    const CondEfConn* c = &gcondef_conn[n];
    for (int i = 0; i < c->num_PC; i++)
      if (c->PC[i] >= 0) gcondft_conn[c->PC[i]].num_PC++;
    for (int i = 0; i < c->num_A; i++)
      if (c->A[i] >= 0) gcondft_conn[c->A[i]].num_A++;
    for (int i = 0; i < c->num_D; i++)
      if (c->D[i] >= 0) gcondft_conn[c->D[i]].num_D++;
  }
}

void create_conditional_fact() {
  calc_num_conditional_fact();
  for (int f = 0; f < gnum_condft_conn; f++) {
    CondFtConn* c = &gcondft_conn[f];
    if (c->num_PC > 0) c->PC = alloc_list(c->num_PC);
    if (c->num_A > 0) c->A = alloc_list(c->num_A);
    if (c->num_D > 0) c->D = alloc_list(c->num_D);
    // Counts go back to 0 so the second pass uses them as fill positions; afterwards each count
    // equals the first pass's again, e.g. a fact counted 3 times ends with num_PC = 3 and three
    // entries.
    c->num_PC = c->num_A = c->num_D = 0;
  }
  for (int n = 0; n < gnum_condef_conn; n++) {
    const CondEfConn* c = &gcondef_conn[n];
    for (int i = 0; i < c->num_PC; i++)
      if (c->PC[i] >= 0) gcondft_conn[c->PC[i]].PC[gcondft_conn[c->PC[i]].num_PC++] = n;
    for (int i = 0; i < c->num_A; i++)
      if (c->A[i] >= 0) gcondft_conn[c->A[i]].A[gcondft_conn[c->A[i]].num_A++] = n;
    for (int i = 0; i < c->num_D; i++)
      if (c->D[i] >= 0) gcondft_conn[c->D[i]].D[gcondft_conn[c->D[i]].num_D++] = n;
  }
}

namespace {
// A set never allocated stays null; the new words are zeroed so the added groups start out of the
// set.
uint32_t* grow_set(uint32_t* set, int old_words, int new_words) {
  if (set == nullptr) return nullptr;
  uint32_t* p = static_cast<uint32_t*>(tav_realloc(set, (size_t)new_words, sizeof(uint32_t), "connectivity", __LINE__));
  for (int w = old_words; w < new_words; w++) p[w] = 0;
  return p;
}
}  // namespace

// Grows the three per-group bit sets of RvR to hold `count` groups; it never shrinks them, as it
// returns when the needed words do not exceed gef_set_words.
void reserve_ef_sets(int count) {
  const int words = (int)bit_words((size_t)(count > 0 ? count : 0));
  if (words <= gef_set_words) return;
  for (uint32_t** set : {&RvR.bit_vect_numeric_actions, &RvR.bit_vect_variable_cost_actions,
                         &RvR.bit_vect_timed_prec_actions})
    *set = grow_set(*set, gef_set_words, words);
  gef_set_words = words;
}

uint32_t* alloc_ef_set() {
  // A count set without this module (a hand-built model) still gets a set
  // that holds it, and the other sets follow.
  if (gnum_ef_block > gef_set_words) reserve_ef_sets(gnum_ef_block * 32 - 1);
  // The new set has gef_set_words words, the same width as the three RvR sets.
  return alloc_vect((size_t)gef_set_words);
}

// The action a group belongs to. For a split start or end part, op holds the index of the whole
// group, so one more hop through gef_conn gives the action: part 12 with op 5, whose group 5 has
// op 2, yields 2.
int action_of_ef_conn(int ef) {
  const EfConn& e = gef_conn[ef];
  if (e.split_mark == SPLIT_MARK_START || e.split_mark == SPLIT_MARK_END) return gef_conn[e.op].op;
  return e.op;
}

// Keeps gnum_ef_conn, gnum_ef_block and the width of the RvR bit sets in step; build_groups calls
// it after each group it fills.
void set_num_ef_conn(int count) {
  gnum_ef_conn = count;
  gnum_ef_block = (int)bit_words((size_t)count);
  reserve_ef_sets(count);
}

// Counts the fact entries of one list into the facts' counters.
static void count_facts(const int32_t* list, int n, int32_t FtConn::*count) {
  // Negative and out-of-range entries are not counted; `count` picks which counter of FtConn is
  // raised.
  for (int i = 0; i < n; i++)
    if (list[i] >= 0 && list[i] < gnum_ft_conn) gft_conn[list[i]].*count += 1;
}

// Builds the groups of one action (every action effect belongs to one).
static void build_groups(int j, Action* a, int32_t* members, uint8_t* used) {
  // An effect joins the group of the first earlier effect with the same condition set; `used`
  // marks effects already placed and `members` collects the later effects merged into the head.
  // With effects 0, 1, 2 where 0 and 2 share conditions, the groups are {0, 2} and {1}.
  OpConn* op = &gop_conn[j];
  const int e = a->num_effects;
  op->action = a;
  op->E = alloc_list(e);
  op->I = alloc_list(e);
  for (int k = 0; k < e; k++) used[k] = 0;
  for (int k = 0; k < e; k++) {
    if (used[k]) continue;
    ActionEffect* head = &a->effects[k];
    used[k] = 1;
    int num_members = 0;
    for (int m = k + 1; m < e; m++)
      if (!used[m] && same_conditions(head, &a->effects[m])) members[num_members++] = m;

    // Only the head is marked used here; its members, left unmarked, reach this check in their own
    // turn with the same conditions and are skipped the same way.
    if (e > 1 && RvR.cond_effects_enabled && head->num_conditions > 0) {
      // Conditional effects are refused by the front end; the switch that
      // would admit them is never set.
      continue;
    }
    const int i = gnum_ef_conn;
    EfConn* g = &gef_conn[i];
    op->E[op->num_E++] = i;
    g->op = j;
    // A group is artificial when its action has neither a normalized operator nor a pseudo action.
    g->artificial = a->norm_operator == nullptr && a->pseudo_action == nullptr;
    g->or_preconds = a->or_preconds;
    g->num_or_preconds = a->num_or_preconds;
    g->split_mark = SPLIT_MARK_NONE;
    g->start_part = g->end_part = -1;
    // Sums of head and members are upper bounds: add_unique drops repeated facts.
    int adds = head->num_adds;
    int dels = head->num_dels;
    for (int m = 0; m < num_members; m++) {
      adds += a->effects[members[m]].num_adds;
      dels += a->effects[members[m]].num_dels;
    }
    // The precondition bound is the head's conditions plus the action's own preconditions, both
    // added below.
    new_ef_conn(g, head->num_conditions + a->num_preconds, adds, dels);

    for (int x = 0; x < head->num_adds; x++) add_unique(g->A, &g->num_A, head->adds[x]);
    for (int m = 0; m < num_members; m++) {
      const ActionEffect* me = &a->effects[members[m]];
      for (int x = 0; x < me->num_adds; x++) add_unique(g->A, &g->num_A, me->adds[x]);
    }
    for (int x = 0; x < head->num_dels; x++) add_unique(g->D, &g->num_D, head->dels[x]);
    for (int m = 0; m < num_members; m++) {
      const ActionEffect* me = &a->effects[members[m]];
      for (int x = 0; x < me->num_dels; x++) add_unique(g->D, &g->num_D, me->dels[x]);
    }
    // ef_conn maps every merged effect back to the group index i.
    head->ef_conn = i;
    head->condef_conn = -1;
    for (int m = 0; m < num_members; m++) {
      a->effects[members[m]].ef_conn = i;
      used[members[m]] = 1;
    }
    for (int x = 0; x < a->num_preconds; x++) add_unique(g->PC, &g->num_PC, a->preconds[x]);
    for (int x = 0; x < head->num_conditions; x++) add_unique(g->PC, &g->num_PC, head->conditions[x]);

    if (a->suspected) {
      g->suspected = 1;
      if (gfirst_suspected_ef_conn == 0) gfirst_suspected_ef_conn = i;
    }
    // The group is complete: the count grows by one and the bit sets widen to hold it.
    set_num_ef_conn(gnum_ef_conn + 1);
  }

  // Implied groups of an action with several groups.
  if (op->num_E > 1) {
    for (int x = 0; x < op->num_E; x++) {
      EfConn* gx = &gef_conn[op->E[x]];
      gx->I = alloc_list(op->num_E);
      for (int y = 0; y < op->num_E; y++) {
        if (x == y) continue;
        const EfConn* gy = &gef_conn[op->E[y]];
        bool implied = true;
        for (int q = 0; q < gy->num_PC && implied; q++) implied = list_contains(gx->PC, gx->num_PC, gy->PC[q]);
        if (implied) gx->I[gx->num_I++] = op->E[y];
      }
    }
  }

  // Counting pass only: these counters size the fact lists that build_connectivity_graph allocates
  // next.
  for (int x = 0; x < op->num_E; x++) {
    const EfConn* g = &gef_conn[op->E[x]];
    count_facts(g->PC, g->num_PC, &FtConn::num_PC);
    count_facts(g->A, g->num_A, &FtConn::num_A);
    count_facts(g->D, g->num_D, &FtConn::num_D);
  }
}

void build_connectivity_graph() {
  // Seeding makes the per-fact rand values repeat for the same seed.
  srandom(seed);
  gnum_ft_conn = gnum_relevant_facts;
  // Always at least one word, even when the fact count is a multiple of 32.
  gnum_ft_block = gnum_ft_conn / 32 + 1;
  lnum_cond_effects = 0;
  int most_effects = 0;
  int total_effects = 0;
  for (Action* a = gactions; a != nullptr; a = a->next) {
    cpu_limit_poll();
    total_effects += a->num_effects;
    if (a->num_effects > most_effects) most_effects = a->num_effects;
    if (RvR.cond_effects_enabled)
      for (int k = 0; k < a->num_effects; k++) lnum_cond_effects += a->effects[k].num_conditions > 0;
  }
  gnum_condft_conn = gnum_relevant_facts;
  gnum_op_conn = gnum_actions;

  // Every group takes at least one effect, so the effects bound the groups.
  const int ef_capacity = lnum_effects > total_effects ? lnum_effects : total_effects;
  gft_conn = tav_alloc<FtConn>(gnum_ft_conn, "connectivity", __LINE__);
  gef_conn = tav_alloc<EfConn>(ef_capacity, "connectivity", __LINE__);
  gop_conn = tav_alloc<OpConn>(gnum_op_conn, "connectivity", __LINE__);
  gcondef_conn = tav_alloc<CondEfConn>(lnum_cond_effects, "connectivity", __LINE__);
  gcondft_conn = tav_alloc<CondFtConn>(gnum_condft_conn, "connectivity", __LINE__);
  int32_t* members = alloc_list(most_effects);
  uint8_t* used = tav_alloc<uint8_t>(most_effects, "connectivity", __LINE__);
  // No per-action bit set exists before the groups are built.
  gef_set_words = 1;
  set_num_ef_conn(0);
  gnum_condef_conn = 0;

  // Counters must be zero before build_groups, since count_facts only increments them.
  for (int i = 0; i < gnum_ft_conn; i++) {
    FtConn* f = &gft_conn[i];
    f->num_PC = f->num_A = f->num_D = 0;
    f->num_dp_PC = f->num_dp_A = f->num_dp_D = 0;
    f->PC = f->A = f->D = nullptr;
    f->fact_type = FT_ORDINARY;
    f->timed_deps = nullptr;
    f->num_timed_deps = 0;
    f->rand = (int32_t)(random() % FT_RAND_RANGE);
  }

  gfirst_suspected_ef_conn = 0;
  int j = 0;
  // Actions past gnum_op_conn in the list are ignored, so gop_conn is never overrun.
  for (Action* a = gactions; a != nullptr && j < gnum_op_conn; a = a->next, j++) {
    cpu_limit_poll(4);
    build_groups(j, a, members, used);
  }

  // Lists are sized by the counts from build_groups; counts restart at 0 to serve as fill
  // positions.
  for (int i = 0; i < gnum_ft_conn; i++) {
    FtConn* f = &gft_conn[i];
    f->PC = alloc_list(f->num_PC);
    f->A = alloc_list(f->num_A);
    f->D = alloc_list(f->num_D);
    f->num_PC = f->num_A = f->num_D = 0;
    f->is_goal = 0;
  }
  for (int k = 0; k < ggoal_state.num_facts; k++) {
    const int f = ggoal_state.facts[k];
    if (f >= 0 && f < gnum_ft_conn) gft_conn[f].is_goal = 1;
  }

  if (gfirst_suspected_ef_conn == 0) gfirst_suspected_ef_conn = gnum_ef_conn;

  // Groups from gfirst_suspected_ef_conn on are kept out of the fact lists.
  for (int i = 0; i < gfirst_suspected_ef_conn; i++) {
    cpu_limit_poll();
    const EfConn* g = &gef_conn[i];
    for (int k = 0; k < g->num_PC; k++) {
      const int f = g->PC[k];
      if (f >= 0) gft_conn[f].PC[gft_conn[f].num_PC++] = i;
    }
    for (int k = 0; k < g->num_D; k++) {
      const int f = g->D[k];
      if (f >= 0) gft_conn[f].D[gft_conn[f].num_D++] = i;
    }
    for (int k = 0; k < g->num_A; k++) {
      const int f = g->A[k];
      if (f < 0) continue;
      // Without PDDL2 constructs an add that is also a precondition of the same group is not
      // listed as adding the fact, so num_A may end below the allocated size.
      if (!RvR.pddl2_constructs && list_contains(g->PC, g->num_PC, f)) continue;
      gft_conn[f].A[gft_conn[f].num_A++] = i;
    }
  }

  create_conditional_fact();
  free(members);
  free(used);

  if (gcmd_line.info_level == 121) print_connectivity_graph();

  // Positions start equal to the indices; the extended counts and maxima start at the built sizes.
  for (int i = 0; i < gnum_ft_conn; i++) gft_conn[i].position = i;
  for (int i = 0; i < gnum_ef_conn; i++) gef_conn[i].position = i;
  gextended_ft_conn = max_num_ftconn = gnum_ft_conn;
  gextended_ef_conn = max_num_efconn = gnum_ef_conn;

  // Above LOW_MEMORY_EF_CONN groups, mutex mode 0 is switched to mode 1; any other mode set before
  // is kept.
  if (gnum_ef_conn > LOW_MEMORY_EF_CONN && RvR.mutex_mode == 0) {
    if (RvR.info_search == 0 && RvR.verbose) puts("\nSwitch to lowmemory mode...");
    RvR.mutex_mode = 1;
  }

  if (RvR.info_search == 0 && RvR.verbose) {
    printf("Number of actions             : %7d", gnum_ef_conn);
    printf("\nNumber of conditional actions : %7d", gnum_condef_conn);
    printf("\nNumber of facts               : %7d", gnum_ft_conn);
    fflush(stdout);
  }

  // Sums only the list entries of each array, not the size of the entries themselves.
  if (gcmd_line.info_level == 121) {
    // Memory taken by the lists of the three arrays.
    long op_bytes = 0, ef_bytes = 0, ft_bytes = 0;
    for (int i = 0; i < gnum_op_conn; i++) op_bytes += (long)sizeof(int32_t) * gop_conn[i].num_E;
    for (int i = 0; i < gnum_ef_conn; i++)
      ef_bytes += (long)sizeof(int32_t) * (gef_conn[i].num_PC + gef_conn[i].num_A + gef_conn[i].num_D);
    for (int i = 0; i < gnum_ft_conn; i++)
      ft_bytes += (long)sizeof(int32_t) * (gft_conn[i].num_PC + gft_conn[i].num_A + gft_conn[i].num_D);
    printf("\nDim. azioni    (gop_conn): %7ld", op_bytes);
    printf("\nDim. 'effetti' (gef_conn): %7ld", ef_bytes);
    printf("\nDim. fatti     (gft_conn): %7ld", ft_bytes);
  }
}

static void print_fact_list(const int32_t* list, int n) {
  for (int i = 0; i < n; i++) {
    printf("\n");
    print_ft_name(list[i]);
  }
}

// Each entry is a group index; it prints the name of the group's action and the index.
static void print_group_list(const int32_t* list, int n) {
  for (int i = 0; i < n; i++) {
    printf("\n");
    print_op_name(gef_conn[list[i]].op);
    printf(" (effect %d)", list[i]);
  }
}

// Dumps actions, groups, conditional groups, facts and conditional facts; conditional facts with
// all three lists empty are skipped.
void print_connectivity_graph() {
  printf("\n\ncreated connectivity graph as follows:");
  printf("\n\n------------------OP ARRAY:-----------------------");
  for (int i = 0; i < gnum_op_conn; i++) {
    printf("\n\nOP: ");
    print_op_name(i);
    printf("\n----------EFFS:");
    for (int k = 0; k < gop_conn[i].num_E; k++) printf("\neffect %d", gop_conn[i].E[k]);
    for (int k = 0; k < gop_conn[i].num_I; k++) printf("\nimplied effect %d", gop_conn[i].I[k]);
    printf("\nSIZE = %d", gop_conn[i].num_E);
  }
  printf("\n\n-------------------EFFECT ARRAY:----------------------");
  for (int i = 0; i < gnum_ef_conn; i++) {
    const EfConn* g = &gef_conn[i];
    printf("\n\neffect %d of op %d: ", i, g->op);
    print_op_name(g->op);
    printf("\n----------PCS:");
    print_fact_list(g->PC, g->num_PC);
    printf("\n----------ADDS:");
    print_fact_list(g->A, g->num_A);
    printf("\n----------DELS:");
    print_fact_list(g->D, g->num_D);
    printf("\n----------IMPLIEDS:");
    for (int k = 0; k < g->num_I; k++) printf("\nimplied effect %d", g->I[k]);
  }
  printf("\n\n----------------CONDITIONAL EFFECT ARRAY:-------------------");
  for (int i = 0; i < gnum_condef_conn; i++) {
    const CondEfConn* c = &gcondef_conn[i];
    printf("\n\nimplied effect %d of op %d: ", i, c->op);
    print_op_name(c->op);
    printf("\n----------PCS:");
    print_fact_list(c->PC, c->num_PC);
    printf("\n----------ADDS:");
    print_fact_list(c->A, c->num_A);
    printf("\n----------DELS:");
    print_fact_list(c->D, c->num_D);
  }
  printf("\n\n----------------------FT ARRAY:-----------------------------");
  for (int i = 0; i < gnum_ft_conn; i++) {
    const FtConn* f = &gft_conn[i];
    printf("\n ----------------- \n\n %d FT: ", i);
    print_ft_name(i);
    printf(" rand: %d", f->rand);
    printf("\n----------PRE COND OF:");
    print_group_list(f->PC, f->num_PC);
    printf("\nSIZE= %d", f->num_PC);
    printf("\n----------ADD BY:");
    print_group_list(f->A, f->num_A);
    printf("\nSIZE= %d", f->num_A);
    printf("\n----------DEL BY:");
    print_group_list(f->D, f->num_D);
    printf("\nSIZE= %d", f->num_D);
  }
  printf("\n\n------------------CONDITIONAL FT ARRAY:---------------------");
  for (int i = 0; i < gnum_condft_conn; i++) {
    const CondFtConn* c = &gcondft_conn[i];
    if (c->num_PC == 0 && c->num_A == 0 && c->num_D == 0) continue;
    printf("\n\n %d FT: ", i);
    print_ft_name(i);
    printf("\n----------PRE COND OF:");
    for (int k = 0; k < c->num_PC; k++) printf("\nimplied effect %d", c->PC[k]);
    printf("\n----------ADD BY:");
    for (int k = 0; k < c->num_A; k++) printf("\nimplied effect %d", c->A[k]);
    printf("\n----------DEL BY:");
    for (int k = 0; k < c->num_D; k++) printf("\nimplied effect %d", c->D[k]);
  }
  printf("\nConnection graph 1\n");
}
