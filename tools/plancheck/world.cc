/*
 * Builds the shared World gw from the PDDL readers' global parse trees. Names of objects, types,
 * predicates and functions are interned to dense integer indices, and ground atoms and fluents are
 * interned under a byte key of those indices. build_world must run after the domain and problem
 * are loaded. It builds the type tables first, so each object's membership and num_declared are
 * fixed before any later code interns more objects. It then builds names, operators, stratified
 * derived rules, the initial state with its timed literals, the goals and the metric, and any
 * malformed input ends the process through check_exit.
 */
#include "world.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "eval.h"

// The single World that every function in this file reads and fills.
World gw;

// Prints the formatted message and a newline to standard output, then passes `status` to tav_exit,
// which the header declares noreturn.
void check_exit(int status, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  printf("\n");
  tav_exit(status);
}

// ---- Names -------------------------------------------------------------------

static int intern_name(std::vector<std::string>& names, std::unordered_map<std::string, int>& index,
                       const std::string& name) {
  // Ids are dense and equal to the position in `names`, so names[id] recovers the name; a repeated
  // name returns its first id.
  auto it = index.find(name);
  if (it != index.end()) return it->second;
  int id = (int)names.size();
  names.push_back(name);
  index.emplace(name, id);
  return id;
}

int find_object(const std::string& name) {
  auto it = gw.obj_index.find(name);
  return it == gw.obj_index.end() ? -1 : it->second;
}

int intern_object(const std::string& name) { return intern_name(gw.obj_names, gw.obj_index, name); }

int intern_type(const std::string& name) {
  int t = intern_name(gw.type_names, gw.type_index, name);
  // Keeps type_parents and type_members as long as type_names, so every returned index can index
  // them directly.
  if ((int)gw.type_parents.size() <= t) {
    gw.type_parents.resize(t + 1);
    gw.type_members.resize(t + 1);
  }
  return t;
}

int intern_pred(const std::string& name) {
  int p = intern_name(gw.pred_names, gw.pred_index, name);
  // New predicates start as not derived; build_rules sets the flag for rule heads.
  if ((int)gw.pred_derived.size() <= p) gw.pred_derived.resize(p + 1, 0);
  return p;
}

int intern_func(const std::string& name) { return intern_name(gw.func_names, gw.func_index, name); }

// ---- Atoms and fluents ---------------------------------------------------------

// Key of (name, arguments): the raw bytes of the integers.
static const std::string& make_key(int name, const int* args, int n) {
  // The static buffer is reused by every call, so the returned reference is only good until the
  // next call; the maps copy it on emplace. The name is included so (P A) and (Q A) differ, and
  // with 4-byte ints, name 3 and args {5,7} give a 12-byte key.
  static std::string key;
  key.assign(reinterpret_cast<const char*>(&name), sizeof name);
  if (n > 0) key.append(reinterpret_cast<const char*>(args), sizeof(int) * (size_t)n);
  return key;
}

static int find_in(const std::unordered_map<std::string, int>& index, int name, const int* args, int n) {
  auto it = index.find(make_key(name, args, n));
  return it == index.end() ? -1 : it->second;
}

static int intern_in(std::vector<std::vector<int>>& table, std::unordered_map<std::string, int>& index,
                     int name, const int* args, int n) {
  const std::string& key = make_key(name, args, n);
  auto it = index.find(key);
  if (it != index.end()) return it->second;
  int id = (int)table.size();
  // Entries are laid out as the name index followed by the argument indices; entry_text relies on
  // this layout.
  std::vector<int> entry(1, name);
  entry.insert(entry.end(), args, args + n);
  table.push_back(std::move(entry));
  index.emplace(key, id);
  return id;
}

int find_atom(int pred, const int* args, int n) { return find_in(gw.atom_index, pred, args, n); }
int intern_atom(int pred, const int* args, int n) { return intern_in(gw.atoms, gw.atom_index, pred, args, n); }
int find_fluent(int func, const int* args, int n) { return find_in(gw.fluent_index, func, args, n); }
int intern_fluent(int func, const int* args, int n) {
  return intern_in(gw.fluents, gw.fluent_index, func, args, n);
}

static std::string entry_text(const std::vector<std::string>& names, const std::vector<int>& e) {
  std::string s = "(" + names[e[0]];
  for (size_t i = 1; i < e.size(); i++) s += " " + gw.obj_names[e[i]];
  return s + ")";
}

std::string atom_text(int atom) { return entry_text(gw.pred_names, gw.atoms[atom]); }
std::string fluent_text(int fluent) { return entry_text(gw.func_names, gw.fluents[fluent]); }

void set_fact(CheckState& s, int atom, bool value) {
  // Atoms past the end of facts already read as false, so clearing one is a no-op. Setting one
  // grows facts to the count of interned atoms, which covers every valid index.
  if (atom >= (int)s.facts.size()) {
    if (!value) return;
    s.facts.resize(gw.atoms.size(), 0);
  }
  s.facts[atom] = value ? 1 : 0;
  // Any change invalidates the cached closure of derived atoms.
  s.derived_ok = false;
}

