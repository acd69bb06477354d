#include "model/written_atoms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/cpu_limit.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/numeric.h"
#include "grounding/plops.h"
#include "grounding/records.h"
#include "pddl/pddl.h"

namespace {

// The roles of an atom in one action, as bits: read, added or deleted, at
// the action's start (the bit itself) or at its end (the bit shifted by one).
constexpr int kRead = 1;
constexpr int kAdd = 4;
constexpr int kDel = 16;
constexpr int kAtStart = kRead | kAdd | kDel;
constexpr int kAtEnd = kAtStart << 1;

// One atom of an action and its roles there.
struct AtomRoles {
  int atom;
  int roles;
};

// What an atom of an operator's formula is to the actions grounded from it.
enum class AtomUse : uint8_t {
  Needed,       // a condition needs it as a conjunct
  Alternative,  // a condition names it in a disjunct or an existential instance
  Derived,      // a derived atom of a condition, whose rules reach a change
  Add,
  Del,
};

// One step of a formula compiled once per operator or rule and grounded
// once per action or derived atom: an atom whose arguments are objects or
// variable slots, or a quantifier that binds the slots of its variables to
// each object of their types in turn and grounds the steps up to `end`.
struct Step {
  bool quantifier = false;
  AtomUse use = AtomUse::Needed;
  int side = 0;  // atom: 0 start, 1 end
  int pred = -1;
  int first = 0;  // atom: its first code in Formula::args; quantifier: its first slot
  int count = 0;  // atom: arguments; quantifier: variables, domains from `domain`
  int domain = 0;
  size_t end = 0;
};

// A compiled formula: argument codes (an object, or -1 - slot), the
// objects of the quantified variables, and the slots it needs, the first
// `params` of them bound to the variables of the operator or rule.
struct Formula {
  std::vector<Step> steps;
  std::vector<int> args;
  std::vector<std::vector<int>> domains;
  int params = 0;
  int slots = 0;
};

// What the rules of one derived atom read: atoms of changed predicates,
// and derived atoms whose rules reach one.
struct DerivedReads {
  std::vector<int> basic;
  std::vector<int> derived;
};

struct WrittenAtoms {
  bool built = false;
  std::unordered_map<std::string, int> predicates;
  std::unordered_map<std::string, int> functions;
  std::unordered_map<std::string, int> constants;
  std::unordered_map<std::string, std::vector<int>> type_objects;
  // Per predicate, then per function (at gnum_predicates + its index):
  // some operator adds or deletes it, or changes its value.
  std::vector<char> changed;
  std::vector<char> derived_reaches;   // per derived predicate: its rules reach a changed one
  std::vector<int> complement;         // per predicate: its NOT- predicate, -1 none
  std::vector<std::vector<const PlOperator*>> rules;  // per derived predicate
  std::vector<std::vector<Formula>> rule_formulas;    // per derived predicate, per rule
  std::vector<Formula> formulas;                      // of the operators met
  std::unordered_map<const PlOperator*, int> formula_of;  // by operator, while only_predicates is unset
  std::unordered_map<const PlOperator*, int> kept_formula_of;  // by operator, while it is set
  std::unordered_map<const char*, const PlOperator*> operator_named;  // by an action's name
  // The ground atoms met, each once: predicate and arguments, found
  // through an open-addressing table of atom ids (-1 free).
  std::vector<int> atom_pred, atom_first;
  std::vector<int32_t> atom_args;
  std::vector<int> atom_table;
  // Per derived atom, its entry in derived_reads (-1 not read yet).
  std::vector<int> derived_node;
  std::vector<DerivedReads> derived_reads;
  // While set, formulas are compiled with the atoms of these predicates
  // alone (and derived atoms, whose rules lead to others).
  const std::vector<char>* only_predicates = nullptr;
  // Atoms that some action names without listing them, by kept index;
  // per such atom the actions reading, adding and deleting it.
  std::vector<int> kept_index;  // per atom id, -1 when not kept
  std::vector<std::vector<int>> readers, adders, deleters;
  // Per action, its kept atoms (kept index and roles) in kept order:
  // entries[first[ef]] up to entries[first[ef + 1]].
  std::vector<int> first;
  std::vector<AtomRoles> entries;
};

WrittenAtoms st;

// A function term takes part as an atom of its own predicate code, after
// those of the predicates: read where a condition or an effect's value
// names it, added where an effect increases or decreases it, added and
// deleted where one sets it otherwise. Two increases or decreases of one
// value commute; any other change meets every change and every read.
int function_code(int fn) { return gnum_predicates + fn; }
bool is_function_code(int pred) { return pred >= gnum_predicates; }
int arity_of(int pred) { return is_function_code(pred) ? gfunarity[pred - gnum_predicates] : garity[pred]; }

int atom_arity(int id) { return arity_of(st.atom_pred[(size_t)id]); }
const int32_t* atom_args(int id) { return st.atom_args.data() + st.atom_first[(size_t)id]; }

uint64_t atom_hash(int pred, const int32_t* args, int n) {
  uint64_t h = 0x9E3779B97F4A7C15ull * (uint64_t)(pred + 1);
  for (int i = 0; i < n; i++) h = (h ^ (uint64_t)(uint32_t)args[i]) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

bool same_atom(int id, int pred, const int32_t* args, int n) {
  if (st.atom_pred[(size_t)id] != pred) return false;
  const int32_t* x = atom_args(id);
  for (int i = 0; i < n; i++)
    if (x[i] != args[i]) return false;
  return true;
}

// The table position of the atom: where its id is, or the free position
// it would take.
size_t atom_position(int pred, const int32_t* args, int n) {
  const size_t mask = st.atom_table.size() - 1;
  size_t k = atom_hash(pred, args, n) & mask;
  while (st.atom_table[k] >= 0 && !same_atom(st.atom_table[k], pred, args, n)) k = (k + 1) & mask;
  return k;
}

// The id of the atom, numbered in the order atoms are first met.
int intern_atom(int pred, const int32_t* args, int n) {
  if (st.atom_table.size() < 2 * (st.atom_pred.size() + 1)) {
    // Twice as many positions, and every atom placed again.
    std::vector<int> table(std::max<size_t>(64, 2 * st.atom_table.size()), -1);
    const size_t mask = table.size() - 1;
    for (int id = 0; id < (int)st.atom_pred.size(); id++) {
      size_t k = atom_hash(st.atom_pred[(size_t)id], atom_args(id), atom_arity(id)) & mask;
      while (table[k] >= 0) k = (k + 1) & mask;
      table[k] = id;
    }
    st.atom_table = std::move(table);
  }
  const size_t k = atom_position(pred, args, n);
  if (st.atom_table[k] >= 0) return st.atom_table[k];
  const int id = (int)st.atom_pred.size();
  st.atom_table[k] = id;
  st.atom_pred.push_back(pred);
  st.atom_first.push_back((int)st.atom_args.size());
  st.atom_args.insert(st.atom_args.end(), args, args + n);
  st.derived_node.push_back(-1);
  return id;
}

// The id of an atom met before, -1 for another.
int atom_id(int pred, const int32_t* args, int n) {
  return st.atom_table.empty() ? -1 : st.atom_table[atom_position(pred, args, n)];
}

int predicate_index(const char* name) {
  if (name == nullptr) return -1;
  auto it = st.predicates.find(name);
  return it == st.predicates.end() ? -1 : it->second;
}

bool is_derived(int p) { return gpredicates_type[p] == 1; }

// The predicate code of the function of an FN_HEAD node, -1 for another
// node or an unknown function.
int function_head_code(const PlNode* n) {
  if (n == nullptr || n->connective != FN_HEAD || n->atom == nullptr || n->atom->item == nullptr) return -1;
  auto it = st.functions.find(n->atom->item);
  return it == st.functions.end() ? -1 : function_code(it->second);
}

int constant_index(const char* name) {
  auto it = st.constants.find(name);
  return it == st.constants.end() ? -1 : it->second;
}

const std::vector<int>& objects_named(const std::string& name) {
  auto it = st.type_objects.find(name);
  if (it != st.type_objects.end()) return it->second;
  std::vector<int> objs;
  const int t = position_in_types_table(name.c_str());
  if (t >= 0) {
    for (int i = 0; i < gtype_size[t]; i++) objs.push_back(gtype_consts[t][i]);
  } else if (name.rfind("EITHER~", 0) == 0) {
    // An either-type the table does not hold: the union of its members.
    size_t from = 7;
    while (from <= name.size()) {
      size_t to = name.find('~', from);
      if (to == std::string::npos) to = name.size();
      for (int o : objects_named(name.substr(from, to - from))) objs.push_back(o);
      from = to + 1;
    }
    std::sort(objs.begin(), objs.end());
    objs.erase(std::unique(objs.begin(), objs.end()), objs.end());
  } else if (name == "OBJECT") {
    for (int c = 0; c < gnum_constants; c++) objs.push_back(c);
  }
  return st.type_objects.emplace(name, std::move(objs)).first->second;
}

// Objects of a declared type: one name, or the members of an either-type.
std::vector<int> objects_of(const TokenList* type) {
  if (type == nullptr || type->item == nullptr) return objects_named("OBJECT");
  if (type->next == nullptr) return objects_named(type->item);
  std::vector<int> objs;
  for (const TokenList* t = type; t != nullptr; t = t->next)
    if (t->item != nullptr)
      for (int o : objects_named(t->item)) objs.push_back(o);
  std::sort(objs.begin(), objs.end());
  objs.erase(std::unique(objs.begin(), objs.end()), objs.end());
  return objs;
}

// The quantified variables of a quantifier node: its typed list, or the
// one variable and type name of the word form.
struct QuantVar {
  const char* name;
  std::vector<int> objects;
};

std::vector<QuantVar> quantified_vars(const PlNode* n) {
  std::vector<QuantVar> vars;
  if (n->quantified_vars != nullptr) {
    for (const TypedList* v = n->quantified_vars; v != nullptr; v = v->next)
      if (v->name != nullptr) vars.push_back({v->name, objects_of(v->type)});
  } else if (n->atom != nullptr && n->atom->item != nullptr) {
    const TokenList* type = n->atom->next;
    vars.push_back({n->atom->item, type != nullptr && type->item != nullptr ? objects_named(type->item)
                                                                              : objects_named("OBJECT")});
  }
  return vars;
}

// The variables bound where a formula is compiled, innermost last, and
// their slots.
struct Scope {
  std::vector<std::pair<const char*, int>> vars;
  int next_slot = 0;
};

// The code of a term: its object for a constant, -1 - slot for a bound
// variable; false for an unbound variable or an unknown constant.
bool term_code(const char* word, const Scope& scope, int* code) {
  if (word == nullptr) return false;
  if (word[0] == '?') {
    for (size_t i = scope.vars.size(); i-- > 0;)
      if (strcmp(scope.vars[i].first, word) == 0) {
        *code = -1 - scope.vars[i].second;
        return true;
      }
    return false;
  }
  *code = constant_index(word);
  return *code >= 0;
}

// Appends the atom of an ATOM node, unless it is an equality, an unknown
// predicate, or has an unbound argument or a wrong number of them (or its
// predicate is not among only_predicates).
void compile_atom(const PlNode* n, const Scope& scope, int pred, AtomUse use, int side, Formula& f) {
  if (st.only_predicates != nullptr && use != AtomUse::Derived && !(*st.only_predicates)[(size_t)pred]) return;
  const size_t mark = f.args.size();
  for (const TokenList* t = n->atom->next; t != nullptr; t = t->next) {
    int code;
    if (!term_code(t->item, scope, &code)) {
      f.args.resize(mark);
      return;
    }
    f.args.push_back(code);
  }
  const int count = (int)(f.args.size() - mark);
  if (count != arity_of(pred)) {
    f.args.resize(mark);
    return;
  }
  Step s;
  s.use = use;
  s.side = side;
  s.pred = pred;
  s.first = (int)mark;
  s.count = count;
  f.steps.push_back(s);
}

// Compiles the children of a quantifier node with its variables bound; no
// step when they give none.
template <typename Body>
void compile_quantifier(const PlNode* n, Scope& scope, Formula& f, Body&& body) {
  const std::vector<QuantVar> vars = quantified_vars(n);
  Step q;
  q.quantifier = true;
  q.first = scope.next_slot;
  q.count = (int)vars.size();
  q.domain = (int)f.domains.size();
  for (const QuantVar& v : vars) {
    scope.vars.push_back({v.name, scope.next_slot++});
    f.domains.push_back(v.objects);
  }
  f.slots = std::max(f.slots, scope.next_slot);
  const size_t at = f.steps.size();
  f.steps.push_back(q);
  body();
  scope.vars.resize(scope.vars.size() - vars.size());
  scope.next_slot -= (int)vars.size();
  if (f.steps.size() == at + 1) {
    f.steps.pop_back();
    f.domains.resize((size_t)q.domain);
  } else {
    f.steps[at].end = f.steps.size();
  }
}

// The function terms of changed functions that an expression names, each
// read at time `side` as `use` tells.
void compile_reads(const PlNode* n, const Scope& scope, AtomUse use, int side, Formula& f) {
  if (n == nullptr) return;
  const int code = function_head_code(n);
  if (code >= 0) {
    if (st.changed[(size_t)code]) compile_atom(n, scope, code, use, side, f);
    return;
  }
  for (const PlNode* c = n->children; c != nullptr; c = c->next) compile_reads(c, scope, use, side, f);
}

// The atoms a condition read at time `side` names (-1: over all, read by
// no happening; a time wrapper sets the side of what it holds): of changed
// predicates, those it needs as conjuncts (`plain`: whatever holds, the
// condition is false without them) and those it names as alternatives (in a
// disjunct or an existential instance); derived atoms whose rules reach a
// changed predicate. `positive`: not under an odd number of negations;
// `plain`: no disjunction on the way.
void compile_condition(const PlNode* n, Scope& scope, int side, bool positive, bool plain, Formula& f) {
  if (n == nullptr) return;
  auto children = [&](int at, bool pos, bool pl) {
    for (const PlNode* c = n->children; c != nullptr; c = c->next) compile_condition(c, scope, at, pos, pl, f);
  };
  const bool one_child = n->children != nullptr && n->children->next == nullptr;
  switch (n->connective) {
    case ATOM: {
      if (side < 0 || n->atom == nullptr) return;
      const int pred = predicate_index(n->atom->item);
      if (pred < 0) return;
      if (is_derived(pred)) {
        if (st.derived_reaches[(size_t)pred]) compile_atom(n, scope, pred, AtomUse::Derived, side, f);
      } else if (st.changed[(size_t)pred]) {
        compile_atom(n, scope, pred, plain ? AtomUse::Needed : AtomUse::Alternative, side, f);
      }
      return;
    }
    case AT_START:
    case AT_END:
    case OVER_ALL:
      children(n->connective == AT_START ? 0 : n->connective == AT_END ? 1 : -1, positive, plain);
      return;
    case NOT:
      children(side, !positive, plain);
      return;
    case AND:
    case OR:
      // A conjunction, or a negated disjunction, needs every part.
      children(side, positive, plain && (one_child || (n->connective == AND) == positive));
      return;
    case ALL:
    case EX: {
      const bool every = (n->connective == ALL) == positive;
      compile_quantifier(n, scope, f, [&] { children(side, positive, plain && every); });
      return;
    }
    case BIN_COMP:
      if (side >= 0) compile_reads(n->children, scope, plain ? AtomUse::Needed : AtomUse::Alternative, side, f);
      return;
    default:
      return;  // constants
  }
}

// The atoms an effect adds and deletes at time `side` (0 start, 1 end).
void compile_effect(const PlNode* n, Scope& scope, int side, Formula& f) {
  if (n == nullptr) return;
  switch (n->connective) {
    case ATOM: {
      const int pred = n->atom != nullptr ? predicate_index(n->atom->item) : -1;
      if (pred >= 0) compile_atom(n, scope, pred, AtomUse::Add, side, f);
      return;
    }
    case NOT: {
      const PlNode* c = n->children;
      const int pred = c != nullptr && c->connective == ATOM && c->atom != nullptr ? predicate_index(c->atom->item) : -1;
      if (pred >= 0) compile_atom(c, scope, pred, AtomUse::Del, side, f);
      return;
    }
    case AT_START:
    case AT_END: {
      const int inner = n->connective == AT_START ? 0 : 1;
      for (const PlNode* c = n->children; c != nullptr; c = c->next) compile_effect(c, scope, inner, f);
      return;
    }
    case AND:
      for (const PlNode* c = n->children; c != nullptr; c = c->next) compile_effect(c, scope, side, f);
      return;
    case ALL:
      compile_quantifier(n, scope, f, [&] {
        for (const PlNode* c = n->children; c != nullptr; c = c->next) compile_effect(c, scope, side, f);
      });
      return;
    case INCREASE:
    case DECREASE:
    case ASSIGN:
    case SCALE_UP:
    case SCALE_DOWN: {
      const PlNode* head = n->children;
      const int code = function_head_code(head);
      if (code < 0) return;
      compile_atom(head, scope, code, AtomUse::Add, side, f);
      if (n->connective != INCREASE && n->connective != DECREASE) compile_atom(head, scope, code, AtomUse::Del, side, f);
      compile_reads(head->next, scope, AtomUse::Needed, side, f);
      return;
    }
    default:
      return;
  }
}

// Marks the predicates an effect adds or deletes.
void mark_changed(const PlNode* n) {
  for (; n != nullptr; n = n->next) {
    if (n->connective == ATOM) {
      const int p = n->atom != nullptr ? predicate_index(n->atom->item) : -1;
      if (p >= 0) st.changed[(size_t)p] = 1;
      continue;
    }
    if (n->connective == WHEN) {
      if (n->children != nullptr) mark_changed(n->children->next);
      continue;
    }
    if (n->connective == INCREASE || n->connective == DECREASE || n->connective == ASSIGN ||
        n->connective == SCALE_UP || n->connective == SCALE_DOWN) {
      const int code = function_head_code(n->children);
      if (code >= 0) st.changed[(size_t)code] = 1;
      continue;
    }
    if (n->connective == NOT || n->connective == AND || n->connective == ALL || n->connective == AT_START ||
        n->connective == AT_END)
      mark_changed(n->children);
  }
}

// Whether a formula names a changed predicate or a derived one marked in
// derived_reaches.
bool reaches_change(const PlNode* n) {
  for (; n != nullptr; n = n->next) {
    if (n->connective == ATOM) {
      const int p = n->atom != nullptr ? predicate_index(n->atom->item) : -1;
      if (p >= 0 && (is_derived(p) ? st.derived_reaches[(size_t)p] != 0 : st.changed[(size_t)p] != 0)) return true;
      continue;
    }
    if (n->connective == FN_HEAD) {
      const int code = function_head_code(n);
      if (code >= 0 && st.changed[(size_t)code] != 0) return true;
      continue;
    }
    if (reaches_change(n->children)) return true;
  }
  return false;
}

// The variable names of a parsed operator or rule in order: its typed
// list, or the (name, type) word pairs that replace it.
std::vector<const char*> parameter_names(const PlOperator* op) {
  std::vector<const char*> names;
  for (const TypedList* p = op->typed_params; p != nullptr; p = p->next) names.push_back(p->name);
  if (names.empty())
    for (const FactList* p = op->params; p != nullptr; p = p->next)
      names.push_back(p->item != nullptr ? p->item->item : nullptr);
  return names;
}

void sort_unique(std::vector<int>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

int complement_of(int pred) {
  int& c = st.complement[(size_t)pred];
  if (c == -2) {
    const std::string name = std::string("NOT-") + (gpredicates[pred] != nullptr ? gpredicates[pred] : "");
    c = position_in_predicates_table(name.c_str());
  }
  return c;
}

// A formula over the variables `names` (slot i for names[i]; none for a
// name that is null or at `limit` or beyond).
Formula compile_formula(const std::vector<const char*>& names, size_t limit, const PlNode* preconds,
                        const PlNode* effects) {
  Formula f;
  Scope scope;
  f.params = (int)std::min(names.size(), limit);
  for (int i = 0; i < f.params; i++)
    if (names[(size_t)i] != nullptr) scope.vars.push_back({names[(size_t)i], i});
  scope.next_slot = f.slots = f.params;
  compile_condition(preconds, scope, 0, true, true, f);
  compile_effect(effects, scope, 1, f);
  return f;
}

template <typename Emit>
void ground_steps(const Formula& f, size_t from, size_t to, std::vector<int>& slots, Emit& emit);

// Binds the variables of quantifier q from its v-th on to each of their
// objects in turn and grounds its steps each time.
template <typename Emit>
void bind_quantifier(const Formula& f, size_t q, int v, std::vector<int>& slots, Emit& emit) {
  const Step& s = f.steps[q];
  if (v == s.count) {
    ground_steps(f, q + 1, s.end, slots, emit);
    return;
  }
  for (int o : f.domains[(size_t)(s.domain + v)]) {
    cpu_limit_poll();
    slots[(size_t)(s.first + v)] = o;
    bind_quantifier(f, q, v + 1, slots, emit);
  }
}

// Calls emit(step, arguments) for each ground atom of steps [from, to) with
// the slots bound as they are; an atom with an argument bound to no object
// (-1) is left out.
template <typename Emit>
void ground_steps(const Formula& f, size_t from, size_t to, std::vector<int>& slots, Emit& emit) {
  int32_t args[MAX_ARITY];
  for (size_t i = from; i < to;) {
    const Step& s = f.steps[i];
    if (s.quantifier) {
      bind_quantifier(f, i, 0, slots, emit);
      i = s.end;
      continue;
    }
    i++;
    const int* code = f.args.data() + s.first;
    int k = 0;
    for (; k < s.count; k++) {
      args[k] = code[k] >= 0 ? code[k] : slots[(size_t)(-1 - code[k])];
      if (args[k] < 0) break;
    }
    if (k == s.count) emit(s, static_cast<const int32_t*>(args));
  }
}

const DerivedReads& reads_of_derived(int id) {
  if (st.derived_node[(size_t)id] >= 0) return st.derived_reads[(size_t)st.derived_node[(size_t)id]];
  DerivedReads r;
  const int pred = st.atom_pred[(size_t)id];
  std::vector<int> slots;
  for (const Formula& f : st.rule_formulas[(size_t)pred]) {
    if (f.params != atom_arity(id)) continue;
    slots.assign((size_t)f.slots, -1);
    for (int i = 0; i < f.params; i++) slots[(size_t)i] = atom_args(id)[i];
    auto emit = [&r](const Step& s, const int32_t* args) {
      if (s.side == 0) (s.use == AtomUse::Derived ? r.derived : r.basic).push_back(intern_atom(s.pred, args, s.count));
    };
    ground_steps(f, 0, f.steps.size(), slots, emit);
  }
  sort_unique(r.basic);
  sort_unique(r.derived);
  st.derived_node[(size_t)id] = (int)st.derived_reads.size();
  st.derived_reads.push_back(std::move(r));
  return st.derived_reads.back();
}

// Whether the list holds the relevant fact of the atom.
bool lists_atom(const int32_t* list, int n, int pred, const int32_t* args) {
  const int arity = garity[pred];
  for (int i = 0; i < n; i++) {
    const int f = list[i];
    if (f < 0 || f >= gnum_ft_conn || f >= gnum_relevant_facts || grelevant_facts[f].predicate != pred) continue;
    const int32_t* x = grelevant_facts[f].args;
    int k = 0;
    while (k < arity && x[k] == args[k]) k++;
    if (k == arity) return true;
  }
  return false;
}

// Whether the condition list holds the atom, or the complement fact of its
// negation.
bool listed_condition(const int32_t* list, int n, int pred, const int32_t* args) {
  if (lists_atom(list, n, pred, args)) return true;
  const int c = complement_of(pred);
  return c >= 0 && garity[c] == garity[pred] && lists_atom(list, n, c, args);
}

// The lists of action ef that hold its atoms at its start ([0]) and at its
// end ([1]).
struct TimedLists {
  const int32_t* pc[2] = {nullptr, nullptr};
  int n_pc[2] = {0, 0};
  const int32_t* add[2] = {nullptr, nullptr};
  int n_add[2] = {0, 0};
  const int32_t* del[2] = {nullptr, nullptr};
  int n_del[2] = {0, 0};
};

TimedLists timed_lists_of(const EfConn& e) {
  TimedLists l;
  l.pc[0] = e.PC;
  l.n_pc[0] = e.num_PC;
  l.add[1] = e.A;
  l.n_add[1] = e.num_A;
  l.del[1] = e.D;
  l.n_del[1] = e.num_D;
  if (e.sf != nullptr) {
    l.pc[1] = e.sf->PC_end;
    l.n_pc[1] = e.sf->num_PC_end;
    l.add[0] = e.sf->A_start;
    l.n_add[0] = e.sf->num_A_start;
    l.del[0] = e.sf->D_start;
    l.n_del[0] = e.sf->num_D_start;
  }
  return l;
}

// Whether expression node `cvar` reads variable v.
bool node_reads(int cvar, int v) {
  if (cvar < 0 || cvar >= gnum_comp_var) return false;
  const CompositeNumVar& c = gcomp_var[cvar];
  if (c.op == VARIABLE_OP) return c.first_op == v;
  if (c.op == FIX_NUMBER || c.op == TIME_VAR_OP) return false;
  return node_reads(c.first_op, v) || node_reads(c.second_op, v);
}

// Whether the lists hold a function term in its role (one bit) there: a
// read in a comparison of the condition list or in the value of an effect
// of the add list, a change by an effect of the add list.
bool listed_function(const TimedLists& l, int role, int pred, const int32_t* args) {
  const int v = search_numvar_in_hash_table(pred - gnum_predicates, args);
  if (v < 0) return false;
  const int side = (role & kAtEnd) != 0 ? 1 : 0;
  const bool read = (role & kRead << side) != 0;
  if (read)
    for (int i = 0; i < l.n_pc[side]; i++)
      if (l.pc[side][i] < 0 && node_reads(-l.pc[side][i], v)) return true;
  for (int i = 0; i < l.n_add[side]; i++) {
    const int k = -l.add[side][i];
    if (k <= 0 || k > gnum_comp_var_effects) continue;
    const CompositeNumVar& eff = gcomp_var_effects[k];
    if (read ? node_reads(eff.second_op, v)
             : eff.first_op >= 0 && eff.first_op < gnum_comp_var && gcomp_var[eff.first_op].first_op == v)
      return true;
  }
  return false;
}

// Whether the lists hold an atom in its role (one bit) there.
bool listed_in(const TimedLists& l, int role, int pred, const int32_t* args) {
  if (is_function_code(pred)) return listed_function(l, role, pred, args);
  const int side = (role & kAtEnd) != 0 ? 1 : 0;
  if ((role & kRead << side) != 0) return listed_condition(l.pc[side], l.n_pc[side], pred, args);
  if ((role & kAdd << side) != 0) return lists_atom(l.add[side], l.n_add[side], pred, args);
  return lists_atom(l.del[side], l.n_del[side], pred, args);
}

// The constant of declared variable k of an action's operator: one of its
// parameters, or one of the variables an operator declares beyond them
// (":vars"); -1 when the action does not bind it.
int variable_constant(const Action* a, int k) {
  if (k < a->num_name_vars) return a->name_inst_table[k];
  if (a->norm_operator != nullptr && a->norm_operator->operator_ != nullptr &&
      k < a->norm_operator->operator_->num_vars)
    return norm_param_constant(a->norm_operator, a->inst_table, k);
  if (a->pseudo_action != nullptr && a->pseudo_action->operator_ != nullptr &&
      k < a->pseudo_action->operator_->num_vars)
    return a->inst_table[k];
  return -1;
}

void reset() { st = WrittenAtoms{}; }

void load_tables() {
  for (int p = 0; p < gnum_predicates; p++)
    if (gpredicates[p] != nullptr) st.predicates.emplace(gpredicates[p], p);
  for (int c = 0; c < gnum_constants; c++)
    if (gconstants[c] != nullptr) st.constants.emplace(gconstants[c], c);
  for (int fn = 0; fn < gnum_functions; fn++)
    if (gfunctions[fn] != nullptr) st.functions.emplace(gfunctions[fn], fn);
  st.changed.assign((size_t)(gnum_predicates + std::max(gnum_functions, 0)), 0);
  st.derived_reaches.assign((size_t)gnum_predicates, 0);
  st.complement.assign((size_t)gnum_predicates, -2);
  st.rules.assign((size_t)gnum_predicates, {});
  for (const PlOperator* op = gloaded_pl2ops; op != nullptr; op = op->next) mark_changed(op->effects);
  // The rules as written, also where grounding found their heads always
  // true and dropped them.
  for (const PlOperator* r = gderived_pl2predicates; r != nullptr; r = r->next) {
    const int p = predicate_index(r->name);
    if (p >= 0 && is_derived(p)) st.rules[(size_t)p].push_back(r);
  }
  for (bool more = true; more;) {
    more = false;
    for (int p = 0; p < gnum_predicates; p++) {
      if (st.derived_reaches[(size_t)p]) continue;
      for (const PlOperator* r : st.rules[(size_t)p])
        if (reaches_change(r->preconds)) {
          st.derived_reaches[(size_t)p] = 1;
          more = true;
          break;
        }
    }
  }
  st.rule_formulas.assign((size_t)gnum_predicates, {});
  for (int p = 0; p < gnum_predicates; p++)
    for (const PlOperator* r : st.rules[(size_t)p])
      st.rule_formulas[(size_t)p].push_back(compile_formula(parameter_names(r), parameter_names(r).size(), r->preconds, nullptr));
}

// The formula of an operator, compiled when first met (with the atoms of
// only_predicates alone while that is set).
const Formula& formula_of_operator(const PlOperator* op) {
  auto& known = st.only_predicates != nullptr ? st.kept_formula_of : st.formula_of;
  auto [it, fresh] = known.emplace(op, (int)st.formulas.size());
  if (fresh) st.formulas.push_back(compile_formula(parameter_names(op), (size_t)MAX_VARS, op->preconds, op->effects));
  return st.formulas[(size_t)it->second];
}

const PlOperator* operator_of_action(const Action* a) {
  auto [it, fresh] = st.operator_named.emplace(a->name, nullptr);
  if (fresh) it->second = search_name_in_plops(a->name);
  return it->second;
}

// The operator action ef was grounded from, with its formula's slots bound
// to the action's objects; null for an action no operator gives (an
// artificial one, or one without its records).
const Formula* bind_action(int ef, std::vector<int>& slots) {
  const EfConn& e = gef_conn[ef];
  if (e.artificial) return nullptr;
  // The start and end parts of a split action come from the operator of
  // the action they split (their `op` is its group).
  const int group = e.split_mark == SPLIT_MARK_START || e.split_mark == SPLIT_MARK_END ? e.op : ef;
  if (group < 0 || group >= gnum_ef_conn) return nullptr;
  const int opc = gef_conn[group].op;
  if (opc < 0 || opc >= gnum_op_conn) return nullptr;
  const Action* a = gop_conn[opc].action;
  if (a == nullptr || (a->norm_operator == nullptr && a->pseudo_action == nullptr)) return nullptr;
  const PlOperator* op = e.plop != nullptr ? e.plop : operator_of_action(a);
  if (op == nullptr) return nullptr;
  const Formula& f = formula_of_operator(op);
  slots.assign((size_t)f.slots, -1);
  for (int j = 0; j < f.params; j++) slots[(size_t)j] = variable_constant(a, j);
  return &f;
}

// The role of an atom of a step in an action, before the split: read,
// added or deleted at its time; 0 for an atom a happening does not read.
// With durative actions only what a happening needs counts: the orderings
// keep such happenings apart, and an ordering for an atom a condition does
// not need would hold actions back for nothing. The plan writer keeps
// apart happenings that meet and read or change the same atom as written
// in any way.
int role_of(const Step& s) {
  switch (s.use) {
    case AtomUse::Needed:
      return kRead << s.side;
    case AtomUse::Alternative:
      return RvR.durative_actions ? 0 : kRead << s.side;
    case AtomUse::Add:
      return kAdd << s.side;
    case AtomUse::Del:
      return kDel << s.side;
    case AtomUse::Derived:
      return 0;
  }
  return 0;
}

// Calls base(atom id, role) for each atom the rules of the derived atoms
// read, transitively: `derived` holds those of one action at time `side`.
// `marker` tells that action and time apart from any other.
template <typename Base>
void unfold_derived(const std::vector<int>& derived, int side, unsigned marker, std::vector<unsigned>& unfolded_by,
                    std::vector<int>& stack, Base&& base) {
  stack.assign(derived.begin(), derived.end());
  while (!stack.empty()) {
    const int d = stack.back();
    stack.pop_back();
    if ((size_t)d >= unfolded_by.size()) unfolded_by.resize(st.atom_pred.size(), 0);
    if (unfolded_by[(size_t)d] == marker) continue;
    unfolded_by[(size_t)d] = marker;
    const DerivedReads& r = reads_of_derived(d);
    cpu_limit_poll(cpu_list_units((int)r.basic.size()));
    for (int b : r.basic) base(b, kRead << side);
    for (int c : r.derived) stack.push_back(c);
  }
}

// The roles of an atom in a start part: its action's start, the reads at
// that instant, with the effects of its start made at its end; in an end
// part: its action's end.
int part_roles(int roles, bool start_part, bool end_part) {
  if (start_part) return (roles & kRead) | (roles & (kAdd | kDel)) << 1;
  if (end_part) return roles & kAtEnd;
  return roles;
}

// The happening pairs (kHappenings... bits) in which an atom with roles x
// in one action and y in another interferes: one happening reads what the
// other adds or deletes, or one deletes what the other adds.
int happenings_of_roles(int x, int y) {
  int bits = 0;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) {
      const bool x_reads = (x & kRead << i) != 0, x_adds = (x & kAdd << i) != 0, x_dels = (x & kDel << i) != 0;
      const bool y_reads = (y & kRead << j) != 0, y_adds = (y & kAdd << j) != 0, y_dels = (y & kDel << j) != 0;
      if ((x_reads && (y_adds || y_dels)) || (y_reads && (x_adds || x_dels)) || (x_adds && y_dels) ||
          (x_dels && y_adds))
        bits |= 1 << (2 * i + j);
    }
  return bits;
}

}  // namespace

void build_written_atoms() {
  reset();
  if (gnum_ef_conn <= 0) return;
  load_tables();
  // First pass: the atoms some action names at a time without listing them
  // there (atoms get ids when they are found so, and derived atoms).
  std::vector<char> unlisted;
  auto mark_unlisted = [&unlisted](int id, int) {
    if ((size_t)id >= unlisted.size()) unlisted.resize(st.atom_pred.size(), 0);
    unlisted[(size_t)id] = 1;
  };
  // Per derived atom: the last (action, time) pair (+1) that unfolded it.
  std::vector<unsigned> unfolded_by;
  std::vector<int> stack, slots, derived[2];
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    cpu_limit_poll();
    const Formula* f = bind_action(ef, slots);
    if (f == nullptr) continue;
    const EfConn& e = gef_conn[ef];
    const bool start_part = e.split_mark == SPLIT_MARK_START;
    const bool end_part = e.split_mark == SPLIT_MARK_END;
    const TimedLists l = timed_lists_of(e);
    derived[0].clear();
    derived[1].clear();
    auto check = [&](const Step& s, const int32_t* args) {
      if (s.use == AtomUse::Derived) {
        if (!RvR.durative_actions) derived[s.side].push_back(intern_atom(s.pred, args, s.count));
        return;
      }
      const int role = part_roles(role_of(s), start_part, end_part);
      if (role != 0 && !listed_in(l, role, s.pred, args)) mark_unlisted(intern_atom(s.pred, args, s.count), role);
    };
    ground_steps(*f, 0, f->steps.size(), slots, check);
    // The facts a derived condition rests on are never among the lists.
    for (int side = 0; side < 2; side++)
      unfold_derived(derived[side], side, 2u * (unsigned)ef + (unsigned)side + 1u, unfolded_by, stack, mark_unlisted);
  }
  unlisted.resize(st.atom_pred.size(), 0);

