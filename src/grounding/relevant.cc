#include "grounding/relevant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"
#include "base/settings.h"
#include "grounding/dumps.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "grounding/normalize.h"
#include "grounding/overlap.h"
#include "grounding/ground_output.h"
#include "grounding/plans_callbacks.h"

int lnum_effects = 0;

// ---------------------------------------------------------------------------
// Atoms of the templates. An argument below 0 of an easy template's atom is a
// parameter, bound by the action's inst_table; hard templates are ground.

static int atom_arity(int predicate) {
  if (predicate == FACT_EQ || predicate == FACT_NEQ) return 2;
  if (predicate < 0) return 0;
  return garity[predicate];
}

// The ground atom of `f` under `inst` (none for a ground atom).
static Fact ground_atom(const Fact* f, const int32_t* inst) {
  Fact g{};
  g.predicate = f->predicate;
  const int n = atom_arity(f->predicate);
  for (int i = 0; i < n; i++) {
    int a = f->args[i];
    if (a < 0 && inst != nullptr) {
      const int v = ~a;
      if (v >= MAX_VARS) tav_fatal(stdout, 1, "\nTAV: internal error: variable x%d out of range\n", v);
      a = inst[v];
    }
    g.args[i] = a;
  }
  return g;
}

static bool never_false(const Fact* g) {
  return check_bit_in_bit_table(g->predicate, fact_address(g), nlneg) != 0;
}
static bool possibly_true(const Fact* g) {
  return check_bit_in_bit_table(g->predicate, fact_address(g), lpos) != 0;
}

static int index_of(const Fact* g) { return retrieve_fact_index(g->predicate, fact_address(g), nullptr); }

// Index of a fact that must have one: a possibly true, changeable atom always
// got its index during the fixpoint.
static int required_index(const Fact* g, const char* what) {
  int i = index_of(g);
  if (i < 0) {
    fflush(stdout);
    tav_fatal(stdout, 1, "\nTAV: internal error: %s %s has no relevant-fact index\n", what,
              g->predicate >= 0 ? gpredicates[g->predicate] : "?");
  }
  return i;
}

// One template effect seen through either kind of template.
struct TemplateEffect {
  const Fact* conditions;
  int num_conditions;
  const Fact* adds;
  int num_adds;
  const Fact* dels;
  int num_dels;
};

// The source template of an action: its atoms, its effects and the binding
// that grounds them.
struct TemplateView {
  const Fact* preconds = nullptr;
  int num_preconds = 0;
  const Fact* or_preconds = nullptr;
  int num_or_preconds = 0;
  const NormEffect* norm_effects = nullptr;
  const PseudoActionEffect* pseudo_effects = nullptr;
  const int32_t* inst = nullptr;
  bool easy = false;
};

static bool template_of(const Action* a, TemplateView* v) {
  if (a->norm_operator != nullptr) {
    const NormOperator* n = a->norm_operator;
    v->preconds = n->preconds;
    v->num_preconds = n->num_preconds;
    v->or_preconds = n->or_preconds;
    v->num_or_preconds = n->num_or_preconds;
    v->norm_effects = n->effects;
    v->inst = a->inst_table;
    v->easy = true;
    return true;
  }
  if (a->pseudo_action != nullptr) {
    const PseudoAction* p = a->pseudo_action;
    v->preconds = p->preconds;
    v->num_preconds = p->num_preconds;
    v->or_preconds = p->or_preconds;
    v->num_or_preconds = p->num_or_preconds;
    v->pseudo_effects = p->effects;
    return true;
  }
  return false;  // an artificial goal action
}

// Calls `f` on every effect of the template, in list order.
template <typename F>
static void for_each_effect(const TemplateView& v, F f) {
  for (const NormEffect* e = v.norm_effects; e != nullptr; e = e->next)
    f(TemplateEffect{e->conditions, e->num_conditions, e->adds, e->num_adds, e->dels, e->num_dels});
  for (const PseudoActionEffect* e = v.pseudo_effects; e != nullptr; e = e->next)
    f(TemplateEffect{e->conditions, e->num_conditions, e->adds, e->num_adds, e->dels, e->num_dels});
}

static bool has_effects(const TemplateView& v) {
  return v.norm_effects != nullptr || v.pseudo_effects != nullptr;
}

// ---------------------------------------------------------------------------
// Dumps.

static void print_relevant_facts(bool mark_static) {
  printf("\n\nfacts selected as relevant:\n");
  for (int i = 0; i < gnum_relevant_facts; i++) {
    printf("\n%d: ", i);
    print_Fact(&grelevant_facts[i]);
    if (mark_static && grelevant_facts[i].predicate >= 0 && never_false(&grelevant_facts[i]))
      printf(" ALWAYS TRUE");
  }
}

