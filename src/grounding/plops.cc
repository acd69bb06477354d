/*
 * Ties ground effect groups (gef_conn) to their parsed operators by action name, counts their
 * conditions and effects per time, and extracts the atoms each happening reads and writes for
 * interference tests. Linking happens for all groups in associate_PlOperator_with_EfConn, or
 * lazily on the first count query. Artificial goal actions have no parsed operator: their plop
 * stays null and the counts are zero. Source atoms are computed once per group and cached until
 * gef_conn points to a different array.
 */
#include "grounding/plops.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/records.h"

SpecialFacts* new_SpecialFacts() { return tav_alloc<SpecialFacts>(1, "inst_utils", __LINE__); }

// Linear scan that takes the first name match, with loaded operators searched before
// derived-predicate rules; the CPU limit is polled at each step, so a long search can end the run.
PlOperator* search_name_in_plops(const char* name) {
  if (name == nullptr) return nullptr;
  for (PlOperator* o = gloaded_pl2ops; o != nullptr; o = o->next) {
    cpu_limit_poll();
    if (o->name != nullptr && strcmp(o->name, name) == 0) return o;
  }
  for (PlOperator* o = gderived_pl2predicates; o != nullptr; o = o->next) {
    cpu_limit_poll();
    if (o->name != nullptr && strcmp(o->name, name) == 0) return o;
  }
  return nullptr;
}

static const Action* action_of(int ef) { return gop_conn[gef_conn[ef].op].action; }

// The artificial goal actions have no parsed operator.
static bool is_goal_action(const Action* a) { return a->norm_operator == nullptr && a->pseudo_action == nullptr; }

// A durative operator's group gets its SpecialFacts record; any other none.
static void give_special_facts(EfConn* e) {
  // An existing record is kept, so linking twice allocates only once; a non-durative group always
  // ends with a null record.
  if (e->plop != nullptr && e->plop->is_durative) {
    if (e->sf == nullptr) e->sf = new_SpecialFacts();
  } else {
    e->sf = nullptr;
  }
}

// Links the group on its first query; false for a goal action.
static bool link_plop(int ef) {
  EfConn* e = &gef_conn[ef];
  // A group linked earlier is returned as is, without a new name lookup.
  if (e->plop != nullptr) return true;
  const Action* a = action_of(ef);
  if (is_goal_action(a)) return false;
  e->plop = search_name_in_plops(a->name);
  // A non-goal action whose name matches no parsed operator or rule ends the run.
  if (e->plop == nullptr) tav_fatal(stdout, 1, "\n\nop not found?!!!\n");
  give_special_facts(e);
  return true;
}

void associate_PlOperator_with_EfConn() {
  for (int i = 0; i < gnum_ef_conn; i++) {
    cpu_limit_poll();
    EfConn* e = &gef_conn[i];
    // Both part links are reset for every group before anything else, goal actions included.
    e->start_part = e->end_part = -1;
    const Action* a = action_of(i);
    if (is_goal_action(a)) {
      e->plop = nullptr;
      e->split_mark = SPLIT_MARK_NONE;
      e->sf = nullptr;
      continue;
    }
    e->plop = search_name_in_plops(a->name);
    // Here an unmatched name ends the run with code 1 without the message that link_plop prints.
    if (e->plop == nullptr) tav_exit(1);
    e->split_mark = e->plop->kind;
    give_special_facts(e);
  }
}

const PlNode* numeric_preconds_of_action(const Action* a) {
  // The normalized operator wins over the pseudo action; only an action with neither falls back to
  // its goal comparisons.
  if (a->norm_operator != nullptr) return a->norm_operator->numeric_preconds;
  if (a->pseudo_action != nullptr) return a->pseudo_action->numeric_preconds;
  return a->goal_comparisons;
}

int get_num_of_numeric_preconds_of(int ef, int when) {
  const PlNode* list = numeric_preconds_of_action(action_of(ef));
  // Any value other than start or end is counted as over-all.
  const int tag = when == WHEN_AT_START ? TIME_AT_START : when == WHEN_AT_END ? TIME_AT_END : TIME_OVER_ALL;
  int count = 0;
  for (const PlNode* n = list; n != nullptr; n = n->next) {
    // Only binary comparisons are counted; any other node prints a warning and is skipped.
    if (n->connective != BIN_COMP) {
      printf("\n\nWarning: non BIN_COMP node in norm_operator->numeric");
      continue;
    }
    if (n->time_spec == tag) count++;
  }
  return count;
}

