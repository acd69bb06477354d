// Relevant facts, the fact hash and the fact tables, and the reachability
// fixpoint that turns the templates into ground actions and ground rules.
#include "grounding/inst_final.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_hard.h"
#include "grounding/stage_links.h"
#include "pddl/pddl.h"

// Computes which ground atoms can become true from the initial state and the timed literals, and
// turns every easy or hard template whose preconditions can then hold into a ground action or a
// ground derived rule. The fixpoint alternates an action pass and, when rule templates exist, a
// rule pass; each pass fires every template whose preconditions are all in lpos, and firing adds
// the template's add atoms to lpos and luse, giving each new atom a relevant-fact index through
// the hash. A pass that adds no new atom leaves its flag at 1, and when both flags are 1 the
// deleted atoms of the fired actions are numbered as well. If enabled, the suspected templates are
// then spliced in front of the easy templates and the fixpoint runs again. Fired easy templates
// are unlinked and freed, while hard templates are marked in a per-run array so that each fires
// once.
GrowTable<Fact> grelevant_facts;
int gnum_relevant_facts = 0;
FactHashEntry* facts_hash[FACTS_HASH_SIZE];
BitTable lpos;
BitTable nlneg;
BitTable luse;
int lp = 0;
int largs[MAX_ARITY];
int lp1 = 0;
int largs1[MAX_ARITY];
Action* gactions = nullptr;
int gnum_actions = 0;
Action* gdpactions = nullptr;
int gnum_dp_actions = 0;
int gnum_pp_facts = 0;
Action* susp_a_idx = nullptr;
EasyTemplate* susp_t_idx = nullptr;

