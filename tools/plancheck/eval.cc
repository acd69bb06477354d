/*
 * Evaluates parsed PDDL terms, formulas, numeric expressions and effects against a CheckState, and
 * renders nodes as text for messages. An EvalCtx carries the state, a stack of variable bindings,
 * an error string and an optional Reads sink. When the sink is set, atoms and fluents are interned
 * and recorded rather than only looked up. Derived atoms are computed lazily: has_derived runs
 * derive when derived_ok is false, and apply_effects clears that flag after each numeric effect.
 * Effects are first gathered per phase into an Effects value by collect_effects, then applied by
 * apply_effects with deletes before adds.
 */
#include "eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

// Set while the derived closure is computed: derived atoms are then read
// from the closure under construction.
static bool sderiving = false;

// ---- Terms ---------------------------------------------------------------------

int resolve_term(const char* word, const EvalCtx& c) {
  // Variables start with '?'. The env is searched from the back, so the innermost binding of a
  // name shadows any outer one. An unbound variable gives -1.
  if (word[0] == '?') {
    for (size_t i = c.env.size(); i-- > 0;)
      if (strcmp(c.env[i].var, word) == 0) return c.env[i].obj;
    return -1;
  }
  // Any other word is looked up through intern_object.
  return intern_object(word);
}

// Arguments of an atom or function term; false when a variable is unbound.
static bool resolve_args(const TokenList* words, const EvalCtx& c, std::vector<int>& args) {
  // Clearing first lets callers reuse one vector. On failure it still holds the arguments resolved
  // before the unbound one.
  args.clear();
  for (const TokenList* t = words; t != nullptr; t = t->next) {
    int o = resolve_term(t->item, c);
    if (o < 0) return false;
    args.push_back(o);
  }
  return true;
}

// ---- Derived atoms ----------------------------------------------------------------

static void set_derived(CheckState& s, int atom) {
  // Atoms may be interned after derive sized the vector, so it grows to the current atom count
  // before the write.
  if (atom >= (int)s.derived.size()) s.derived.resize(gw.atoms.size(), 0);
  s.derived[atom] = 1;
}

bool has_derived(CheckState& s, int atom) {
  // While derive runs, sderiving is set, so reads inside rule bodies see the partial closure
  // instead of restarting derive.
  if (!s.derived_ok && !sderiving) derive(s);
  // A negative atom or one beyond the closure counts as not derived.
  return atom >= 0 && atom < (int)s.derived.size() && s.derived[atom] != 0;
}

// Calls f for every tuple of objects of the typed variables `vars`, with
// the bindings pushed onto c.env. Stops early when f returns false; returns
// whether it ran to the end.
template <typename F>
static bool for_each_binding(const TypedList* vars, EvalCtx& c, F&& f) {
  // All variables are bound, so f runs once. A null list at the top level therefore calls f
  // exactly once.
  if (vars == nullptr) return f();
  // If the type has no objects, f never runs and the result is true, which gives forall its
  // vacuous truth.
  std::vector<int> objs = objects_of(vars->type);
  for (int o : objs) {
    c.env.push_back({vars->name, o});
    bool go_on = for_each_binding(vars->next, c, f);
    // The binding is popped before the early exit, so env is restored on both paths.
    c.env.pop_back();
    if (!go_on) return false;
  }
  return true;
}

void derive(CheckState& s) {
  // derived_ok is set before any body is evaluated, so has_derived calls during the fixpoint do
  // not re-enter derive.
  s.derived.assign(gw.atoms.size(), 0);
  s.derived_ok = true;
  if (gw.rules.empty()) return;
  // The outer flag is saved and restored, so a nested call leaves the caller's mode intact.
  bool outer = sderiving;
  sderiving = true;
  EvalCtx c;
  c.s = &s;
  std::vector<int> args;
  // Strata run in increasing order, so a rule in stratum k sees lower strata already complete.
  for (int k = 0; k < gw.num_strata; k++) {
    // changed marks the predicates that gained atoms in the last round. All are marked before the
    // first round.
    std::vector<unsigned char> changed(gw.pred_names.size(), 1);
    // Rounds repeat until one adds nothing. After the first round, a rule is re-run only if it
    // reads a changed predicate. A rule that reads only basic predicates is therefore evaluated
    // once per stratum.
    for (bool first = true, added = true; added; first = false) {
      added = false;
      std::vector<unsigned char> now(gw.pred_names.size(), 0);
      for (const DerivedRule& r : gw.rules) {
        if (r.stratum != k) continue;
        bool due = first;
        for (int p : r.reads) due = due || changed[p];
        if (!due) continue;
        // The env starts empty, so after binding it holds exactly the rule's parameters in order,
        // and these are the head atom's arguments.
        for_each_binding(r.vars, c, [&] {
          args.clear();
          for (const Binding& b : c.env) args.push_back(b.obj);
          int atom = intern_atom(r.pred, args.data(), (int)args.size());
          // An atom already in the closure skips its body. A freshly interned atom beyond the
          // vector counts as absent.
          if (atom < (int)s.derived.size() && s.derived[atom]) return true;
          if (eval_formula(r.body, c)) {
            set_derived(s, atom);
            now[r.pred] = 1;
            added = true;
          }
          return true;
        });
      }
      // The predicates that grew this round decide which rules are due in the next round.
      changed.swap(now);
    }
  }
  sderiving = outer;
}