static const Operator* source_operator(const Action* a) {
  if (a->norm_operator != nullptr) return a->norm_operator->operator_;
  if (a->pseudo_action != nullptr) return a->pseudo_action->operator_;
  return nullptr;
}

// Prints the actions of `list` grouped by their operator, in order of the
// operators' first appearance.
static void print_actions_by_operator(Action* list, const char* kind) {
  for (Action* a = list; a != nullptr; a = a->next) {
    const Operator* o = source_operator(a);
    if (o == nullptr) continue;
    bool seen = false;
    for (Action* b = list; b != a; b = b->next) seen = seen || source_operator(b) == o;
    if (seen) continue;
    printf("\n\n------------------%s %s-----------\n\n", kind, o->name);
    for (Action* b = a; b != nullptr; b = b->next)
      if (source_operator(b) == o) print_Action(b);
  }
}

static void print_final_domain() {
  printf("\n\nfinal domain representation is:\n");
  print_actions_by_operator(gactions, "operator");
  print_actions_by_operator(gdpactions, "derived predicate");
  printf("\n\n--------------------GOAL REACHED ops-----------\n");
  for (Action* a = gactions; a != nullptr; a = a->next)
    if (source_operator(a) == nullptr) print_Action(a);
  printf("\n\nfinal initial state is:\n");
  for (int i = 0; i < ginitial_state.num_facts; i++) {
    print_ft_name(ginitial_state.facts[i]);
    printf("\n");
  }
  printf("\n\nfinal goal state is:\n");
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    print_ft_name(ggoal_state.facts[i]);
    printf("\n");
  }
}

// ---------------------------------------------------------------------------

void collect_relevant_facts() {
  find_overlap_dependencies();
  if (gcmd_line.info_level == 119) print_relevant_facts(false);
  close_derived_rules_over_static_facts();
  if (gcmd_line.info_level == 119) print_relevant_facts(true);
  lnum_effects = 0;
  if (RvR.derived_predicates) optimize_dp_facts_position();
  create_final_goal_state();
  create_final_initial_state();
  create_final_actions();
  if (gcmd_line.info_level == 120) print_final_domain();
}

void close_derived_rules_over_static_facts() {
  bool changed = true;
  while (changed) {
    changed = false;
    for (Action* a = gdpactions; a != nullptr; a = a->next) {
      cpu_limit_poll();
      TemplateView v;
      if (!template_of(a, &v) || !has_effects(v)) continue;
      int open = 0;
      for (int i = 0; i < v.num_preconds; i++) {
        if (v.preconds[i].predicate < 0) continue;
        Fact g = ground_atom(&v.preconds[i], v.inst);
        if (!never_false(&g)) open++;
      }
      if (open > 0) continue;
      for_each_effect(v, [&](const TemplateEffect& e) {
        for (int i = 0; i < e.num_adds; i++) {
          if (e.adds[i].predicate < 0) continue;
          Fact g = ground_atom(&e.adds[i], v.inst);
          if (never_false(&g)) continue;
          insert_bit_in_bit_table(g.predicate, fact_address(&g), nlneg);
          Facts* cell = new_Facts();
          cell->fact = new_Fact();
          *cell->fact = g;
          cell->fact->time_spec = e.adds[i].time_spec;
          cell->next = ginitial;
          ginitial = cell;
          changed = true;
        }
      });
    }
  }
}

void optimize_dp_facts_position() {
  int i = 0;
  int j = gnum_relevant_facts - 1;
  if (j < 1) return;
  auto derived = [](int f) {
    int p = grelevant_facts[f].predicate;
    return p >= 0 && gpredicates_type[p] == 1;
  };
  while (i < j) {
    while (i < j && !derived(i)) i++;
    while (j > i && derived(j)) j--;
    if (i >= j) break;
    FactHashEntry* ei = nullptr;
    FactHashEntry* ej = nullptr;
    retrieve_fact_index(grelevant_facts[i].predicate, fact_address(&grelevant_facts[i]), &ei);
    retrieve_fact_index(grelevant_facts[j].predicate, fact_address(&grelevant_facts[j]), &ej);
    Fact t = grelevant_facts[i];
    grelevant_facts[i] = grelevant_facts[j];
    grelevant_facts[j] = t;
    if (ei != nullptr) ei->index = j;
    if (ej != nullptr) ej->index = i;
    i++;
    j--;
  }
}