namespace {

const char* const kModule = "inst_final";

// State of the reachability fixpoint, owned by this module: which pass is
// running, and per pass whether it made no new atom possibly true (the
// fixpoint ends when both flags stay set); pass_flag is the running pass's.
bool rule_pass = false;
int action_flag = 0;
int rule_flag = 0;
// new_atom clears *pass_flag, so a pass that makes any atom newly possibly true is never counted
// as converged.
int* pass_flag = &action_flag;

// Allocates one row per predicate (at least one row when there are none) with `size` as the base
// size; perform_reachability_analysis then sizes each predicate's row with init_bit_table_row.
void init_table(BitTable* t, uint64_t size) {
  init_bit_table(t, size, static_cast<size_t>(gnum_predicates > 0 ? gnum_predicates : 1));
  t->word_shift = 0;
  t->word_mask = 0;
}

// Makes an added atom possibly true (see the fixpoint): new atoms get their
// relevant-fact index at once.
void new_atom(int predicate, const int32_t* args, bool no_preconds) {
  const uint64_t addr = fact_address_of(predicate, args, gnum_constants);
  // An atom already possibly true does not clear the pass flag, so firing templates that only
  // re-add known atoms cannot keep the fixpoint going; in a rule pass a rule with no preconditions
  // still marks it never false.
  if (check_bit_in_bit_table(predicate, addr, lpos)) {
    if (rule_pass && no_preconds) insert_bit_in_bit_table(predicate, addr, nlneg);
    return;
  }
  insert_bit_in_bit_table(predicate, addr, lpos);
  insert_bit_in_bit_table(predicate, addr, luse);
  if (rule_pass) {
    // Only rule passes touch nlneg here: an atom first added by a rule with preconditions is
    // cleared from nlneg, while atoms added in action passes leave nlneg as it was.
    if (no_preconds) insert_bit_in_bit_table(predicate, addr, nlneg);
    else delete_bit_from_bit_table(predicate, addr, nlneg);
  }
  // luse is set just above, so register_deleted will not give this atom a second relevant-fact
  // index.
  add_relevant_fact(predicate, args, addr);
  *pass_flag = 0;
}

// Argument k of an atom of an easy record under a template binding.
inline int easy_arg(int a, const int32_t* binding) { return a < 0 ? binding[~a] : a; }

// A negative argument a names template parameter ~a, so a = -1 reads binding[0] and a = -3 reads
// binding[2]; nonnegative arguments are constants and are copied unchanged.
void bind_easy_fact(const Fact& f, const int32_t* binding, int32_t* out) {
  for (int k = 0; k < garity[f.predicate]; k++) out[k] = easy_arg(f.args[k], binding);
}

bool same_args(const int32_t* a, const int32_t* b, int n) {
  for (int k = 0; k < n; k++)
    if (a[k] != b[k]) return false;
  return true;
}

// Whether r's preconditions hold an atom of `predicate` at address `addr`
// under the binding; only for the diagnostic of the operator test.
void warn_if_not_among_preconds(const NormOperator* r, const EasyTemplate* t, int predicate, uint64_t addr) {
  // Only prints under info_search > 2 with verbose on; otherwise it returns before doing any work.
  if (!(RvR.info_search > 2 && RvR.verbose)) return;
  int32_t args[MAX_ARITY];
  for (int i = 0; i < r->num_preconds; i++) {
    if (r->preconds[i].predicate != predicate) continue;
    bind_easy_fact(r->preconds[i], t->inst_table, args);
    if (fact_address_of(predicate, args, gnum_constants) == addr) return;
  }
  printf("\nAttenzione: uno dei fatti non inerziali non compare tra le preconds del normoperator!\n");
  fflush(stdout);
}

// Checks one atom of the operator's declared precondition formula under the template binding; an
// atom that cannot be fully bound counts as holding, and so does any atom of a predicate that some
// effect adds.
bool operator_atom_holds(const NormOperator* r, const EasyTemplate* t, const Fact* f) {
  const int p = f->predicate;
  const int num_params = r->operator_->num_vars;
  int32_t args[MAX_ARITY];
  for (int k = 0; k < garity[p]; k++) {
    int a = f->args[k];
    if (a >= 0) {
      args[k] = a;
      continue;
    }
    // Example: with 3 operator parameters, an argument of ~5 is not one of them, so the atom is
    // not checked and the template is not blocked.
    if (~a >= num_params) return true;  // not a parameter of the operator
    args[k] = norm_param_constant(r, t->inst_table, ~a);
    // norm_param_constant gives a negative value for a parameter that has no constant, and such an
    // atom is treated as holding.
    if (args[k] < 0) return true;
  }
  const uint64_t addr = fact_address_of(p, args, gnum_constants);
  // For a fluent predicate, the diagnostic reports when the atom does not appear among the
  // record's own preconditions.
  if (gis_added[p] || gis_deleted[p]) warn_if_not_among_preconds(r, t, p, addr);
  if (gis_added[p]) return true;
  return check_bit_in_bit_table(p, addr, lpos);
}

// A template passes when each normalized precondition is in lpos, except one that the first effect
// adds with the same bound arguments. The non-comparison atoms of the operator's declared
// precondition must then pass operator_atom_holds as well.
bool easy_template_passes(const EasyTemplate* t) {
  const NormOperator* r = t->op;
  const NormEffect* first = r->effects;
  int32_t args[MAX_ARITY];
  int32_t add_args[MAX_ARITY];
  for (int i = 0; i < r->num_preconds; i++) {
    // This capacity check on the first effect is repeated for every precondition, and it is
    // reached only when the record has at least one precondition.
    if (first != nullptr && first->num_adds > MAX_VARS) tav_capacity_exceeded("of the actions", "MAX_VARS");
    const Fact& pre = r->preconds[i];
    bind_easy_fact(pre, t->inst_table, args);
    bool own_add = false;
    if (first != nullptr) {
      for (int a = 0; a < first->num_adds && !own_add; a++) {
        if (first->adds[a].predicate != pre.predicate) continue;
        bind_easy_fact(first->adds[a], t->inst_table, add_args);
        own_add = same_args(args, add_args, garity[pre.predicate]);
      }
    }
    if (own_add) continue;
    if (!check_bit_in_bit_table(pre.predicate, fact_address_of(pre.predicate, args, gnum_constants), lpos))
      return false;
  }
  const Operator* o = r->operator_;
  WffNode* root = o->preconds;
  if (root == nullptr) return true;
  // Only the root itself, or the direct children of a root AND, are looked at. Nodes with no fact,
  // with a negative predicate, or that are comparisons are skipped, so they never block a
  // template.
  WffNode* node = root->connective == AND ? root->children : root;
  for (; node != nullptr; node = root->connective == AND ? node->next : nullptr) {
    if (node->connective == BIN_COMP || node->fact == nullptr || node->fact->predicate < 0) continue;
    if (!operator_atom_holds(r, t, node->fact)) return false;
  }
  return true;
}

// The preconditions of a hard template are already ground, so each one is only looked up in lpos.
bool hard_template_passes(const PseudoAction* p) {
  for (int i = 0; i < p->num_preconds; i++) {
    const Fact& f = p->preconds[i];
    if (!check_bit_in_bit_table(f.predicate, fact_address(&f), lpos)) return false;
  }
  return true;
}

// Ends the run when a parameter of the fired template has no constant.
void trace_firing(const NormOperator* r, const EasyTemplate* t) {
  printf(rule_pass ? "\n\nAPPLICO IL PREDICATO DERIVATO %s" : "\n\nAPPLICO L'AZIONE %s", r->operator_->name);
  printf("\ninst: ");
  for (int k = 0; k < r->num_vars; k++) {
    if (t->inst_table[k] < 0) {
      printf("\nuninstantiated param in template! debug me, please\n\n");
      tav_exit(1);
    }
    printf("x%d = %s", k, gconstants[t->inst_table[k]]);
    if (k < r->num_vars - 1) printf(", ");
  }
}

// Adds the add atoms of every effect while counting the effects, then prepends a new Action that
// copies the binding. Finally it unlinks t from the doubly linked list, updating *list when t is
// its head, and frees t, so the caller must read t->next before the call.
void fire_easy(EasyTemplate* t, EasyTemplate** list, Action** actions, int* count) {
  NormOperator* r = t->op;
  Operator* o = r->operator_;
  int32_t args[MAX_ARITY];
  int num_effects = 0;
  for (NormEffect* e = r->effects; e != nullptr; e = e->next, num_effects++) {
    for (int a = 0; a < e->num_adds; a++) {
      bind_easy_fact(e->adds[a], t->inst_table, args);
      // An add of a record without preconditions becomes never false during a rule pass.
      new_atom(e->adds[a].predicate, args, r->num_preconds == 0);
    }
  }
  if (gcmd_line.info_level == 1100) trace_firing(r, t);
  Action* act = new_Action();
  act->norm_operator = r;
  act->suspected = t->suspected;
  for (int k = 0; k < r->num_vars; k++) act->inst_table[k] = t->inst_table[k];
  act->name = o->name;
  act->num_name_vars = o->num_real_params;
  make_name_inst_table_from_NormOperator(act, r, t);
  act->num_effects = num_effects;
  act->next = *actions;
  *actions = act;
  (*count)++;
  if (t->prev != nullptr) t->prev->next = t->next;
  else *list = t->next;
  if (t->next != nullptr) t->next->prev = t->prev;
  free_single_EasyTemplate(t);
}

// Unlike fire_easy, this leaves p in its array; the caller's fired flags keep it from firing a
// second time.
void fire_hard(PseudoAction* p, Action** actions, int* count) {
  Operator* o = p->operator_;
  for (PseudoActionEffect* e = p->effects; e != nullptr; e = e->next)
    for (int a = 0; a < e->num_adds; a++) new_atom(e->adds[a].predicate, e->adds[a].args, p->num_preconds == 0);
  Action* act = new_Action();
  act->pseudo_action = p;
  for (int k = 0; k < o->num_vars; k++) act->inst_table[k] = p->inst_table[k];
  act->name = o->name;
  act->num_name_vars = o->num_real_params;
  make_name_inst_table_from_PseudoAction(act, p);
  act->num_effects = p->num_effects;
  act->next = *actions;
  *actions = act;
  (*count)++;
}

int count_templates(const EasyTemplate* t) {
  int n = 0;
  for (; t != nullptr; t = t->next) n++;
  return n;
}

// Any deleted atom loses its never-false mark. It is numbered as a relevant fact only when it is
// possibly true and not yet numbered, so a delete of an atom that can never be true gets no index.
void register_deleted(int predicate, const int32_t* args) {
  const uint64_t addr = fact_address_of(predicate, args, gnum_constants);
  delete_bit_from_bit_table(predicate, addr, nlneg);
  if (!check_bit_in_bit_table(predicate, addr, lpos) || check_bit_in_bit_table(predicate, addr, luse)) return;
  insert_bit_in_bit_table(predicate, addr, luse);
  add_relevant_fact(predicate, args, addr);
}

// Easy actions bind their delete atoms through the action's inst_table; the deletes of hard
// actions are already ground.
void collect_deletes_of(const Action* a) {
  int32_t args[MAX_ARITY];
  if (a->norm_operator != nullptr) {
    for (NormEffect* e = a->norm_operator->effects; e != nullptr; e = e->next) {
      for (int d = 0; d < e->num_dels; d++) {
        bind_easy_fact(e->dels[d], a->inst_table, args);
        register_deleted(e->dels[d].predicate, args);
      }
    }
  } else if (a->pseudo_action != nullptr) {
    for (PseudoActionEffect* e = a->pseudo_action->effects; e != nullptr; e = e->next)
      for (int d = 0; d < e->num_dels; d++) register_deleted(e->dels[d].predicate, e->dels[d].args);
  }
}

// Returns nullptr for an action that has neither a record nor a pseudo action.
const Operator* action_operator(const Action* a) {
  if (a->norm_operator != nullptr) return a->norm_operator->operator_;
  if (a->pseudo_action != nullptr) return a->pseudo_action->operator_;
  return nullptr;
}

// Prints the initial facts and the relevant facts, then the ground actions and rules grouped by
// the operator they came from.
void print_reachability_dump() {
  printf("\nreachability analysys came up with:");
  printf("\n\npossibly positive facts:");
  for (Facts* f = ginitial; f != nullptr; f = f->next) {
    printf("\n");
    print_Fact(f->fact);
  }
  for (int i = 0; i < gnum_relevant_facts; i++) {
    printf("\n");
    print_Fact(&grelevant_facts[i]);
  }
  printf("\n\nthis yields these %d action templates:", gnum_actions);
  for (int i = 0; i < gnum_operators; i++) {
    printf("\n\noperator %s:", goperators[i]->name);
    for (Action* a = gactions; a != nullptr; a = a->next) {
      if (action_operator(a) != goperators[i]) continue;
      printf("\ntemplate: ");
      for (int k = 0; k < a->num_name_vars; k++) {
        printf("%s", gconstants[a->name_inst_table[k]]);
        if (k < goperators[i]->num_vars - 1) printf(" ");
      }
    }
  }
  printf("\n\n");
  printf("\n\nthis yields these %d derived predicates templates:", gnum_dp_actions);
  for (int i = 0; i < gnum_derived_predicates; i++) {
    const Operator* rule = gderivedpred[i];
    printf("\n\noperator %s:", rule->name);
    for (Action* a = gdpactions; a != nullptr; a = a->next) {
      if (action_operator(a) != rule) continue;
      printf("\n%s", rule->name);
      const NormOperator* r = a->norm_operator;
      const int n = r != nullptr ? r->num_vars : rule->num_vars;
      for (int k = 0; k < n; k++) printf(" %s", gconstants[a->inst_table[k]]);
      printf("\nPreconditions: ");
      const Fact* pre = r != nullptr ? r->preconds : a->pseudo_action->preconds;
      const int np = r != nullptr ? r->num_preconds : a->pseudo_action->num_preconds;
      for (int j = 0; j < np; j++) {
        printf("\n\t%s", gpredicates[pre[j].predicate]);
        for (int k = 0; k < garity[pre[j].predicate]; k++)
          printf(" %s", gconstants[easy_arg(pre[j].args[k], a->inst_table)]);
      }
      if (r == nullptr) continue;
      if (r->effects == nullptr || r->effects->num_adds == 0) printf("\nERROR: no effect in norm operator");
      else printf("\nPredicate effect: %s", gpredicates[r->effects->adds[0].predicate]);
    }
  }
  printf("\n\n");
}

}  // namespace