int get_num_of_preconds_of(int ef, int when) {
  if (when != WHEN_AT_START && when != WHEN_AT_END && when != WHEN_OVER_ALL)
    tav_fatal(stdout, 1, "\n\nor AT_START neither AT_END neither OVER_ALL!!!\n");
  if (!link_plop(ef)) return 0;
  const PlOperator* o = gef_conn[ef].plop;
  const int numeric = get_num_of_numeric_preconds_of(ef, when);
  // At start only numeric comparisons are counted; at end and over all the operator's stored
  // logical counts are added to them.
  if (when == WHEN_AT_START) return numeric;
  if (when == WHEN_AT_END) return o->num_end_preconds + numeric;
  return o->num_overall_preconds + numeric;
}

int get_num_of_effects_of(int ef, int when, bool positive) {
  if (when != WHEN_AT_START && when != WHEN_AT_END) tav_fatal(stdout, 1, "\n\nor AT_START neither AT_END!!!\n");
  if (!link_plop(ef)) return 0;
  const PlOperator* o = gef_conn[ef].plop;
  // At end one count covers every effect, so `positive` makes no difference there.
  if (when == WHEN_AT_START) return positive ? o->num_start_adds : o->num_start_dels;
  return o->num_other_effects;
}

// ---------------------------------------------------------------------------
// Atoms of the happenings

