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
#include "grounding/plops.h"
#include "grounding/records.h"
#include "pddl/pddl.h"

namespace {

struct Binding {
  const char* var;
  int obj;
};
using Env = std::vector<Binding>;

// One ground atom of a predicate of the domain as written.
struct Atom {
  int pred;
  std::vector<int32_t> args;
};

// What the rules of one derived atom read: atoms of changed predicates,
// and derived atoms whose rules reach one.
struct DerivedReads {
  std::vector<int> basic;
  std::vector<int> derived;
};

// The atoms of one action at its start ([0]) and at its end ([1]): read by
// its conditions at that time (derived atoms unfolded), added and deleted by
// its effects then; sorted, without repeats. A plain action reads at its
// start and changes at its end, as its lists have it; conditions over all
// are read by no happening.
struct ActionAtoms {
  std::vector<int> reads[2], adds[2], dels[2];
};

struct WrittenAtoms {
  bool built = false;
  std::unordered_map<std::string, int> predicates;
  std::unordered_map<std::string, int> constants;
  std::unordered_map<std::string, std::vector<int>> type_objects;
  std::vector<char> changed;           // per predicate: some operator adds or deletes it
  std::vector<char> derived_reaches;   // per derived predicate: its rules reach a changed one
  std::vector<int> complement;         // per predicate: its NOT- predicate, -1 none
  std::vector<std::vector<const PlOperator*>> rules;  // per derived predicate
  std::unordered_map<std::string, int> ids;           // atom key -> id
  std::vector<Atom> atoms;
  std::unordered_map<int, int> derived_node;  // derived atom id -> index into derived_reads
  std::vector<DerivedReads> derived_reads;
  // Atoms that some action names without listing them; per such atom
  // (kept index) the actions reading, adding and deleting it.
  std::vector<int> kept_index;  // per atom id, -1 when not kept
  std::vector<std::vector<int>> readers, adders, deleters;
  // Per action, the kept indices of its atoms, and whether it has any.
  std::vector<ActionAtoms> actions;
  std::vector<char> names_kept;
};

WrittenAtoms st;

std::string atom_key(int pred, const std::vector<int32_t>& args) {
  std::string k(sizeof(int32_t) * (args.size() + 1), '\0');
  memcpy(&k[0], &pred, sizeof(int32_t));
  if (!args.empty()) memcpy(&k[sizeof(int32_t)], args.data(), sizeof(int32_t) * args.size());
  return k;
}

int intern_atom(int pred, const std::vector<int32_t>& args) {
  auto [it, fresh] = st.ids.emplace(atom_key(pred, args), (int)st.atoms.size());
  if (fresh) st.atoms.push_back({pred, args});
  return it->second;
}

int predicate_index(const char* name) {
  if (name == nullptr) return -1;
  auto it = st.predicates.find(name);
  return it == st.predicates.end() ? -1 : it->second;
}

bool is_derived(int p) { return gpredicates_type[p] == 1; }

// Object bound to a term: a variable of the bindings (innermost first) or
// a constant; -1 when it is neither.
int resolve(const char* word, const Env& env) {
  if (word == nullptr) return -1;
  if (word[0] == '?') {
    for (size_t i = env.size(); i-- > 0;)
      if (strcmp(env[i].var, word) == 0) return env[i].obj;
    return -1;
  }
  auto it = st.constants.find(word);
  return it == st.constants.end() ? -1 : it->second;
}

// The predicate and arguments of an ATOM node; false for an equality, an
// unknown predicate or an unbound argument.
bool ground_atom(const PlNode* n, const Env& env, int* pred, std::vector<int32_t>* args) {
  if (n->atom == nullptr) return false;
  *pred = predicate_index(n->atom->item);
  if (*pred < 0) return false;
  args->clear();
  for (const TokenList* t = n->atom->next; t != nullptr; t = t->next) {
    const int o = resolve(t->item, env);
    if (o < 0) return false;
    args->push_back(o);
  }
  return (int)args->size() == garity[*pred];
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

// Calls fn() once per binding of the variables from position i on.
template <typename Fn>
void for_each_binding(const std::vector<QuantVar>& vars, size_t i, Env& env, Fn&& fn) {
  if (i == vars.size()) {
    fn();
    return;
  }
  for (int o : vars[i].objects) {
    cpu_limit_poll();
    env.push_back({vars[i].name, o});
    for_each_binding(vars, i + 1, env, fn);
    env.pop_back();
  }
}

// The atoms a condition names, per time (0 start, 1 end): of changed
// predicates, those it needs as conjuncts (`plain`: whatever holds, the
// condition is false without them) and those it names as alternatives (in a
// disjunct or an existential instance); derived atoms whose rules reach a
// changed predicate.
struct ConditionAtoms {
  std::vector<int> plain[2], alternative[2], derived[2];
};

// Walks a condition read at time `side` (-1: over all, read by no
// happening; a time wrapper sets the side of what it holds). `positive`:
// not under an odd number of negations; `plain`: no disjunction on the way.
void walk_condition(const PlNode* n, Env& env, int side, bool positive, bool plain, ConditionAtoms& out) {
  if (n == nullptr) return;
  auto children = [&](int at, bool pos, bool pl) {
    for (const PlNode* c = n->children; c != nullptr; c = c->next) walk_condition(c, env, at, pos, pl, out);
  };
  const bool one_child = n->children != nullptr && n->children->next == nullptr;
  switch (n->connective) {
    case ATOM: {
      int pred;
      std::vector<int32_t> args;
      if (side < 0 || !ground_atom(n, env, &pred, &args)) return;
      if (is_derived(pred)) {
        if (st.derived_reaches[(size_t)pred]) out.derived[side].push_back(intern_atom(pred, args));
      } else if (st.changed[(size_t)pred]) {
        (plain ? out.plain : out.alternative)[side].push_back(intern_atom(pred, args));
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
      const std::vector<QuantVar> vars = quantified_vars(n);
      for_each_binding(vars, 0, env, [&] { children(side, positive, plain && every); });
      return;
    }
    default:
      return;  // comparisons, constants
  }
}

// The atoms an effect adds and deletes at time `side` (0 start, 1 end).
void walk_effect(const PlNode* n, Env& env, int side, std::vector<int>* adds, std::vector<int>* dels) {
  if (n == nullptr) return;
  switch (n->connective) {
    case ATOM: {
      int pred;
      std::vector<int32_t> args;
      if (ground_atom(n, env, &pred, &args)) adds[side].push_back(intern_atom(pred, args));
      return;
    }
    case NOT: {
      int pred;
      std::vector<int32_t> args;
      if (n->children != nullptr && n->children->connective == ATOM && ground_atom(n->children, env, &pred, &args))
        dels[side].push_back(intern_atom(pred, args));
      return;
    }
    case AT_START:
    case AT_END: {
      const int inner = n->connective == AT_START ? 0 : 1;
      for (const PlNode* c = n->children; c != nullptr; c = c->next) walk_effect(c, env, inner, adds, dels);
      return;
    }
    case AND:
      for (const PlNode* c = n->children; c != nullptr; c = c->next) walk_effect(c, env, side, adds, dels);
      return;
    case ALL: {
      const std::vector<QuantVar> vars = quantified_vars(n);
      for_each_binding(vars, 0, env, [&] {
        for (const PlNode* c = n->children; c != nullptr; c = c->next) walk_effect(c, env, side, adds, dels);
      });
      return;
    }
    default:
      return;  // numeric effects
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

const DerivedReads& reads_of_derived(int id) {
  auto it = st.derived_node.find(id);
  if (it != st.derived_node.end()) return st.derived_reads[(size_t)it->second];
  DerivedReads r;
  const Atom atom = st.atoms[(size_t)id];
  for (const PlOperator* rule : st.rules[(size_t)atom.pred]) {
    const std::vector<const char*> names = parameter_names(rule);
    if (names.size() != atom.args.size()) continue;
    Env env;
    for (size_t i = 0; i < names.size(); i++)
      if (names[i] != nullptr) env.push_back({names[i], atom.args[i]});
    ConditionAtoms c;
    walk_condition(rule->preconds, env, 0, true, true, c);
    r.basic.insert(r.basic.end(), c.plain[0].begin(), c.plain[0].end());
    r.basic.insert(r.basic.end(), c.alternative[0].begin(), c.alternative[0].end());
    r.derived.insert(r.derived.end(), c.derived[0].begin(), c.derived[0].end());
  }
  std::sort(r.basic.begin(), r.basic.end());
  r.basic.erase(std::unique(r.basic.begin(), r.basic.end()), r.basic.end());
  std::sort(r.derived.begin(), r.derived.end());
  r.derived.erase(std::unique(r.derived.begin(), r.derived.end()), r.derived.end());
  st.derived_node.emplace(id, (int)st.derived_reads.size());
  st.derived_reads.push_back(std::move(r));
  return st.derived_reads.back();
}

void sort_unique(std::vector<int>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Relevant-fact index of an atom, -1 when it has none.
int fact_of(int pred, const std::vector<int32_t>& args) {
  if (pred < 0 || (int)args.size() != garity[pred]) return -1;
  FactHashEntry* entry = nullptr;
  const int f = retrieve_fact_index(pred, fact_address_of(pred, args.data(), gnum_constants), &entry);
  return f >= 0 && f < gnum_ft_conn ? f : -1;
}

int complement_of(int pred) {
  int& c = st.complement[(size_t)pred];
  if (c == -2) {
    const std::string name = std::string("NOT-") + (gpredicates[pred] != nullptr ? gpredicates[pred] : "");
    c = position_in_predicates_table(name.c_str());
  }
  return c;
}

// Whether the condition list holds the atom, or the complement fact of its
// negation.
bool listed_condition(const int32_t* list, int n, int id) {
  const Atom& a = st.atoms[(size_t)id];
  const int f = fact_of(a.pred, a.args);
  if (f >= 0 && list_contains(list, n, f)) return true;
  const int c = complement_of(a.pred);
  const int g = c >= 0 ? fact_of(c, a.args) : -1;
  return g >= 0 && list_contains(list, n, g);
}

bool listed_effect(const int32_t* list, int n, int id) {
  const Atom& a = st.atoms[(size_t)id];
  const int f = fact_of(a.pred, a.args);
  return f >= 0 && list_contains(list, n, f);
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
  st.changed.assign((size_t)gnum_predicates, 0);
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
}

bool intersect(const std::vector<int>& x, const std::vector<int>& y) {
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (x[i] == y[j]) return true;
    if (x[i] < y[j]) i++;
    else j++;
  }
  return false;
}

}  // namespace

void build_written_atoms() {
  reset();
  if (gnum_ef_conn <= 0) return;
  load_tables();
  std::vector<ActionAtoms> raw((size_t)gnum_ef_conn);
  std::vector<char> unlisted;
  auto mark_unlisted = [&unlisted](int id) {
    if ((size_t)id >= unlisted.size()) unlisted.resize(st.atoms.size(), 0);
    unlisted[(size_t)id] = 1;
  };
  // Per derived atom: the last (action, time) pair (+1) that unfolded it.
  std::vector<unsigned> unfolded_by;
  std::vector<int> stack;
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    cpu_limit_poll();
    const EfConn& e = gef_conn[ef];
    if (e.artificial) continue;
    // The start and end parts of a split action come from the operator of
    // the action they split (their `op` is its group).
    const bool start_part = e.split_mark == SPLIT_MARK_START;
    const bool end_part = e.split_mark == SPLIT_MARK_END;
    int group = ef;
    if (start_part || end_part) group = e.op;
    if (group < 0 || group >= gnum_ef_conn) continue;
    const int opc = gef_conn[group].op;
    if (opc < 0 || opc >= gnum_op_conn) continue;
    const Action* a = gop_conn[opc].action;
    if (a == nullptr || (a->norm_operator == nullptr && a->pseudo_action == nullptr)) continue;
    const PlOperator* op = e.plop != nullptr ? e.plop : search_name_in_plops(a->name);
    if (op == nullptr) continue;
    Env env;
    const std::vector<const char*> names = parameter_names(op);
    for (size_t j = 0; j < names.size() && j < (size_t)MAX_VARS; j++)
      if (names[j] != nullptr) env.push_back({names[j], variable_constant(a, (int)j)});
    ActionAtoms mine;
    ConditionAtoms cond;
    // Conditions and effects outside a time wrapper: a plain action's.
    walk_condition(op->preconds, env, 0, true, true, cond);
    walk_effect(op->effects, env, 1, mine.adds, mine.dels);
    for (int side = 0; side < 2; side++) {
      mine.reads[side] = std::move(cond.plain[side]);
      // With durative actions only what a happening needs counts: the
      // orderings keep such happenings apart, and an ordering for an atom
      // a condition does not need would hold actions back for nothing.
      // The plan writer keeps apart happenings that meet and read or change
      // the same atom as written in any way.
      if (RvR.durative_actions) continue;
      mine.reads[side].insert(mine.reads[side].end(), cond.alternative[side].begin(), cond.alternative[side].end());
      // The facts a derived condition rests on are never among the lists.
      sort_unique(cond.derived[side]);
      stack = cond.derived[side];
      const unsigned marker = 2u * (unsigned)ef + (unsigned)side + 1u;
      while (!stack.empty()) {
        const int d = stack.back();
        stack.pop_back();
        if ((size_t)d >= unfolded_by.size()) unfolded_by.resize(st.atoms.size(), 0);
        if (unfolded_by[(size_t)d] == marker) continue;
        unfolded_by[(size_t)d] = marker;
        const DerivedReads& r = reads_of_derived(d);
        cpu_limit_poll(cpu_list_units((int)r.basic.size()));
        for (int b : r.basic) {
          mine.reads[side].push_back(b);
          mark_unlisted(b);
        }
        for (int c : r.derived) stack.push_back(c);
      }
    }
    // A start part is the start of its action, at an instant (its effects
    // are those of its end); an end part keeps the action's end.
    if (start_part) {
      mine.reads[1].clear();
      mine.adds[1] = std::move(mine.adds[0]);
      mine.dels[1] = std::move(mine.dels[0]);
      mine.adds[0].clear();
      mine.dels[0].clear();
    } else if (end_part) {
      mine.reads[0].clear();
      mine.adds[0].clear();
      mine.dels[0].clear();
    }
    const TimedLists l = timed_lists_of(e);
    for (int side = 0; side < 2; side++) {
      sort_unique(mine.reads[side]);
      sort_unique(mine.adds[side]);
      sort_unique(mine.dels[side]);
      for (int id : mine.reads[side])
        if (!listed_condition(l.pc[side], l.n_pc[side], id)) mark_unlisted(id);
      for (int id : mine.adds[side])
        if (!listed_effect(l.add[side], l.n_add[side], id)) mark_unlisted(id);
      for (int id : mine.dels[side])
        if (!listed_effect(l.del[side], l.n_del[side], id)) mark_unlisted(id);
    }
    raw[(size_t)ef] = std::move(mine);
  }
  unlisted.resize(st.atoms.size(), 0);

  // Keep the atoms named somewhere without being listed there.
  st.kept_index.assign(st.atoms.size(), -1);
  int kept = 0;
  for (size_t id = 0; id < st.atoms.size(); id++)
    if (unlisted[id]) st.kept_index[id] = kept++;
  st.readers.assign((size_t)kept, {});
  st.adders.assign((size_t)kept, {});
  st.deleters.assign((size_t)kept, {});
  st.actions.assign((size_t)gnum_ef_conn, {});
  st.names_kept.assign((size_t)gnum_ef_conn, 0);
  auto keep = [](const std::vector<int>* from, std::vector<int>* to, std::vector<std::vector<int>>& users, int ef) {
    std::vector<int> any;
    for (int side = 0; side < 2; side++)
      for (int id : from[side]) {
        const int k = st.kept_index[(size_t)id];
        if (k < 0) continue;
        to[side].push_back(k);
        any.push_back(k);
      }
    sort_unique(any);
    for (int k : any) users[(size_t)k].push_back(ef);
  };
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    const ActionAtoms& r = raw[(size_t)ef];
    ActionAtoms& k = st.actions[(size_t)ef];
    keep(r.reads, k.reads, st.readers, ef);
    keep(r.adds, k.adds, st.adders, ef);
    keep(r.dels, k.dels, st.deleters, ef);
    for (int side = 0; side < 2; side++)
      if (!k.reads[side].empty() || !k.adds[side].empty() || !k.dels[side].empty()) st.names_kept[(size_t)ef] = 1;
  }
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
  if (!st.built || a < 0 || b < 0 || (size_t)a >= st.actions.size() || (size_t)b >= st.actions.size()) return 0;
  // Most actions name no such atom, and the orderings ask for every pair.
  if (!st.names_kept[(size_t)a] || !st.names_kept[(size_t)b]) return 0;
  const ActionAtoms& x = st.actions[(size_t)a];
  const ActionAtoms& y = st.actions[(size_t)b];
  int bits = 0;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      if (intersect(x.reads[i], y.adds[j]) || intersect(x.reads[i], y.dels[j]) || intersect(y.reads[j], x.adds[i]) ||
          intersect(y.reads[j], x.dels[i]) || intersect(x.adds[i], y.dels[j]) || intersect(x.dels[i], y.adds[j]))
        bits |= 1 << (2 * i + j);
  return bits;
}

bool written_atoms_interfere(int a, int b) { return written_happenings_interfere(a, b) != 0; }