// The atoms a rule body names under the bindings of c: basic ones into
// `basic`, derived ones into `derived`.
static void collect_named_atoms(const PlNode* n, EvalCtx& c, std::vector<int>& basic, std::vector<int>& derived) {
  // Equality atoms and atoms with unbound variables are left out. Comparisons and any other
  // connective name no atoms here.
  if (n == nullptr) return;
  switch (n->connective) {
    case ATOM: {
      const TokenList* w = n->atom;
      if (w == nullptr || strcmp(w->item, "EQ") == 0) return;
      std::vector<int> args;
      if (!resolve_args(w->next, c, args)) return;
      const int pred = intern_pred(w->item);
      const int atom = intern_atom(pred, args.data(), (int)args.size());
      (gw.pred_derived[pred] ? derived : basic).push_back(atom);
      return;
    }
    case NOT:
    case AND:
    case OR:
    case AT_START:
    case AT_END:
    case OVER_ALL:
      for (const PlNode* k = n->children; k != nullptr; k = k->next) collect_named_atoms(k, c, basic, derived);
      return;
    case ALL:
    case EX:
      // Quantifiers are expanded over every binding, so a forall over three objects contributes up
      // to three atoms.
      for_each_binding(n->quantified_vars, c, [&] {
        collect_named_atoms(n->children, c, basic, derived);
        return true;
      });
      return;
  }
}

// Expands derived atoms, transitively, into the sorted, unique basic atoms their rule bodies name.
// For example, if d1 names basic b1 and derived d2, and d2 names b2 and b1, the result is {b1,
// b2}.
std::vector<int> derived_basis(const std::vector<int>& derived) {
  // Per derived atom, what the bodies of its rules name, kept for the run.
  struct Named {
    std::vector<int> basic, derived;
  };
  // The cache is static, so each derived atom is analysed at most once across all calls.
  static std::unordered_map<int, Named> named;
  std::vector<int> basis;
  std::vector<int> todo(derived.begin(), derived.end());
  std::unordered_map<int, bool> seen;
  while (!todo.empty()) {
    const int d = todo.back();
    todo.pop_back();
    // Atoms already expanded are skipped, which ends cycles between derived atoms.
    if (!seen.emplace(d, true).second) continue;
    auto it = named.find(d);
    if (it == named.end()) {
      Named x;
      // Entry 0 is the predicate and the rest are argument objects. It is a copy because
      // collect_named_atoms interns atoms while it runs.
      const std::vector<int> key = gw.atoms[d];
      for (const DerivedRule& r : gw.rules) {
        if (r.pred != key[0]) continue;
        EvalCtx c;
        size_t i = 1;
        bool fits = true;
        // Rule parameters bind positionally to the atom's arguments. A rule is skipped if an
        // argument lacks the parameter's type or the atom is too short.
        for (const TypedList* v = r.vars; v != nullptr; v = v->next, i++) {
          if (i >= key.size() || !obj_has_type(key[i], v->type)) {
            fits = false;
            break;
          }
          c.env.push_back({v->name, key[i]});
        }
        // The test i == key.size() also rejects atoms with more arguments than the rule has
        // parameters.
        if (fits && i == key.size()) collect_named_atoms(r.body, c, x.basic, x.derived);
      }
      it = named.emplace(d, std::move(x)).first;
    }
    basis.insert(basis.end(), it->second.basic.begin(), it->second.basic.end());
    todo.insert(todo.end(), it->second.derived.begin(), it->second.derived.end());
  }
  std::sort(basis.begin(), basis.end());
  basis.erase(std::unique(basis.begin(), basis.end()), basis.end());
  return basis;
}