// Addresses of the scratch atoms lp/largs and lp1/largs1.
uint64_t fact_adress() { return fact_address_of(lp, largs, gnum_constants); }
uint64_t fact_adress1() { return fact_address_of(lp1, largs1, gnum_constants); }
uint64_t fact_address(const Fact* f) { return fact_address_of(f->predicate, f->args, gnum_constants); }

void init_facts_hash() {
  for (int i = 0; i < FACTS_HASH_SIZE; i++) facts_hash[i] = nullptr;
}

// Example: address 7 of predicate 2 gives key 9 and bucket 9. The entry is given index
// gnum_relevant_facts, so it has to be inserted before that counter grows, which is the order
// add_relevant_fact uses.
void insert_fact_in_hash(int predicate, uint64_t address) {
  FactHashEntry* e = tav_alloc<FactHashEntry>(1, kModule, 1);
  e->predicate = predicate;
  e->key = address + static_cast<uint64_t>(predicate);
  e->index = gnum_relevant_facts;
  const uint64_t b = e->key % FACTS_HASH_SIZE;
  e->next = facts_hash[b];
  facts_hash[b] = e;
}

int retrieve_fact_index(int predicate, uint64_t address, FactHashEntry** entry) {
  const uint64_t key = address + static_cast<uint64_t>(predicate);
  for (FactHashEntry* e = facts_hash[key % FACTS_HASH_SIZE]; e != nullptr; e = e->next) {
    // Keys may collide across predicates (address 8 of predicate 1 is also key 9), so the
    // predicate is compared too; within one predicate an equal key means an equal address.
    if (e->predicate == predicate && e->key == key) {
      if (entry != nullptr) *entry = e;
      return e->index;
    }
  }
  if (entry != nullptr) *entry = nullptr;
  return -1;
}

