/*
 * Turns the ground derived rules of gdpactions into gdp_conn records, marks the facts they add or
 * delete as FT_DERIVED, and gives every fact lists of the rules that read, derive or delete it.
 * create_final_derived_predicates works in two passes: the first fills the records and counts each
 * fact's uses, and the second walks the rules from last to first so every list comes out in
 * descending order. DerivedRuleIndex is a flat copy of those lists. invalidate_derived_rule_index
 * marks it stale, rebuild_derived_rule_index copies gft_conn and gdp_conn into it, and
 * check_derived_rule_index compares one fact and one rule against the records and aborts on a
 * mismatch.
 */
#include "grounding/derived_rules.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/records.h"
#include "grounding/timed.h"
#include "base/bits.h"

static const char* const kModule = "derived_rules";

DpConn* gdp_conn = nullptr;
int gnum_dp_conn = 0;
int gnum_base_ft_conn = 0;
int gnum_base_ft_block = 0;

// Rule lists of one fact hold rule indices in descending order, so they are
// filled by walking the rules from the last one down.
static void fill_descending(int32_t** list, int count, int value, int* fill) {
  // The list is allocated on its first entry, sized by the count from the first pass, and fill is
  // that fact's cursor. Callers go from the highest rule down, so rules 7, 3 and 0 for one fact
  // give the list 7, 3, 0.
  if (*list == nullptr) *list = tav_alloc<int32_t>(count, kModule, __LINE__);
  (*list)[(*fill)++] = value;
}

