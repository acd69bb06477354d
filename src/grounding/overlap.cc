/*
 * Works out which predicates the reachability fixpoint may miss because a durative action's own
 * at-start adds help reach its over-all or at-end conditions, and keeps the causes of missed
 * derived facts for the no-plan message. find_overlap_dependencies turns every operator and
 * derived-predicate rule into predicate edges, each condition predicate leading to each add
 * predicate. For each operator with a later condition it searches forward from its at-start add
 * predicates and, when an unsupplied later condition is reached, flags every reached predicate.
 * The results stay in file-scope state that the query functions read, so they reflect only the
 * last call.
 */
#include "grounding/overlap.h"

#include <cstdio>
#include <string>
#include <vector>

#include "grounding/inst_pre.h"
#include "grounding/records.h"
#include "pddl/pddl.h"

const char kOverlapSelfEnabling[] =
    "a durative action whose at-start effects help to reach its own over-all or at-end conditions";
const char kOverlapRunningTogether[] = "durative actions running together";

namespace {

bool any_marked = false;
// What the derived facts of the model may miss, joined by " and ".
std::string derived_gaps;
// Per predicate: reachable from the at-start adds of a marked operator.
std::vector<char> needs_overlap;

// Same predicate and arguments, whatever the time markers.
bool same_atom(const Fact& a, const Fact& b) {
  if (a.predicate != b.predicate) return false;
  // A negative predicate code compares two arguments; the loop never reads past MAX_ARITY.
  const int n = a.predicate >= 0 ? garity[a.predicate] : 2;
  for (int i = 0; i < n && i < MAX_ARITY; i++)
    if (a.args[i] != b.args[i]) return false;
  return true;
}

// Any marker other than at-end and over-all counts as start, so the untimed conditions and adds of
// instant operators and rules are treated as at start.
bool at_start(int16_t time_spec) { return time_spec != TIME_AT_END && time_spec != TIME_OVER_ALL; }

// The atoms of a formula, at any depth (iterative: formulas nest as deep as
// the reader allows).
void collect_atoms(const WffNode* w, std::vector<const Fact*>* out) {
  // An explicit stack instead of recursion, so deep nesting cannot overflow the call stack; the
  // order of the collected atoms does not matter to the callers.
  std::vector<const WffNode*> todo;
  if (w != nullptr) todo.push_back(w);
  while (!todo.empty()) {
    const WffNode* n = todo.back();
    todo.pop_back();
    if (n->connective == ATOM) {
      // Atoms with a negative predicate code are left out, so they take no part in the graph.
      if (n->fact != nullptr && n->fact->predicate >= 0) out->push_back(n->fact);
      continue;
    }
    if (n->son != nullptr) todo.push_back(n->son);
    for (const WffNode* c = n->children; c != nullptr; c = c->next) todo.push_back(c);
  }
}

// Conditions and adds of one operator or rule.
struct OperatorAtoms {
  std::vector<const Fact*> conditions;
  std::vector<const Fact*> adds;
};

OperatorAtoms atoms_of(const Operator* o) {
  OperatorAtoms a;
  collect_atoms(o->preconds, &a.conditions);
  for (const Effect* e = o->effects; e != nullptr; e = e->next) {
    collect_atoms(e->conditions, &a.conditions);
    for (const Literal* l = e->effects; l != nullptr; l = l->next)
      if (!l->negated && l->fact.predicate >= 0) a.adds.push_back(&l->fact);
  }
  return a;
}

bool in_table(int p) { return p >= 0 && p < (int)needs_overlap.size(); }

}  // namespace