// An index outside the relevant facts reads as the shared zero Fact.
const Fact& relevant_fact_atom(int f) {
  static const Fact kNoAtom{};
  return f >= 0 && f < gnum_relevant_facts ? grelevant_facts[f] : kNoAtom;
}

int add_relevant_fact(int predicate, const int32_t* args, uint64_t address) {
  // Grows the table to hold one more fact; the index returned is the count before the append.
  make_room(&grelevant_facts, gnum_relevant_facts + 1, MAX_RELEVANT_FACTS, kModule, 4);
  Fact* f = &grelevant_facts[gnum_relevant_facts];
  f->predicate = predicate;
  for (int k = 0; k < garity[predicate]; k++) f->args[k] = args[k];
  insert_fact_in_hash(predicate, address);
  return gnum_relevant_facts++;
}

// This fact gets no hash entry, so retrieve_fact_index never finds it.
int add_goal_reached_fact() {
  make_room(&grelevant_facts, gnum_relevant_facts + 1, MAX_RELEVANT_FACTS, kModule, 5);
  grelevant_facts[gnum_relevant_facts] = Fact{};
  grelevant_facts[gnum_relevant_facts].predicate = FACT_GOAL_REACHED;
  return gnum_relevant_facts++;
}

// Example: arity 2 over 5 constants gives 2 * 5 * 5 = 50; arity 0 gives 0. Each multiplication is
// checked for overflow.
uint64_t fact_table_row_size(int predicate) {
  const int n = garity[predicate];
  if (n == 0) return 0;
  uint64_t s = static_cast<uint64_t>(n);
  for (int i = 0; i < n; i++) {
    if (__builtin_mul_overflow(s, static_cast<uint64_t>(gnum_constants), &s)) {
      tav_fatal(stdout, 1,
                "\nPredicate %s has too many possible ground atoms (%d arguments over %d constants)"
                " for the fact tables.\n\n",
                gpredicates[predicate], n, gnum_constants);
    }
  }
  return s;
}