  // Keep those atoms.
  st.kept_index.assign(st.atom_pred.size(), -1);
  std::vector<char> kept_predicates(st.changed.size(), 0);
  int kept = 0;
  for (size_t id = 0; id < st.atom_pred.size(); id++)
    if (unlisted[id]) {
      st.kept_index[id] = kept++;
      kept_predicates[(size_t)st.atom_pred[id]] = 1;
    }
  st.readers.assign((size_t)kept, {});
  st.adders.assign((size_t)kept, {});
  st.deleters.assign((size_t)kept, {});
  st.first.assign((size_t)gnum_ef_conn + 1, 0);
  if (kept > 0) {
    // Second pass: every role of a kept atom in every action that names
    // it, from the atoms of their predicates alone.
    st.only_predicates = &kept_predicates;
    unfolded_by.clear();
    std::vector<AtomRoles> mine;
    for (int ef = 0; ef < gnum_ef_conn; ef++) {
      cpu_limit_poll();
      st.first[(size_t)ef] = (int)st.entries.size();
      const Formula* f = bind_action(ef, slots);
      if (f == nullptr) continue;
      mine.clear();
      derived[0].clear();
      derived[1].clear();
      auto note = [&mine](int id, int role) {
        const int k = id >= 0 && (size_t)id < st.kept_index.size() ? st.kept_index[(size_t)id] : -1;
        if (k >= 0 && role != 0) mine.push_back({k, role});
      };
      auto collect = [&](const Step& s, const int32_t* args) {
        if (s.use == AtomUse::Derived) {
          if (!RvR.durative_actions) derived[s.side].push_back(intern_atom(s.pred, args, s.count));
          return;
        }
        note(atom_id(s.pred, args, s.count), role_of(s));
      };
      ground_steps(*f, 0, f->steps.size(), slots, collect);
      for (int side = 0; side < 2; side++)
        unfold_derived(derived[side], side, 2u * (unsigned)ef + (unsigned)side + 1u, unfolded_by, stack, note);
      // One entry per atom, in kept order, with the roles of a split part.
      const EfConn& e = gef_conn[ef];
      std::sort(mine.begin(), mine.end(), [](const AtomRoles& x, const AtomRoles& y) { return x.atom < y.atom; });
      for (size_t i = 0; i < mine.size();) {
        AtomRoles m = mine[i];
        for (i++; i < mine.size() && mine[i].atom == m.atom; i++) m.roles |= mine[i].roles;
        m.roles = part_roles(m.roles, e.split_mark == SPLIT_MARK_START, e.split_mark == SPLIT_MARK_END);
        if (m.roles == 0) continue;
        st.entries.push_back(m);
        if ((m.roles & (kRead | kRead << 1)) != 0) st.readers[(size_t)m.atom].push_back(ef);
        if ((m.roles & (kAdd | kAdd << 1)) != 0) st.adders[(size_t)m.atom].push_back(ef);
        if ((m.roles & (kDel | kDel << 1)) != 0) st.deleters[(size_t)m.atom].push_back(ef);
      }
    }
    st.only_predicates = nullptr;
  }
  st.first[(size_t)gnum_ef_conn] = (int)st.entries.size();
  st.built = true;
}