// ---- Types -----------------------------------------------------------------------

static bool member_of(int obj, int type) {
  // Objects interned after build_types have indices at or above num_declared and belong to no
  // type, not even OBJECT.
  if (obj < 0 || obj >= gw.num_declared) return false;
  if (type == 0) return true;  // OBJECT
  return gw.type_has[type][obj] != 0;
}

bool obj_has_type(int obj, const TokenList* type) {
  for (const TokenList* t = type; t != nullptr; t = t->next) {
    if (t->item == nullptr) continue;
    auto it = gw.type_index.find(t->item);
    if (it != gw.type_index.end() && member_of(obj, it->second)) return true;
  }
  return false;
}

std::vector<int> objects_of(const TokenList* type) {
  // The cache is keyed by the list's address, so each list is resolved once and returned by copy
  // afterwards. This assumes the type tables no longer change.
  static std::unordered_map<const TokenList*, std::vector<int>> cache;
  auto hit = cache.find(type);
  if (hit != cache.end()) return hit->second;
  std::vector<int>& out = cache[type];
  std::vector<unsigned char> seen(gw.obj_names.size(), 0);
  for (const TokenList* t = type; t != nullptr; t = t->next) {
    if (t->item == nullptr) continue;
    auto it = gw.type_index.find(t->item);
    if (it == gw.type_index.end()) continue;
    // OBJECT anywhere in the list yields every declared object, replacing whatever was collected
    // so far.
    if (it->second == 0) {
      out.clear();
      for (int o = 0; o < gw.num_declared; o++) out.push_back(o);
      return out;
    }
    for (int o : gw.type_members[it->second])
      if (!seen[o]) {
        seen[o] = 1;
        out.push_back(o);
      }
  }
  return out;
}

static void declare_objects(const TypedList* list, std::vector<std::vector<int>>& declared) {
  for (; list != nullptr; list = list->next) {
    int o = intern_object(list->name);
    if ((int)declared.size() <= o) declared.resize(o + 1);
    for (const TokenList* t = list->type; t != nullptr; t = t->next)
      if (t->item != nullptr) declared[o].push_back(intern_type(t->item));
  }
}

static void build_types() {
  intern_type("OBJECT");
  for (const TypedList* t = gparse_types; t != nullptr; t = t->next) {
    int id = intern_type(t->name);
    for (const TokenList* p = t->type; p != nullptr; p = p->next) {
      if (p->item == nullptr) continue;
      int parent = intern_type(p->item);
      // A type listed as its own parent gets no self edge.
      if (parent != id) gw.type_parents[id].push_back(parent);
    }
  }
  std::vector<std::vector<int>> declared;
  declare_objects(gparse_constants, declared);
  declare_objects(gparse_objects, declared);
  // Each object joins its declared types and all their ancestors.
  for (int o = 0; o < (int)declared.size(); o++) {
    // The seen flags stop repeats when parent links form a diamond or a cycle, so each object
    // joins each type at most once. Untyped objects join nothing here; member_of treats OBJECT
    // separately.
    std::vector<unsigned char> seen(gw.type_names.size(), 0);
    std::vector<int> todo = declared[o];
    while (!todo.empty()) {
      int t = todo.back();
      todo.pop_back();
      if (seen[t]) continue;
      seen[t] = 1;
      gw.type_members[t].push_back(o);
      for (int p : gw.type_parents[t]) todo.push_back(p);
    }
  }
  // Fixes the count of declared objects (constants and problem objects) and fills a dense
  // membership table, so member_of needs no search.
  gw.num_declared = (int)gw.obj_names.size();
  gw.type_has.assign(gw.type_names.size(), std::vector<unsigned char>(gw.num_declared, 0));
  for (size_t t = 0; t < gw.type_names.size(); t++)
    for (int o : gw.type_members[t]) gw.type_has[t][o] = 1;
}

// ---- Derived rules -----------------------------------------------------------------

// Derived predicates read by `n` (and its siblings when `siblings`), with
// the polarity they are read under.
static void collect_derived_reads(const PlNode* n, bool negated, std::vector<std::pair<int, bool>>& out) {
  // Walks the sibling chain. NOT flips the polarity, so (not (not p)) reads p positively.
  // Comparisons are skipped because they read fluents, not predicates.
  for (; n != nullptr; n = n->next) {
    if (n->connective == ATOM && n->atom != nullptr && n->atom->item != nullptr) {
      auto it = gw.pred_index.find(n->atom->item);
      if (it != gw.pred_index.end() && gw.pred_derived[it->second]) out.push_back({it->second, negated});
    } else if (n->connective == NOT) {
      collect_derived_reads(n->children, !negated, out);
    } else if (n->connective != BIN_COMP) {
      collect_derived_reads(n->children, negated, out);
    }
  }
}