static void report_unreachable_atom(const Fact* g) {
  if (RvR.info_search > 2 && RvR.verbose) {
    printf("\nNOT POSSIBLY POSITIVE FACT : %s", gpredicates[g->predicate]);
    for (int k = 0; k < garity[g->predicate]; k++) printf(" %s", gconstants[g->args[k]]);
  }
}

// Decides an atom node: never false becomes TRUE, never possibly true FALSE.
static void decide_atom(WffNode* n) {
  if (n->fact == nullptr || n->fact->predicate < 0) return;
  if (never_false(n->fact)) {
    n->connective = CONST_TRUE;
  } else if (!possibly_true(n->fact)) {
    report_unreachable_atom(n->fact);
    n->connective = CONST_FALSE;
  } else {
    return;
  }
  free(n->fact);
  n->fact = nullptr;
}

static const char kNonConnective[] = "\n\nwon't get here: non NOT,OR,AND in goal set relevants\n";

static void decide_children(WffNode* n) {
  for (WffNode* c = n->children; c != nullptr; c = c->next) {
    if (c->connective == ATOM) {
      decide_atom(c);
    } else if (c->connective == AND || c->connective == OR) {
      decide_children(c);
    } else if (!RvR.pddl2_constructs) {
      puts(kNonConnective);
    }
  }
}

int set_relevants_in_wff(WffNode** w) {
  WffNode* n = *w;
  if (n == nullptr) return 0;
  switch (n->connective) {
    case ATOM:
      decide_atom(n);
      return 0;
    case AND:
    case OR:
      decide_children(n);
      return 0;
    case BIN_COMP:
      return 0;  // a comparison is tested by a goal action
    default:
      // A constant root is decided by the caller, numeric goals or not.
      if (RvR.pddl2_constructs && n->connective != CONST_TRUE && n->connective != CONST_FALSE) return 1;
      puts(kNonConnective);
      return 0;
  }
}

// Appends a goal fact, refusing more than the goal state can hold.
static void add_goal_fact(int fact) {
  if (ggoal_state.num_facts >= MAX_STATE)
    tav_fatal(stdout, 1, "\ntoo many goal facts! increase MAX_STATE(%d)\n\n", MAX_STATE);
  ggoal_state.facts[ggoal_state.num_facts++] = fact;
}

// The artificial action of one disjunct (an atom, a comparison or a
// conjunction of them): its atoms as preconditions, its comparisons as
// numeric preconditions, the pseudo goal fact as its only add.
static void make_goal_action(WffNode* disjunct, int goal_fact) {
  Action* a = new_Action();
  const bool conjunction = disjunct->connective == AND;
  WffNode* const first = conjunction ? disjunct->children : disjunct;
  int n = 0;
  for (WffNode* c = first; c != nullptr; c = conjunction ? c->next : nullptr) n += c->connective == ATOM;
  a->preconds = tav_alloc<int32_t>(n, "relevant", __LINE__);
  PlNode** last_comparison = &a->goal_comparisons;
  for (WffNode* c = first; c != nullptr; c = conjunction ? c->next : nullptr) {
    if (c->connective == ATOM) {
      a->preconds[a->num_preconds++] = required_index(c->fact, "goal fact");
    } else if (c->connective == BIN_COMP) {
      *last_comparison = copy_PlNode(c->comparison);
      last_comparison = &(*last_comparison)->next;
    }
  }
  a->num_effects = 1;
  a->effects = tav_alloc<ActionEffect>(1, "relevant", __LINE__);
  a->effects[0].adds = tav_alloc<int32_t>(1, "relevant", __LINE__);
  a->effects[0].adds[0] = goal_fact;
  a->effects[0].num_adds = 1;
  a->effects[0].condef_conn = -1;
  a->next = gactions;
  gactions = a;
  gnum_actions++;
  lnum_effects++;
}

// Whether a numeric comparison stands anywhere in the goal formula.
static bool holds_comparison(const WffNode* n) {
  if (n == nullptr) return false;
  if (n->connective == BIN_COMP) return true;
  if (n->connective != AND && n->connective != OR) return false;
  for (const WffNode* c = n->children; c != nullptr; c = c->next)
    if (holds_comparison(c)) return true;
  return false;
}