void create_final_derived_predicates() {
  if (RvR.info_search > 1 && RvR.verbose) {
    printf("\n\nCreate final derived predicates rules...");
    fflush(stdout);
  }

  // Called before the loop, which skips every rule for which rule_set_aside_for_timed_facts holds.
  set_aside_rules_of_timed_facts();
  // Sized for every ground rule; skipped rules leave tail slots unused, and the loop stops once
  // gnum_dp_actions records are filled.
  gdp_conn = tav_alloc<DpConn>(gnum_dp_actions, kModule, __LINE__);
  gnum_dp_conn = 0;
  // base falls to the lowest fact any rule adds and stays gnum_ft_conn with no rules; with 40
  // facts and rules adding 35 and 38, base is 35.
  int base = gnum_ft_conn;
  // Zeroed because the loop increments these counters to size the per-fact lists built afterwards.
  for (int f = 0; f < gnum_ft_conn; f++) {
    gft_conn[f].num_dp_PC = 0;
    gft_conn[f].num_dp_A = 0;
    gft_conn[f].num_dp_D = 0;
  }

  for (Action* a = gdpactions; a != nullptr && gnum_dp_conn < gnum_dp_actions; a = a->next) {
    // A rule whose head is always true has no add left.
    if (a->num_effects <= 0 || a->effects[0].num_adds <= 0) continue;
    if (rule_set_aside_for_timed_facts(a)) continue;
    const int i = gnum_dp_conn++;
    DpConn* dp = &gdp_conn[i];
    dp->id = i;
    dp->rule = a;
    if (RvR.info_search > 0 && RvR.verbose) printf("\nFatto derivato: %s", a->name);

    const ActionEffect* e = &a->effects[0];
    // Only the first add and the first delete of the first effect are kept, so a rule derives at
    // most one fact.
    dp->add = e->adds[0];
    if (dp->add < base) base = dp->add;
    FtConn* add = &gft_conn[dp->add];
    add->fact_type = FT_DERIVED;
    // A derived fact that some action needs as a precondition raises two settings; a deleted fact
    // raises only the first here, and the second follows it after the loop.
    if (add->num_PC != 0) {
      RvR.derived_preds_in_preconds = 1;
      RvR.fast_best_action_evaluation = 1;
    }
    add->num_dp_A++;

    if (e->num_dels > 0) {
      dp->del = e->dels[0];
      FtConn* del = &gft_conn[dp->del];
      del->fact_type = FT_DERIVED;
      if (del->num_PC != 0) RvR.derived_preds_in_preconds = 1;
      del->num_dp_D++;
    } else {
      // -1 stands for no delete, and every later reader tests del >= 0.
      dp->del = -1;
    }

    dp->num_PC = a->num_preconds;
    dp->PC = tav_alloc<int32_t>(a->num_preconds, kModule, __LINE__);
    for (int k = 0; k < a->num_preconds; k++) {
      dp->PC[k] = a->preconds[k];
      gft_conn[a->preconds[k]].num_dp_PC++;
    }
  }

  // Per-fact lists, highest rule first.
  int* fill_pc = tav_alloc<int>(gnum_ft_conn, kModule, __LINE__);
  int* fill_a = tav_alloc<int>(gnum_ft_conn, kModule, __LINE__);
  int* fill_d = tav_alloc<int>(gnum_ft_conn, kModule, __LINE__);
  for (int f = 0; f < gnum_ft_conn; f++) {
    gft_conn[f].dp_PC = nullptr;
    gft_conn[f].dp_A = nullptr;
    gft_conn[f].dp_D = nullptr;
  }
  // From the last rule down, so each fact's lists end in descending rule order; with no rules none
  // is allocated and all stay null.
  for (int i = gnum_dp_conn - 1; i >= 0; i--) {
    const DpConn* dp = &gdp_conn[i];
    FtConn* add = &gft_conn[dp->add];
    fill_descending(&add->dp_A, add->num_dp_A, i, &fill_a[dp->add]);
    if (dp->del >= 0) {
      FtConn* del = &gft_conn[dp->del];
      fill_descending(&del->dp_D, del->num_dp_D, i, &fill_d[dp->del]);
    }
    for (int k = 0; k < dp->num_PC; k++) {
      FtConn* p = &gft_conn[dp->PC[k]];
      fill_descending(&p->dp_PC, p->num_dp_PC, i, &fill_pc[dp->PC[k]]);
    }
  }
  free(fill_pc);
  free(fill_a);
  free(fill_d);

  // One word more than needed when the count is a multiple of 32: 64 rules give 3 words, 0 rules
  // give 1.
  gnum_dp_block = gnum_dp_conn / 32 + 1;
  gnum_base_ft_conn = base;
  gnum_base_ft_block = base / 32 + 1;
  if (RvR.derived_preds_in_preconds) RvR.fast_best_action_evaluation = 1;
  // With no rule left, derived predicates are switched off in the settings.
  if (gnum_dp_conn == 0) RvR.derived_predicates = 0;
  // The records changed, so the compact index is rebuilt on its next use.
  invalidate_derived_rule_index();
  printf("\nNumber of rules               : %7d", gnum_dp_conn);
}

// num_facts of -1 makes derived_rule_index build the index on its first use.
DerivedRuleIndex gdp_rule_index = {nullptr, nullptr, -1,      -1,      nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false};

void invalidate_derived_rule_index() { gdp_rule_index.num_facts = -1; }

// Offsets (n + 1) and the concatenated lists of the n per-fact lists.
static void build_slices(int n, int32_t* FtConn::*list, int32_t FtConn::*count, int32_t** start, int32_t** rules) {
  // Frees the previous arrays because this runs again on every rebuild. Counts 2, 0, 3 give
  // offsets 0, 2, 2, 5 and a rules array of 6 slots; the extra slot keeps an allocation of at
  // least one slot when the total is 0.
  free(*start);
  free(*rules);
  *start = tav_alloc<int32_t>((size_t)n + 1, kModule, __LINE__);
  int total = 0;
  for (int f = 0; f < n; f++) {
    (*start)[f] = total;
    total += gft_conn[f].*count;
  }
  (*start)[n] = total;
  *rules = tav_alloc<int32_t>((size_t)total + 1, kModule, __LINE__);
  for (int f = 0; f < n; f++)
    for (int i = 0; i < gft_conn[f].*count; i++) (*rules)[(*start)[f] + i] = (gft_conn[f].*list)[i];
}