void find_overlap_dependencies() {
  any_marked = false;
  const int n = gnum_predicates;
  // Cleared and resized on every call, so a second call replaces the first one's marks.
  needs_overlap.assign((size_t)(n > 0 ? n : 0), 0);

  // Predicate graph: a condition of an operator or rule leads to its adds.
  std::vector<const Operator*> ops;
  for (int i = 0; i < gnum_operators; i++)
    if (goperators[i] != nullptr) ops.push_back(goperators[i]);
  for (int i = 0; i < gnum_derived_predicates && i < MAX_DERIVED_PREDICATES; i++)
    if (gderivedpred[i] != nullptr) ops.push_back(gderivedpred[i]);
  std::vector<OperatorAtoms> atoms;
  // Adjacency by predicate code; an edge may be stored more than once, which only repeats work
  // because the search checks seen.
  std::vector<std::vector<int>> next((size_t)needs_overlap.size());
  for (const Operator* o : ops) {
    atoms.push_back(atoms_of(o));
    for (const Fact* c : atoms.back().conditions)
      for (const Fact* a : atoms.back().adds)
        if (in_table(c->predicate) && in_table(a->predicate)) next[(size_t)c->predicate].push_back(a->predicate);
  }

  std::vector<char> seen;
  std::vector<int> todo;
  for (size_t k = 0; k < ops.size(); k++) {
    const Operator* o = ops[k];
    const OperatorAtoms& a = atoms[k];
    bool later_conditions = false;
    // An operator whose conditions are all at start cannot need its own start effects, so it is
    // skipped.
    for (const Fact* c : a.conditions) later_conditions = later_conditions || !at_start(c->time_spec);
    if (!later_conditions) continue;
    // Predicates reachable from the operator's at-start adds.
    seen.assign(needs_overlap.size(), 0);
    todo.clear();
    // The seeds are only the at-start adds; the search then follows edges through every operator
    // and rule.
    for (const Fact* f : a.adds)
      if (at_start(f->time_spec) && in_table(f->predicate) && !seen[(size_t)f->predicate]) {
        seen[(size_t)f->predicate] = 1;
        todo.push_back(f->predicate);
      }
    while (!todo.empty()) {
      const int p = todo.back();
      todo.pop_back();
      for (int q : next[(size_t)p])
        if (!seen[(size_t)q]) {
          seen[(size_t)q] = 1;
          todo.push_back(q);
        }
    }
    // The fixpoint accepts an easy operator's condition that is one of its
    // own adds of its only effect.
    const bool own_adds_accepted = !o->hard && o->effects != nullptr && o->effects->next == nullptr;
    bool marked = false;
    for (const Fact* c : a.conditions) {
      if (at_start(c->time_spec) || !in_table(c->predicate) || !seen[(size_t)c->predicate]) continue;
      bool given = false;
      // A later condition that the operator also requires at start is given from the start. For
      // example, (p a) needed at start and at end does not mark the operator.
      for (const Fact* s : a.conditions) given = given || (at_start(s->time_spec) && same_atom(*s, *c));
      for (const Fact* s : a.adds)
        given = given || (own_adds_accepted && at_start(s->time_spec) && same_atom(*s, *c));
      if (given) continue;
      marked = true;
      break;
    }
    if (!marked) continue;
    any_marked = true;
    // The seeds themselves are flagged too, as they were marked seen before the search.
    for (size_t p = 0; p < seen.size(); p++)
      if (seen[p]) needs_overlap[p] = 1;
  }
}

bool reachability_may_miss_overlap() { return any_marked; }

bool predicate_may_need_overlap(int p) {
  if (!any_marked) return false;
  // Codes outside the table answer true when marked, so an unknown predicate is never reported as
  // safe from missing.
  return !in_table(p) || needs_overlap[(size_t)p] != 0;
}

void print_goals_not_reached_in_model(const char* what) {
  printf("\nGoals of the planning problem are not reached in the planner's model: no plan found (this model does "
         "not follow %s).\n\n",
         what);
  fflush(stdout);
}

void note_derived_facts_missed(const char* what) {
  // A cause already present in the string, even inside a longer one, is not added again.
  if (derived_gaps.find(what) != std::string::npos) return;
  if (!derived_gaps.empty()) derived_gaps += " and ";
  derived_gaps += what;
}

// The pointer stays valid only until the next note or clear changes the string.
const char* derived_facts_missed() { return derived_gaps.empty() ? nullptr : derived_gaps.c_str(); }

void clear_derived_facts_missed() { derived_gaps.clear(); }