namespace {

// The operator, its ground action and the output record, handed down unchanged through the
// recursive walks.
struct AtomWalk {
  const PlOperator* plop;
  const Action* action;
  SourceAtoms* out;
};

// Linear lookup by name; -1 when no predicate has it, and atom_of then drops the atom.
int predicate_named(const char* name) {
  for (int p = 0; p < gnum_predicates; p++)
    if (gpredicates[p] != nullptr && strcmp(gpredicates[p], name) == 0) return p;
  return -1;
}

int function_named(const char* name) {
  for (int f = 0; f < gnum_functions; f++)
    if (gfunctions[f] != nullptr && strcmp(gfunctions[f], name) == 0) return f;
  return -1;
}

// The atom of an ATOM node (or the fluent of an FN_HEAD node) under the
// action's arguments; false for an atom of no predicate (an equality).
bool atom_of(const AtomWalk& w, const PlNode* n, SourceAtom* atom) {
  if (n->atom == nullptr || n->atom->item == nullptr) return false;
  // For a fluent the function index is stored in the predicate field, so fluents and atoms are
  // compared only within their own lists.
  atom->predicate = n->connective == FN_HEAD ? function_named(n->atom->item) : predicate_named(n->atom->item);
  if (atom->predicate < 0) return false;
  atom->args.clear();
  for (const TokenList* t = n->atom->next; t != nullptr; t = t->next) {
    int c = -1;
    // A variable argument takes the action's constant at the position of the matching typed
    // parameter (the last match if the name repeats); an unknown one stays -1, which same_atom
    // treats as matching any constant.
    if (t->item != nullptr && t->item[0] == '?') {
      int j = 0;
      for (const TypedList* p = w.plop->typed_params; p != nullptr; p = p->next, j++)
        if (p->name != nullptr && strcmp(p->name, t->item) == 0 && j < MAX_VARS) c = w.action->name_inst_table[j];
    } else if (t->item != nullptr) {
      c = position_in_constants_table(t->item);
    }
    atom->args.push_back(c);
  }
  return true;
}

// The fluents of an expression and of its siblings.
void walk_fluents(const AtomWalk& w, const PlNode* n, int side) {
  for (; n != nullptr; n = n->next) {
    SourceAtom f;
    if (n->connective == FN_HEAD) {
      // A fluent is not descended into, so its argument terms add no reads.
      if (atom_of(w, n, &f)) w.out->fluent_reads[side].push_back(f);
      continue;
    }
    walk_fluents(w, n->children, side);
  }
}

// side: 0 start, 1 end, -1 over all (not listed).
void walk_conditions(const AtomWalk& w, const PlNode* n, int side) {
  for (; n != nullptr; n = n->next) {
    switch (n->connective) {
      case AT_START:
        walk_conditions(w, n->children, 0);
        break;
      case AT_END:
        walk_conditions(w, n->children, 1);
        break;
      case OVER_ALL:
        break;
      case ATOM: {
        SourceAtom a;
        if (side >= 0 && atom_of(w, n, &a)) w.out->reads[side].push_back(a);
        break;
      }
      // A negated atom is listed as a read just like a positive one, and so is every atom under OR
      // or a quantifier.
      case NOT:
      case AND:
      case OR:
      case ALL:
      case EX:
        walk_conditions(w, n->children, side);
        break;
      case BIN_COMP:
        // Fluents on both sides of a comparison are reads of that side.
        if (side >= 0) walk_fluents(w, n->children, side);
        break;
      default:
        break;  // constants
    }
  }
}

// The top call passes 1, so effects without a time marker are recorded at end.
void walk_effects(const AtomWalk& w, const PlNode* n, int side) {
  for (; n != nullptr; n = n->next) {
    switch (n->connective) {
      case AT_START:
        walk_effects(w, n->children, 0);
        break;
      case AT_END:
        walk_effects(w, n->children, 1);
        break;
      case ATOM: {
        SourceAtom a;
        if (atom_of(w, n, &a)) w.out->adds[side].push_back(a);
        break;
      }
      case NOT: {
        SourceAtom a;
        // Only a NOT directly over an atom is a delete; any other shape under NOT is ignored.
        if (n->children != nullptr && n->children->connective == ATOM && atom_of(w, n->children, &a))
          w.out->dels[side].push_back(a);
        break;
      }
      case AND:
      case ALL:
        walk_effects(w, n->children, side);
        break;
      case ASSIGN:
      case INCREASE:
      case DECREASE:
      case SCALE_UP:
      case SCALE_DOWN: {
        SourceAtom f;
        const PlNode* head = n->children;
        if (head == nullptr) break;
        if (head->connective == FN_HEAD && atom_of(w, head, &f)) {
          // Only increase and decrease are additive; assignments and scalings are not.
          f.additive = n->connective == INCREASE || n->connective == DECREASE;
          w.out->fluent_changes[side].push_back(f);
        }
        // The fluents of the value expression after the head are reads of the same side.
        walk_fluents(w, head->next, side);
        break;
      }
      default:
        break;
    }
  }
}

bool same_atom(const SourceAtom& x, const SourceAtom& y) {
  // A -1 argument matches anything: {2,-1} equals {2,5}, but {2,4} and {2,5} differ.
  if (x.predicate != y.predicate || x.args.size() != y.args.size()) return false;
  for (size_t i = 0; i < x.args.size(); i++)
    if (x.args[i] >= 0 && y.args[i] >= 0 && x.args[i] != y.args[i]) return false;
  return true;
}

bool share_atom(const std::vector<SourceAtom>& x, const std::vector<SourceAtom>& y) {
  for (const SourceAtom& f : x)
    for (const SourceAtom& g : y)
      if (same_atom(f, g)) return true;
  return false;
}

// Two changes of one fluent that do not both add to it.
bool clashing_changes(const std::vector<SourceAtom>& x, const std::vector<SourceAtom>& y) {
  // Two increases of one fluent do not clash, while an increase and an assign of it do.
  for (const SourceAtom& f : x)
    for (const SourceAtom& g : y)
      if (same_atom(f, g) && !(f.additive && g.additive)) return true;
  return false;
}

// The predicates of the rule bodies of the derived predicate `p`, the
// bodies of derived predicates among them unfolded in turn.
void collect_rule_reads(const PlNode* n, std::vector<bool>* seen);

// Every rule whose name is predicate p contributes its body.
void collect_derivation(int p, std::vector<bool>* seen) {
  for (const PlOperator* rule = gderived_predicates; rule != nullptr; rule = rule->next)
    if (rule->name != nullptr && predicate_named(rule->name) == p) collect_rule_reads(rule->preconds, seen);
}

void collect_rule_reads(const PlNode* n, std::vector<bool>* seen) {
  for (; n != nullptr; n = n->next) {
    if (n->connective == ATOM && n->atom != nullptr && n->atom->item != nullptr) {
      const int q = predicate_named(n->atom->item);
      // The seen check stops the recursion on recursive derived predicates and skips predicates
      // met twice.
      if (q < 0 || q >= (int)seen->size() || (*seen)[(size_t)q]) continue;
      (*seen)[(size_t)q] = true;
      // A predicate of type 1 has rules, so its own body is unfolded in turn.
      if (gpredicates_type[q] == 1) collect_derivation(q, seen);
      continue;
    }
    collect_rule_reads(n->children, seen);
  }
}

// A happening that reads a derived fact relies on every fact its rules read:
// an action that changes one of them at the same instant can make it false.
// The reads are added for any arguments, as the rules bind their own.
void add_derivation_reads(std::vector<SourceAtom>* reads) {
  // Nothing is added when the derived-predicates setting is off or no rules were loaded.
  if (!RvR.derived_predicates || gderived_predicates == nullptr) return;
  std::vector<bool> seen((size_t)gnum_predicates, false);
  bool any = false;
  for (const SourceAtom& r : *reads)
    if (r.predicate >= 0 && r.predicate < gnum_predicates && gpredicates_type[r.predicate] == 1 &&
        !seen[(size_t)r.predicate]) {
      seen[(size_t)r.predicate] = true;
      collect_derivation(r.predicate, &seen);
      any = true;
    }
  if (!any) return;
  // Only the non-derived predicates the rules read are appended, each with all arguments -1, so
  // any argument matches.
  for (int q = 0; q < gnum_predicates; q++) {
    if (!seen[(size_t)q] || gpredicates_type[q] == 1) continue;
    SourceAtom all;
    all.predicate = q;
    all.args.assign((size_t)(garity[q] > 0 ? garity[q] : 0), -1);
    reads->push_back(all);
  }
}

}  // namespace