// The base size of all three tables is the row size of a predicate of the largest arity, with ties
// going to the larger row.
void init_bit_hash_tables() {
  int m = 0;
  uint64_t size = 0;
  for (int p = 0; p < gnum_predicates; p++) {
    uint64_t s = fact_table_row_size(p);
    if (garity[p] > m || (garity[p] == m && s > size)) {
      m = garity[p];
      size = s;
    }
  }
  init_table(&lpos, size);
  init_table(&nlneg, size);
  init_table(&luse, size);
}

void collect_facts() {
  // Walks from the newest action up to susp_a_idx, which covers only the actions made since the
  // suspected switch, or every action when that head is unset. All rules are rescanned, and
  // already numbered atoms are skipped.
  for (Action* a = gactions; a != nullptr && a != susp_a_idx; a = a->next) {
    cpu_limit_poll();
    collect_deletes_of(a);
  }
  if (RvR.derived_predicates) {
    for (Action* a = gdpactions; a != nullptr; a = a->next) {
      cpu_limit_poll();
      collect_deletes_of(a);
    }
  }
}

// Fills at most MAX_VARS name slots, one per declared parameter, through norm_param_constant.
void make_name_inst_table_from_NormOperator(Action* a, NormOperator* op, EasyTemplate* t) {
  const int n = op->operator_->num_real_params < MAX_VARS ? op->operator_->num_real_params : MAX_VARS;
  for (int k = 0; k < n; k++) a->name_inst_table[k] = norm_param_constant(op, t->inst_table, k);
}