const DerivedRuleIndex& rebuild_derived_rule_index() {
  DerivedRuleIndex& x = gdp_rule_index;
  // Negative counts are taken as zero so every offset array still gets its closing entry.
  const int n = gnum_ft_conn > 0 ? gnum_ft_conn : 0;
  const int r = gnum_dp_conn > 0 ? gnum_dp_conn : 0;
  build_slices(n, &FtConn::dp_PC, &FtConn::num_dp_PC, &x.pc_start, &x.pc_rules);
  build_slices(n, &FtConn::dp_A, &FtConn::num_dp_A, &x.a_start, &x.a_rules);
  free(x.body_start);
  free(x.body);
  x.body_start = tav_alloc<int32_t>((size_t)r + 1, kModule, __LINE__);
  int total = 0;
  for (int q = 0; q < r; q++) {
    x.body_start[q] = total;
    total += gdp_conn[q].num_PC;
  }
  x.body_start[r] = total;
  x.body = tav_alloc<int32_t>((size_t)total + 1, kModule, __LINE__);
  for (int q = 0; q < r; q++)
    for (int k = 0; k < gdp_conn[q].num_PC; k++) x.body[x.body_start[q] + k] = gdp_conn[q].PC[k];
  free(x.add);
  free(x.del);
  free(x.derived);
  x.add = tav_alloc<int32_t>((size_t)r + 1, kModule, __LINE__);
  x.del = tav_alloc<int32_t>((size_t)r + 1, kModule, __LINE__);
  x.derived = tav_alloc<uint8_t>((size_t)n + 1, kModule, __LINE__);
  x.any_del = false;
  for (int q = 0; q < r; q++) {
    x.add[q] = gdp_conn[q].add;
    x.del[q] = gdp_conn[q].del;
    if (gdp_conn[q].del >= 0) x.any_del = true;
  }
  for (int f = 0; f < n; f++) x.derived[f] = gft_conn[f].fact_type == FT_DERIVED ? 1 : 0;
  // The addresses and sizes are kept so that derived_rule_index notices when gft_conn or gdp_conn
  // were reallocated or resized.
  x.ft_conn = gft_conn;
  x.dp_conn = gdp_conn;
  x.num_facts = gnum_ft_conn;
  x.num_rules = gnum_dp_conn;
  return x;
}

// The sizes are always compared. A fact or rule index outside its range skips that part, so f = -1
// and r = 4 check only rule 4's add, del and body.
void check_derived_rule_index(int f, int r) {
  const DerivedRuleIndex& x = gdp_rule_index;
  bool ok = x.num_facts == gnum_ft_conn && x.num_rules == gnum_dp_conn;
  if (ok && f >= 0 && f < gnum_ft_conn) {
    const FtConn& ft = gft_conn[f];
    ok = x.derived[f] == (ft.fact_type == FT_DERIVED ? 1 : 0) && x.pc_start[f + 1] - x.pc_start[f] == ft.num_dp_PC &&
         x.a_start[f + 1] - x.a_start[f] == ft.num_dp_A;
    for (int i = 0; ok && i < ft.num_dp_PC; i++) ok = x.pc_rules[x.pc_start[f] + i] == ft.dp_PC[i];
    for (int i = 0; ok && i < ft.num_dp_A; i++) ok = x.a_rules[x.a_start[f] + i] == ft.dp_A[i];
  }
  if (ok && r >= 0 && r < gnum_dp_conn) {
    const DpConn& dp = gdp_conn[r];
    ok = x.add[r] == dp.add && x.del[r] == dp.del && x.body_start[r + 1] - x.body_start[r] == dp.num_PC;
    for (int k = 0; ok && k < dp.num_PC; k++) ok = x.body[x.body_start[r] + k] == dp.PC[k];
  }
  if (!ok) tav_fatal(stderr, 1, "\ninternal error: the derived-rule index is out of date\n");
}