// Whether the goal, with its atoms decided as set_relevants_in_wff decides
// them, is false also when every atom that the fixpoint may have missed for
// actions running together is taken as possibly true. Formulas nest as deep
// as the reader allows: the walk keeps its own stack.
static bool goal_false_whatever_runs_together(const WffNode* goal) {
  struct Frame {
    const WffNode* node;
    const WffNode* child;  // next child to look at
    bool result;
  };
  auto leaf = [](const WffNode* n, bool* result) {
    switch (n->connective) {
      case CONST_FALSE:
        *result = true;
        return true;
      case ATOM: {
        const Fact* f = n->fact;
        *result = f != nullptr && f->predicate >= 0 && !never_false(f) && !possibly_true(f) &&
                  !predicate_may_need_overlap(f->predicate);
        return true;
      }
      case AND:
      case OR:
        return false;
      default:
        *result = false;
        return true;
    }
  };
  bool result = false;
  if (goal == nullptr || leaf(goal, &result)) return result;
  // An AND is false when a child is, an OR when every child is (without
  // children: AND true, OR false).
  std::vector<Frame> stack{{goal, goal->children, goal->connective == OR}};
  bool last = false;
  bool have_last = false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (have_last) {
      have_last = false;
      if (top.node->connective == AND) top.result = top.result || last;
      else top.result = top.result && last;
    }
    if (top.child == nullptr) {
      last = top.result;
      have_last = true;
      stack.pop_back();
      continue;
    }
    const WffNode* c = top.child;
    top.child = c->next;
    bool r = false;
    if (leaf(c, &r)) {
      last = r;
      have_last = true;
    } else {
      stack.push_back({c, c->children, c->connective == OR});
    }
  }
  return last;
}

static const char kUnexpectedGoal[] = "\n\nwon't get here: non ATOM,AND,OR in fully simplified goal\n";

// The goal becomes the pseudo goal fact, reached by one goal action per
// disjunct of `goal` (the goal itself when it is no disjunction).
static void make_goal_actions(WffNode* goal) {
  const bool disjunction = goal->connective == OR;
  for (WffNode* d = disjunction ? goal->children : goal; d != nullptr; d = disjunction ? d->next : nullptr) {
    if (d->connective != ATOM && d->connective != AND && d->connective != BIN_COMP) {
      puts(kUnexpectedGoal);
      tav_exit(1);
    }
  }
  const int g = add_goal_reached_fact();
  for (WffNode* d = disjunction ? goal->children : goal; d != nullptr; d = disjunction ? d->next : nullptr)
    make_goal_action(d, g);
  ggoal_state.num_facts = 0;
  add_goal_fact(g);
}

void create_final_goal_state() {
  // Literal goals that always hold leave the numeric goals, when there are
  // any: the goal state gets them alone (they are added with the numeric
  // model).
  const bool numeric_goals = RvR.numeric_goal_list != nullptr;
  if (ggoal != nullptr && ggoal->connective == CONST_TRUE && numeric_goals) {
    ggoal_state.num_facts = 0;
    return;
  }
  // Decided before set_relevants_in_wff replaces the atoms.
  const bool proven_false = derived_facts_missed() == nullptr &&
                            (!reachability_may_miss_overlap() || goal_false_whatever_runs_together(ggoal));
  if (set_relevants_in_wff(&ggoal) == 1) return;
  cleanup_wff(&ggoal);
  if (ggoal == nullptr) {
    puts(kUnexpectedGoal);
    tav_exit(1);
  }
  switch (ggoal->connective) {
    case CONST_TRUE:
      if (numeric_goals) {
        ggoal_state.num_facts = 0;
        return;
      }
      tav_fatal(stdout, 1, "\n%s: goal can be simplified to TRUE. The empty plan solves it\n\n", "TAV");
    case CONST_FALSE:
      // Unreached atoms prove nothing where actions running together might
      // reach them.
      if (!proven_false) {
        std::string what = derived_facts_missed() != nullptr ? derived_facts_missed() : "";
        if (reachability_may_miss_overlap()) what += std::string(what.empty() ? "" : " and ") + kOverlapSelfEnabling;
        print_goals_not_reached_in_model(what.c_str());
        tav_exit(1);
      }
      if (RvR.same_objects) {
        printf("\n%s: create_final_goal_state(): goal can be simplified to FALSE.\n    No plan will solve it\n\n",
               "TAV");
      } else {
        puts("\nGoals of the planning problem can not be reached.\nPlease try to run with "
             "'-inst_with_contraddicting_objects'\n");
      }
      store_plan(-1.0);
      tav_exit(1);
    case ATOM:
      ggoal_state.num_facts = 0;
      add_goal_fact(required_index(ggoal->fact, "goal fact"));
      return;
    case BIN_COMP:
      make_goal_actions(ggoal);
      return;
    case AND:
      // Comparisons left in a conjunction (quantified ones, negated
      // equalities) are tested by a goal action of the whole conjunction.
      if (holds_comparison(ggoal)) {
        make_goal_actions(ggoal);
        return;
      }
      for (WffNode* c = ggoal->children; c != nullptr; c = c->next)
        if (c->connective == ATOM) add_goal_fact(required_index(c->fact, "goal fact"));
      return;
    case OR:
      make_goal_actions(ggoal);
      return;
    default:
      puts(kUnexpectedGoal);
      tav_exit(1);
  }
}