void for_each_written_interference(void (*fn)(int a, int b, void* ctx), void* ctx) {
  if (!st.built) return;
  for (size_t k = 0; k < st.readers.size(); k++) {
    cpu_limit_poll();
    for (int r : st.readers[k]) {
      cpu_limit_poll(cpu_list_units((int)(st.adders[k].size() + st.deleters[k].size())));
      for (int c : st.adders[k]) fn(r, c, ctx);
      for (int c : st.deleters[k]) fn(r, c, ctx);
    }
    for (int x : st.adders[k]) {
      cpu_limit_poll(cpu_list_units((int)st.deleters[k].size()));
      for (int y : st.deleters[k]) fn(x, y, ctx);
    }
  }
}

int written_happenings_interfere(int a, int b) {
  if (!st.built || a < 0 || b < 0 || a >= gnum_ef_conn || b >= gnum_ef_conn ||
      (size_t)b + 1 >= st.first.size() || (size_t)a + 1 >= st.first.size())
    return 0;
  // Most actions name no such atom, and the orderings ask for every pair:
  // the kept atoms of both, in kept order, met in one pass.
  const AtomRoles* x = st.entries.data() + st.first[(size_t)a];
  const AtomRoles* x_end = st.entries.data() + st.first[(size_t)a + 1];
  const AtomRoles* y = st.entries.data() + st.first[(size_t)b];
  const AtomRoles* y_end = st.entries.data() + st.first[(size_t)b + 1];
  int bits = 0;
  while (x < x_end && y < y_end) {
    if (x->atom < y->atom) {
      x++;
    } else if (y->atom < x->atom) {
      y++;
    } else {
      bits |= happenings_of_roles(x->roles, y->roles);
      x++;
      y++;
    }
  }
  return bits;
}

bool written_atoms_interfere(int a, int b) { return written_happenings_interfere(a, b) != 0; }