void make_name_inst_table_from_PseudoAction(Action* a, PseudoAction* p) {
  const int n = p->operator_->num_real_params < MAX_VARS ? p->operator_->num_real_params : MAX_VARS;
  for (int k = 0; k < n; k++) a->name_inst_table[k] = p->inst_table[k];
}

void perform_reachability_analysis() {
  gactions = nullptr;
  gdpactions = nullptr;
  gnum_actions = 0;
  gnum_dp_actions = 0;
  init_facts_hash();
  init_bit_hash_tables();
  for (int p = 0; p < gnum_predicates; p++) {
    const uint64_t s = fact_table_row_size(p);
    init_bit_table_row(p, s, lpos);
    init_bit_table_row(p, s, nlneg);
    init_bit_table_row(p, s, luse);
  }
  // One fired flag per hard template, with the action templates first and the rule templates after
  // them.
  const int num_hard = gnum_hard_templates + gnum_hard_dp_templates;
  bool* fired = tav_alloc<bool>(num_hard, kModule, 2);

  // Initial atoms are possibly true and never false, but they get no relevant-fact index;
  // gnum_initial is added back into gnum_pp_facts at the end.
  for (int p = 0; p < gnum_predicates; p++) {
    for (int i = 0; i < gnum_initial_predicate[p]; i++) {
      const uint64_t addr = fact_address(&ginitial_predicate[p][i]);
      insert_bit_in_bit_table(p, addr, lpos);
      insert_bit_in_bit_table(p, addr, nlneg);
    }
  }

  // Both positive and negated timed literals become possibly true and numbered, and they lose
  // never-false because they change over time.
  if (RvR.timed_facts && timed_wff != nullptr) {
    for (WffNode* w = timed_wff; w != nullptr; w = w->next) {
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        const Fact* f = c->connective == NOT ? (c->son != nullptr ? c->son->fact : nullptr) : c->fact;
        if (f == nullptr || f->predicate < 0) continue;
        const uint64_t addr = fact_address(f);
        if (retrieve_fact_index(f->predicate, addr, nullptr) == -1)
          add_relevant_fact(f->predicate, f->args, addr);
        insert_bit_in_bit_table(f->predicate, addr, lpos);
        insert_bit_in_bit_table(f->predicate, addr, luse);
        delete_bit_from_bit_table(f->predicate, addr, nlneg);
      }
    }
  }

  // Without rule templates, derived mode is switched off and rule_flag starts at 1, so only action
  // passes decide convergence.
  const bool any_rules = gnum_easy_dp_templates != 0 || gnum_hard_dp_templates != 0;
  if (!any_rules) RvR.derived_predicates = 0;
  action_flag = 0;
  rule_flag = RvR.derived_predicates ? 0 : 1;
  rule_pass = false;

  for (;;) {
    if (gcmd_line.info_level == 121)
      printf("\nLe geasy_templates sono %d, le gnum_actions %d", count_templates(geasy_templates), gnum_actions);
    // Each pass first assumes it will converge; new_atom clears the flag as soon as the pass adds
    // an atom.
    pass_flag = rule_pass ? &rule_flag : &action_flag;
    *pass_flag = 1;
    EasyTemplate** list = rule_pass ? &geasy_dp_templates : &geasy_templates;
    Action** actions = rule_pass ? &gdpactions : &gactions;
    int* count = rule_pass ? &gnum_dp_actions : &gnum_actions;
    // next is saved first because fire_easy frees t.
    for (EasyTemplate* t = *list; t != nullptr;) {
      cpu_limit_poll();
      EasyTemplate* next = t->next;
      if (easy_template_passes(t)) fire_easy(t, list, actions, count);
      t = next;
    }
    PseudoAction** hard = rule_pass ? ghard_dp_templates : ghard_templates;
    const int num = rule_pass ? gnum_hard_dp_templates : gnum_hard_templates;
    bool* flags = rule_pass ? fired + gnum_hard_templates : fired;
    for (int i = 0; i < num; i++) {
      cpu_limit_poll();
      if (flags[i] || !hard_template_passes(hard[i])) continue;
      fire_hard(hard[i], actions, count);
      flags[i] = true;
    }
    // Both flags are set: the latest pass of each kind added no atom.
    if (action_flag && rule_flag) {
      collect_facts();
      // The suspected templates are linked in front of the easy templates and the pass flag is
      // cleared so the loop cannot end. susp_a_idx marks the current head so that later actions
      // are told apart, and the loop restarts with an action pass.
      if (RvR.try_suspected_actions && gsuspected_easy_templates != nullptr) {
        EasyTemplate* last = gsuspected_easy_templates;
        while (last->next != nullptr) {
          cpu_limit_poll();
          last = last->next;
        }
        susp_t_idx = last;
        last->next = geasy_templates;
        if (geasy_templates != nullptr) geasy_templates->prev = last;
        geasy_templates = gsuspected_easy_templates;
        gsuspected_easy_templates = nullptr;
        *pass_flag = 0;
        susp_a_idx = gactions;
        rule_pass = false;
        continue;
      }
      break;
    }
    // The passes alternate only when rule templates exist; otherwise every pass is an action pass.
    rule_pass = !rule_pass && any_rules;
  }

  // Moves the actions made after the suspected switch behind the older ones. Example: A3→A2→A1
  // with susp_a_idx A2 becomes A2→A1→A3.
  if (gactions != nullptr && susp_t_idx != nullptr && susp_a_idx != nullptr && gactions != susp_a_idx) {
    Action* before_last = susp_a_idx;
    while (before_last->next != nullptr) {
      cpu_limit_poll();
      before_last = before_last->next;
    }
    Action* after_last = gactions;
    while (after_last->next != susp_a_idx) {
      cpu_limit_poll();
      after_last = after_last->next;
    }
    before_last->next = gactions;
    after_last->next = nullptr;
    gactions = susp_a_idx;
  }
  if (gcmd_line.info_level == 121)
    printf("\nLe geasy_templates sono %d, le gnum_actions %d", count_templates(geasy_templates), gnum_actions);
  free(fired);
  gnum_pp_facts = gnum_relevant_facts + gnum_initial;
  if (gcmd_line.info_level == 118) print_reachability_dump();
  // Leaves the fixpoint state in action mode for any later calls.
  rule_pass = false;
  pass_flag = &action_flag;
}