void add_initial_state_fact(int f) {
  if (ginitial_state.num_facts >= MAX_STATE)
    tav_fatal(stdout, 1, "\ntoo many initial facts! increase MAX_STATE(%d)\n\n", MAX_STATE);
  ginitial_state.facts[ginitial_state.num_facts++] = f;
}

void create_final_initial_state() {
  for (Facts* f = ginitial; f != nullptr; f = f->next) {
    if (f->fact == nullptr || f->fact->predicate < 0) continue;
    if (never_false(f->fact)) continue;
    // A fluent initial fact that can never change its value has no index
    // and nothing can refer to it; it is left out.
    int i = index_of(f->fact);
    if (i >= 0) add_initial_state_fact(i);
  }
}

// Decides an equality or inequality condition on its ground arguments.
static bool equality_holds(const Fact* g) {
  const bool equal = g->args[0] == g->args[1];
  return g->predicate == FACT_EQ ? equal : !equal;
}

static void finalize_action(Action* a) {
  TemplateView v;
  if (!template_of(a, &v)) return;  // artificial goal actions are final already

  a->or_preconds = tav_alloc<int32_t>(v.num_or_preconds, "relevant", __LINE__);
  a->num_or_preconds = 0;
  for (int i = 0; i < v.num_or_preconds; i++) {
    if (v.or_preconds[i].predicate < 0) continue;
    Fact g = ground_atom(&v.or_preconds[i], v.inst);
    int k = index_of(&g);
    if (k >= 0) a->or_preconds[a->num_or_preconds++] = k;
  }

  a->preconds = tav_alloc<int32_t>(v.num_preconds, "relevant", __LINE__);
  a->num_preconds = 0;
  for (int i = 0; i < v.num_preconds; i++) {
    if (v.preconds[i].predicate < 0) continue;
    Fact g = ground_atom(&v.preconds[i], v.inst);
    if (never_false(&g)) continue;
    a->preconds[a->num_preconds++] = required_index(&g, "precondition");
  }

  int template_effects = 0;
  for_each_effect(v, [&](const TemplateEffect&) { template_effects++; });
  a->effects = tav_alloc<ActionEffect>(template_effects, "relevant", __LINE__);
  a->num_effects = 0;
  for_each_effect(v, [&](const TemplateEffect& e) {
    ActionEffect* out = &a->effects[a->num_effects];
    *out = ActionEffect{};
    out->conditions = tav_alloc<int32_t>(e.num_conditions, "relevant", __LINE__);
    bool dropped = false;
    for (int i = 0; i < e.num_conditions && !dropped; i++) {
      Fact g = ground_atom(&e.conditions[i], v.inst);
      if (g.predicate == FACT_EQ || g.predicate == FACT_NEQ) {
        if (!v.easy) continue;
        dropped = !equality_holds(&g);
      } else if (g.predicate < 0) {
        continue;
      } else if (!possibly_true(&g)) {
        dropped = true;
      } else if (!never_false(&g)) {
        out->conditions[out->num_conditions++] = required_index(&g, "effect condition");
      }
    }
    if (dropped) {
      free(out->conditions);
      *out = ActionEffect{};
      return;
    }
    out->adds = tav_alloc<int32_t>(e.num_adds, "relevant", __LINE__);
    for (int i = 0; i < e.num_adds; i++) {
      if (e.adds[i].predicate < 0) continue;
      Fact g = ground_atom(&e.adds[i], v.inst);
      if (never_false(&g)) continue;
      out->adds[out->num_adds++] = required_index(&g, "add effect");
    }
    out->dels = tav_alloc<int32_t>(e.num_dels, "relevant", __LINE__);
    for (int i = 0; i < e.num_dels; i++) {
      if (e.dels[i].predicate < 0) continue;
      Fact g = ground_atom(&e.dels[i], v.inst);
      if (!possibly_true(&g)) continue;
      out->dels[out->num_dels++] = required_index(&g, "delete effect");
    }
    out->condef_conn = -1;
    a->num_effects++;
    lnum_effects++;
  });
}

void create_final_actions() {
  for (Action* a = gactions; a != nullptr; a = a->next) {
    cpu_limit_poll(4);
    finalize_action(a);
  }
  for (Action* a = gdpactions; a != nullptr; a = a->next) {
    cpu_limit_poll(4);
    finalize_action(a);
  }
}