// ---- Numeric expressions --------------------------------------------------------------

bool compare(int cmp, double a, double b) {
  // The tolerance is relative: it is NUM_EPS for magnitudes up to 1, and for a=200, b=-50 it
  // becomes 200*NUM_EPS.
  double eps = NUM_EPS * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
  switch (cmp) {
    // Strict comparisons need a margin beyond eps, so values within eps are neither less nor
    // greater, only equal.
    case LESS_THAN: return a < b - eps;
    case LESS_THAN_OR_EQUAL: return a <= b + eps;
    case EQUAL: return std::fabs(a - b) <= eps;
    case GREATER_THAN: return a > b + eps;
    case GREATER_OR_EQUAL: return a >= b - eps;
  }
  // An unknown comparator compares false.
  return false;
}

static bool parse_number(const char* text, double* out) {
  char* end = nullptr;
  double v = strtod(text, &end);
  // The whole text must parse to a finite value. Texts like "3x", an empty word, inf or nan are
  // rejected.
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

static bool arith(int op, double a, double b, double* out, std::string& error) {
  switch (op) {
    case PLUS: *out = a + b; return true;
    case MINUS: *out = a - b; return true;
    case MUL: *out = a * b; return true;
    case DIV:
      // Only division checks its operand, and only for exactly zero.
      if (b == 0) {
        error = "division by zero";
        return false;
      }
      *out = a / b;
      return true;
  }
  error = "unknown operator";
  return false;
}

bool eval_expr(const PlNode* n, EvalCtx& c, double* out) {
  if (n == nullptr) {
    c.error = "missing expression";
    return false;
  }
  switch (n->connective) {
    case ATOM:
      // A numeric literal is an ATOM whose single word parses as a number.
      if (n->atom != nullptr && n->atom->item != nullptr && parse_number(n->atom->item, out)) return true;
      c.error = "not a number";
      return false;
    case NUM_EXP:
    case F_EXP:
    case F_EXP_T:
      return eval_expr(n->children, c, out);
    case FN_HEAD: {
      std::vector<int> args;
      if (!resolve_args(n->atom->next, c, args)) {
        c.error = "unbound variable in " + node_text(n, c.env);
        return false;
      }
      int func = intern_func(n->atom->item);
      // When recording, the fluent is interned so it gets an index even if it is undefined.
      // Otherwise find_fluent may give a negative index, which the check below treats as having no
      // value.
      int f = c.reads != nullptr ? intern_fluent(func, args.data(), (int)args.size())
                                 : find_fluent(func, args.data(), (int)args.size());
      // The read is recorded before the defined check, so reads of undefined fluents are recorded
      // too.
      if (c.reads != nullptr) c.reads->fluents.push_back(f);
      if (f < 0 || f >= (int)c.s->defined.size() || !c.s->defined[f]) {
        c.error = node_text(n, c.env) + " has no value";
        return false;
      }
      *out = c.s->values[f];
      return true;
    }
    case UMINUS: {
      double a;
      if (!eval_expr(n->children, c, &a)) return false;
      *out = -a;
      return true;
    }
    case PLUS:
    case MINUS:
    case MUL:
    case DIV: {
      double a, b;
      // A missing second operand reaches eval_expr as null and reports "missing expression".
      if (n->children == nullptr || !eval_expr(n->children, c, &a) || !eval_expr(n->children->next, c, &b))
        return false;
      return arith(n->connective, a, b, out, c.error);
    }
    case DURATION_VAR:
      *out = c.duration;
      return true;
    case TOTAL_TIME:
      *out = c.total_time;
      return true;
    // Because #t evaluates to 1, a rate such as (* #t 2) evaluates to its per-unit value 2.
    case TIME_VAR:
      // A rate is read per time unit.
      *out = 1.0;
      return true;
  }
  c.error = "unexpected expression";
  return false;
}

bool eval_constant(const PlNode* n, double* out) {
  // The state is empty, so any fluent reference fails as having no value.
  CheckState empty;
  EvalCtx c;
  c.s = &empty;
  return eval_expr(n, c, out);
}

// ---- Formulas -----------------------------------------------------------------------

bool eval_formula(const PlNode* n, EvalCtx& c) {
  // An absent formula, such as a missing precondition, holds.
  if (n == nullptr) return true;
  switch (n->connective) {
    case CONST_TRUE:
      return true;
    case CONST_FALSE:
      return false;
    case ATOM: {
      const TokenList* w = n->atom;
      // An equality with a missing operand holds. It is false if either side is unbound; otherwise
      // both sides must resolve to the same object.
      if (strcmp(w->item, "EQ") == 0) {
        if (w->next == nullptr || w->next->next == nullptr) return true;
        int a = resolve_term(w->next->item, c), b = resolve_term(w->next->next->item, c);
        return a >= 0 && a == b;
      }
      std::vector<int> args;
      // An atom with an unbound variable is false.
      if (!resolve_args(w->next, c, args)) return false;
      int pred = intern_pred(w->item);
      if (gw.pred_derived[pred]) {
        int atom = intern_atom(pred, args.data(), (int)args.size());
        if (c.reads != nullptr) c.reads->derived.push_back(atom);
        return has_derived(*c.s, atom);
      }
      // Same intern-or-find split as for fluents. The atom is recorded before has_fact is asked.
      int atom = c.reads != nullptr ? intern_atom(pred, args.data(), (int)args.size())
                                    : find_atom(pred, args.data(), (int)args.size());
      if (c.reads != nullptr) c.reads->atoms.push_back(atom);
      return has_fact(*c.s, atom);
    }
    case NOT:
      return !eval_formula(n->children, c);
    case AND:
      for (const PlNode* k = n->children; k != nullptr; k = k->next)
        if (!eval_formula(k, c)) return false;
      return true;
    case OR:
      for (const PlNode* k = n->children; k != nullptr; k = k->next)
        if (eval_formula(k, c)) return true;
      return false;
    case ALL:
      // Forall holds when the body holds under every binding. Exists is computed as not-all-not:
      // the walk stops at the first binding where the body holds, and the negated result is true.
      // Over an empty domain, forall is true and exists is false.
      return for_each_binding(n->quantified_vars, c, [&] { return eval_formula(n->children, c); });
    case EX:
      return !for_each_binding(n->quantified_vars, c, [&] { return !eval_formula(n->children, c); });
    case BIN_COMP: {
      const PlNode* cmp = n->children;
      double a, b;
      // The comparison node's two children are the operands. An expression error makes the
      // comparison false and leaves its message in c.error.
      if (cmp == nullptr || !eval_expr(cmp->children, c, &a) || !eval_expr(cmp->children->next, c, &b))
        return false;
      return compare(cmp->connective, a, b);
    }
    case AT_START:
    case AT_END:
    case OVER_ALL:
      // Timed wrappers are transparent when evaluated directly.
      return eval_formula(n->children, c);
  }
  return false;
}

// Returns the first condition under the given wrapper that is false, or null. Wrappers are found
// only through AND. With wrapper OVER_ALL, (and (at start p) (over all q)) tests only q and
// returns q's node if q fails.
const PlNode* failing_timed_condition(const PlNode* n, int wrapper, EvalCtx& c) {
  if (n == nullptr) return nullptr;
  if (n->connective == AND) {
    for (const PlNode* k = n->children; k != nullptr; k = k->next) {
      const PlNode* f = failing_timed_condition(k, wrapper, c);
      if (f != nullptr) return f;
    }
    return nullptr;
  }
  if (n->connective == AT_START || n->connective == AT_END || n->connective == OVER_ALL) {
    // Parts under another wrapper belong to other time points and are skipped.
    if (n->connective != wrapper) return nullptr;
    return eval_formula(n->children, c) ? nullptr : n->children;
  }
  // A condition under no wrapper is read at the start.
  if (wrapper != AT_START) return nullptr;
  return eval_formula(n, c) ? nullptr : n;
}

// Every fluent of an expression and of its siblings.
static void record_fluent_reads(const PlNode* n, EvalCtx& c) {
  // Walks the sibling chain and recurses into children. Fluents are interned even if undefined,
  // and those with unbound arguments are skipped.
  for (; n != nullptr; n = n->next) {
    if (n->connective == FN_HEAD) {
      std::vector<int> args;
      if (n->atom != nullptr && resolve_args(n->atom->next, c, args))
        c.reads->fluents.push_back(intern_fluent(intern_func(n->atom->item), args.data(), (int)args.size()));
      continue;
    }
    record_fluent_reads(n->children, c);
  }
}

// Every atom and fluent of one condition, under every binding.
static void record_reads(const PlNode* n, EvalCtx& c) {
  if (n == nullptr) return;
  switch (n->connective) {
    case ATOM: {
      // The evaluation records the atom (or the derived atom) it reads.
      eval_formula(n, c);
      return;
    }
    case NOT:
    case AT_START:
    case AT_END:
    case OVER_ALL:
      record_reads(n->children, c);
      return;
    case AND:
    case OR:
      for (const PlNode* k = n->children; k != nullptr; k = k->next) record_reads(k, c);
      return;
    case ALL:
    case EX:
      // Unlike evaluation, every binding is visited, so all atoms a quantified condition could
      // read are recorded.
      for_each_binding(n->quantified_vars, c, [&] {
        record_reads(n->children, c);
        return true;
      });
      return;
    case BIN_COMP:
      // Only the operands of the comparison node are walked for fluents.
      if (n->children != nullptr) record_fluent_reads(n->children->children, c);
      return;
  }
}

// Mirrors failing_timed_condition but records reads instead of testing. It does nothing without a
// Reads sink.
void record_timed_reads(const PlNode* n, int wrapper, EvalCtx& c) {
  if (n == nullptr || c.reads == nullptr) return;
  if (n->connective == AND) {
    for (const PlNode* k = n->children; k != nullptr; k = k->next) record_timed_reads(k, wrapper, c);
    return;
  }
  if (n->connective == AT_START || n->connective == AT_END || n->connective == OVER_ALL) {
    if (n->connective == wrapper) record_reads(n->children, c);
    return;
  }
  // A condition under no wrapper is read at the start.
  if (wrapper == AT_START) record_reads(n, c);
}

// ---- Texts --------------------------------------------------------------------------------

static const char* op_sign(int connective) {
  switch (connective) {
    case LESS_THAN: return "<";
    case LESS_THAN_OR_EQUAL: return "<=";
    case EQUAL: return "=";
    case GREATER_THAN: return ">";
    case GREATER_OR_EQUAL: return ">=";
    case MUL: return "*";
    case DIV: return "/";
    case MINUS: return "-";
    case UMINUS: return "-";
    case PLUS: return "+";
    case ASSIGN: return "assign";
    case INCREASE: return "increase";
    case DECREASE: return "decrease";
    case SCALE_UP: return "scale-up";
    case SCALE_DOWN: return "scale-down";
  }
  // Connectives without a sign print as "?".
  return "?";
}

// Bound variables print as their object names, with the innermost binding first. Unbound variables
// print as written, and EQ prints as "=".
static std::string words_text(const TokenList* w, const std::vector<Binding>& env) {
  std::string s = "(";
  s += strcmp(w->item, "EQ") == 0 ? "=" : w->item;
  for (const TokenList* t = w->next; t != nullptr; t = t->next) {
    s += " ";
    const char* name = t->item;
    if (name[0] == '?')
      for (size_t i = env.size(); i-- > 0;)
        if (strcmp(env[i].var, name) == 0) {
          name = gw.obj_names[env[i].obj].c_str();
          break;
        }
    s += name;
  }
  return s + ")";
}

static std::string children_text(const PlNode* n, const std::vector<Binding>& env) {
  std::string s;
  for (const PlNode* k = n->children; k != nullptr; k = k->next) s += " " + node_text(k, env);
  return s;
}

static std::string vars_text(const TypedList* v) {
  std::string s = "(";
  for (; v != nullptr; v = v->next) {
    s += v->name;
    if (v->type != nullptr && v->type->item != nullptr) s += std::string(" - ") + v->type->item;
    if (v->next != nullptr) s += " ";
  }
  return s + ")";
}

std::string node_text(const PlNode* n, const std::vector<Binding>& env) {
  if (n == nullptr) return "()";
  switch (n->connective) {
    case CONST_TRUE: return "true";
    case CONST_FALSE: return "false";
    case ATOM:
      // A single word starting with a digit, '.' or '-' is a numeric literal and prints bare. For
      // example, "-3" prints as -3 while "p" prints as (p).
      if (n->atom != nullptr && n->atom->next == nullptr && n->atom->item != nullptr &&
          (isdigit((unsigned char)n->atom->item[0]) || n->atom->item[0] == '.' || n->atom->item[0] == '-'))
        return n->atom->item;
      return words_text(n->atom, env);
    case FN_HEAD: return words_text(n->atom, env);
    case NOT: return "(not" + children_text(n, env) + ")";
    case AND: return "(and" + children_text(n, env) + ")";
    case OR: return "(or" + children_text(n, env) + ")";
    case ALL: return "(forall " + vars_text(n->quantified_vars) + children_text(n, env) + ")";
    case EX: return "(exists " + vars_text(n->quantified_vars) + children_text(n, env) + ")";
    case BIN_COMP:
    case NUM_EXP:
    case F_EXP:
    case F_EXP_T:
    case DURATION_CONSTRAINT:
      // These wrapper nodes print only their first child.
      return node_text(n->children, env);
    case DURATION_VAR: return "?duration";
    case TIME_VAR: return "#t";
    case TOTAL_TIME: return "total-time";
    case AT_START: return "(at start" + children_text(n, env) + ")";
    case AT_END: return "(at end" + children_text(n, env) + ")";
    case OVER_ALL: return "(over all" + children_text(n, env) + ")";
    case WHEN: return "(when" + children_text(n, env) + ")";
    default:
      // These ranges rely on the comparison and arithmetic connectives, and the assignment ones,
      // being contiguous in the enum.
      if ((n->connective >= LESS_THAN && n->connective <= PLUS) ||
          (n->connective >= ASSIGN && n->connective <= SCALE_DOWN))
        return std::string("(") + op_sign(n->connective) + children_text(n, env) + ")";
  }
  return "?";
}

// Narrows a false formula to its first failing conjunct or failing forall instance, rendered with
// the bindings in force. For (and p (forall (?x) (q ?x))) with q false for o2, this gives "(q
// o2)". Recording is off during the search.
std::string failing_part(const PlNode* n, EvalCtx& c) {
  Reads* saved = c.reads;
  c.reads = nullptr;
  std::string out;
  if (n->connective == AND) {
    for (const PlNode* k = n->children; k != nullptr && out.empty(); k = k->next)
      if (!eval_formula(k, c)) out = failing_part(k, c);
  } else if (n->connective == ALL) {
    for_each_binding(n->quantified_vars, c, [&] {
      if (eval_formula(n->children, c)) return true;
      out = failing_part(n->children, c);
      // Returning false stops at the failing binding, so no later binding replaces the text.
      return false;
    });
  } else if (n->connective == AT_START || n->connective == AT_END || n->connective == OVER_ALL) {
    out = failing_part(n->children, c);
  }
  // At a leaf or a connective that cannot be narrowed, it re-evaluates with a cleared error so the
  // message shown is the one from this formula, such as an undefined fluent.
  if (out.empty()) {
    c.error.clear();
    eval_formula(n, c);
    out = node_text(n, c.env);
    if (!c.error.empty()) out += " (" + c.error + ")";
  }
  c.reads = saved;
  return out;
}

// ---- Effects ------------------------------------------------------------------------------------

static bool is_rate(const PlNode* v) {
  // A value is a rate when it is #t or a node tagged F_EXP_T.
  return v != nullptr && (v->connective == TIME_VAR || v->connective == F_EXP_T);
}

// Effects of the one node `n` (its siblings are not read).
static bool collect(const PlNode* n, EvalCtx& c, Phase ph, bool durative, bool active, Effects& out) {
  if (n == nullptr) return true;
  {
    switch (n->connective) {
      case AND:
        for (const PlNode* k = n->children; k != nullptr; k = k->next)
          if (!collect(k, c, ph, durative, active, out)) return false;
        break;
      case AT_START:
        // At-start effects are active only in PHASE_START and at-end effects only in PHASE_END.
        // Unwrapped effects inherit the flag from collect_effects.
        if (!collect(n->children, c, ph, durative, ph == PHASE_START, out)) return false;
        break;
      case AT_END:
        if (!collect(n->children, c, ph, durative, ph == PHASE_END, out)) return false;
        break;
      case ATOM:
      case NOT: {
        // Inactive literals are skipped without resolving their arguments.
        if (!active) break;
        // A NOT effect wraps its atom; the atom goes to adds and the negation to dels.
        const PlNode* a = n->connective == ATOM ? n : n->children;
        std::vector<int> args;
        if (a == nullptr || !resolve_args(a->atom->next, c, args)) {
          c.error = "unbound variable in effect " + node_text(n, c.env);
          return false;
        }
        int atom = intern_atom(intern_pred(a->atom->item), args.data(), (int)args.size());
        (n->connective == ATOM ? out.adds : out.dels).push_back(atom);
        break;
      }
      case ALL: {
        bool ok = for_each_binding(n->quantified_vars, c,
                                   [&] { return collect(n->children, c, ph, durative, active, out); });
        if (!ok) return false;
        break;
      }
      case WHEN: {
        const PlNode* cond = n->children;
        if (cond == nullptr) break;
        // The condition is read in the state of the effect's own time point;
        // only a conditional effect with something for this phase reads it.
        Effects probe;
        // The probe runs with recording off and checks whether the conditional body has anything
        // for this phase. Only then is the condition evaluated and, if a sink is set, recorded.
        // For (when c (at end p)) in PHASE_START, c is neither read nor recorded.
        Reads* saved = c.reads;
        c.reads = nullptr;
        bool any = collect(cond->next, c, ph, durative, active, probe) &&
                   (!probe.adds.empty() || !probe.dels.empty() || !probe.num.empty() || !probe.cont.empty());
        c.reads = saved;
        if (any && eval_formula(cond, c) && !collect(cond->next, c, ph, durative, active, out)) return false;
        break;
      }
      case ASSIGN:
      case INCREASE:
      case DECREASE:
      case SCALE_UP:
      case SCALE_DOWN: {
        const PlNode* head = n->children;
        const PlNode* value = head != nullptr ? head->next : nullptr;
        // A durative action's rate effect is kept only in PHASE_START, whatever wrapper or active
        // flag it has. Discrete effects need active.
        bool continuous = durative && is_rate(value);
        if (continuous ? ph != PHASE_START : !active) break;
        std::vector<int> args;
        if (head == nullptr || !resolve_args(head->atom->next, c, args)) {
          c.error = "unbound variable in effect " + node_text(n, c.env);
          return false;
        }
        int f = intern_fluent(intern_func(head->atom->item), args.data(), (int)args.size());
        if (continuous) {
          // Decrease gives sign -1 and every other operator +1. The value node and current
          // bindings are kept so the rate can be evaluated later.
          out.cont.push_back({f, n->connective == DECREASE ? -1.0 : 1.0, value, c.env});
          break;
        }
        double v;
        // A discrete value is computed now, from the state held by c at collection time.
        if (!eval_expr(value, c, &v)) {
          c.error = "the value of " + node_text(n, c.env) + " is undefined: " + c.error;
          return false;
        }
        out.num.push_back({f, n->connective, v});
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool collect_effects(const PlNode* n, EvalCtx& c, Phase ph, bool durative, Effects& out) {
  // Unwrapped effects are active in every phase except PHASE_END.
  return collect(n, c, ph, durative, ph != PHASE_END, out);
}

bool apply_effects(CheckState& s, const Effects& e, std::string& error) {
  // Deletes run before adds, so an atom that is both deleted and added ends up true.
  for (int a : e.dels) set_fact(s, a, false);
  for (int a : e.adds) set_fact(s, a, true);
  for (const NumEffect& ne : e.num) {
    // A fluent interned after the state was sized grows both vectors to the current fluent count,
    // with new entries undefined.
    if ((int)s.values.size() <= ne.fluent) {
      s.values.resize(gw.fluents.size(), 0);
      s.defined.resize(gw.fluents.size(), 0);
    }
    double& v = s.values[ne.fluent];
    // Only assign may give a value to an undefined fluent. On this failure, earlier numeric
    // effects in the list are already applied.
    if (ne.op != ASSIGN && !s.defined[ne.fluent]) {
      error = std::string("(") + op_sign(ne.op) + " " + fluent_text(ne.fluent) + ") changes a fluent without a value";
      return false;
    }
    switch (ne.op) {
      case ASSIGN: v = ne.value; break;
      case INCREASE: v += ne.value; break;
      case DECREASE: v -= ne.value; break;
      case SCALE_UP: v *= ne.value; break;
      case SCALE_DOWN:
        // Scaling down by exactly zero fails and leaves the earlier changes applied.
        if (ne.value == 0) {
          error = "(scale-down " + fluent_text(ne.fluent) + ") divides by zero";
          return false;
        }
        v /= ne.value;
        break;
    }
    s.defined[ne.fluent] = 1;
    // Rule bodies may compare fluents, so the derived closure is rebuilt on the next read.
    s.derived_ok = false;
  }
  return true;
}