bool source_atoms_of_ef(int ef, SourceAtoms* out) {
  *out = SourceAtoms{};
  const int op = ef >= 0 ? action_of_ef_conn(ef) : -1;
  const Action* a = op >= 0 && op < gnum_op_conn ? gop_conn[op].action : nullptr;
  if (a == nullptr || is_goal_action(a)) return false;
  const PlOperator* plop = search_name_in_plops(a->name);
  if (plop == nullptr) return false;
  const AtomWalk w{plop, a, out};
  // Conditions start at side 0 and effects at side 1; the duration expression's fluents count as
  // start reads.
  walk_conditions(w, plop->preconds, 0);
  walk_effects(w, plop->effects, 1);
  walk_fluents(w, plop->duration, 0);
  // Derivation reads are added for the start and end reads alike.
  for (std::vector<SourceAtom>& reads : out->reads) add_derivation_reads(&reads);
  return true;
}

bool source_happenings_interfere(const SourceAtoms& x, int i, const SourceAtoms& y, int j) {
  // Happening i of x and happening j of y interfere when a delete of one meets a read or add of
  // the other, an add meets a read, a fluent change meets a fluent read, or both change one fluent
  // not purely additively.
  return share_atom(y.dels[j], x.reads[i]) || share_atom(y.dels[j], x.adds[i]) || share_atom(y.adds[j], x.reads[i]) ||
         share_atom(x.dels[i], y.reads[j]) || share_atom(x.dels[i], y.adds[j]) || share_atom(x.adds[i], y.reads[j]) ||
         share_atom(x.fluent_changes[i], y.fluent_reads[j]) || share_atom(y.fluent_changes[j], x.fluent_reads[i]) ||
         clashing_changes(x.fluent_changes[i], y.fluent_changes[j]);
}

const SourceAtoms& kept_source_atoms(int ef) {
  // Each record lives behind a unique_ptr, so references returned earlier stay valid when the
  // vector grows, until gef_conn changes and the cache is cleared.
  static std::vector<std::unique_ptr<SourceAtoms>> kept;
  static const EfConn* model = nullptr;
  if (model != gef_conn) {
    kept.clear();
    model = gef_conn;
  }
  if (ef < 0) {
    // A negative group gets one shared empty record.
    static const SourceAtoms none;
    return none;
  }
  if ((size_t)ef >= kept.size()) kept.resize((size_t)ef + 1);
  if (kept[(size_t)ef] == nullptr) {
    kept[(size_t)ef] = std::make_unique<SourceAtoms>();
    // A group whose atoms cannot be found keeps an empty record, which stays cached.
    source_atoms_of_ef(ef, kept[(size_t)ef].get());
  }
  return *kept[(size_t)ef];
}