static void build_rules() {
  // Every head is marked derived before any body is scanned, so reads of rules that come later in
  // the list are still recognised.
  for (const PlOperator* r = gderived_predicates; r != nullptr; r = r->next)
    gw.pred_derived[intern_pred(r->name)] = 1;
  std::vector<std::vector<std::pair<int, bool>>> deps;
  for (PlOperator* r = gderived_predicates; r != nullptr; r = r->next) {
    // The stratum is provisional until the fixed point below is reached.
    DerivedRule rule{intern_pred(r->name), r->typed_params, r->preconds, 0, {}};
    std::vector<std::pair<int, bool>> d;
    collect_derived_reads(r->preconds, false, d);
    for (auto& [p, neg] : d) rule.reads.push_back(p);
    gw.rules.push_back(rule);
    deps.push_back(d);
  }
  // Strata: a rule's head sits at or above the predicates it reads, and
  // strictly above those it reads negated.
  std::vector<int> stratum(gw.pred_names.size(), 0);
  size_t rounds = 0;
  // Repeats until no head moves. For example, if A reads B negated and B sits at stratum 0, A
  // rises to 1. A rule that reads its own head negated would rise forever, and the round bound
  // catches that case.
  for (bool changed = true; changed; rounds++) {
    if (rounds > gw.pred_names.size() + 1)
      check_exit(CHECK_INVALID, "error: the derived predicates are not stratified (negation through recursion)");
    changed = false;
    for (size_t i = 0; i < gw.rules.size(); i++) {
      for (auto& [p, neg] : deps[i]) {
        int need = stratum[p] + (neg ? 1 : 0);
        if (stratum[gw.rules[i].pred] < need) {
          stratum[gw.rules[i].pred] = need;
          changed = true;
        }
      }
    }
  }
  // num_strata is one above the highest stratum of any rule.
  for (DerivedRule& r : gw.rules) {
    r.stratum = stratum[r.pred];
    if (r.stratum + 1 > gw.num_strata) gw.num_strata = r.stratum + 1;
  }
}

// ---- Initial state, goal, metric ---------------------------------------------------

static int ground_word_atom(const TokenList* atom, bool fluent) {
  std::vector<int> args;
  // Argument names are interned as objects, so a name that was never declared gets a fresh index
  // of no type.
  for (const TokenList* t = atom->next; t != nullptr; t = t->next) args.push_back(intern_object(t->item));
  if (fluent) return intern_fluent(intern_func(atom->item), args.data(), (int)args.size());
  return intern_atom(intern_pred(atom->item), args.data(), (int)args.size());
}

static void build_init() {
  CheckState& s = gw.init;
  for (const PlNode* n = gorig_initial_facts != nullptr ? gorig_initial_facts->children : nullptr; n != nullptr;
       n = n->next) {
    if (n->connective == ATOM) {
      set_fact(s, ground_word_atom(n->atom, false), true);
    } else if (n->connective == EQUAL) {
      // An EQUAL node's first child is the fluent and its next sibling is the value expression,
      // which must reduce to a constant.
      int f = ground_word_atom(n->children->atom, true);
      double v = 0;
      if (!eval_constant(n->children->next, &v))
        check_exit(CHECK_INVALID, "error: initial value of %s is not a number", fluent_text(f).c_str());
      if ((int)s.values.size() <= f) {
        s.values.resize(f + 1, 0);
        s.defined.resize(f + 1, 0);
      }
      s.values[f] = v;
      s.defined[f] = 1;
    } else if (n->connective == TIMED_FACT) {
      // A timed fact holds the literal and then its time; a negative literal wraps the atom in NOT
      // and is recorded as a deletion (add false).
      const PlNode* lit = n->children;
      const PlNode* when = lit->next;
      bool add = lit->connective == ATOM;
      const PlNode* atom = add ? lit : lit->children;
      char* end = nullptr;
      double t = strtod(when->atom->item, &end);
      gw.tils.push_back({t, ground_word_atom(atom->atom, false), add});
    }
    // Negative initial literals say what the closed world says already.
  }
}

void build_world() {
  build_types();
  for (const TypedListList* p = gparse_predicates; p != nullptr; p = p->next) intern_pred(p->name);
  for (const TypedListList* f = gparse_functions; f != nullptr; f = f->next) intern_func(f->name);
  // The readers keep the operator defined last first; a repeated name
  // keeps the first definition met here.
  for (PlOperator* op = gloaded_ops; op != nullptr; op = op->next) gw.ops.emplace(op->name, op);
  build_rules();
  build_init();
  for (PlNode* g = gorig_goal_facts; g != nullptr; g = g->next) gw.goals.push_back(g);
  // With no metric, maximize stays false and metric stays null; otherwise metric is the expression
  // under the direction node.
  if (gmetric_exp != nullptr && gmetric_exp->children != nullptr) {
    gw.maximize = gmetric_exp->children->connective == MAXIMIZE;
    gw.metric = gmetric_exp->children->children;
  }
}
