/*
 * Builds a small grounding world in code and converts formulas between s-expression text and
 * WffNode trees. reset_world empties the global tables, world_type, world_pred and world_initial
 * fill them, and world_operator appends operators to goperators. Reader scans the text and parse
 * builds the tree recursively, with arg_code turning "?k" into the negative code ~k and any other
 * word into a constant index. wff_text and fact_text render trees and facts back in the same
 * syntax. world_initial must run after every predicate exists, because it sizes its store by
 * gnum_predicates.
 */
#include "grounding/wff_support.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/settings.h"
#include "grounding/normalize.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"
#include "grounding/split.h"

namespace {

// One vector of initial facts per predicate; ginitial_predicate rows point into these vectors'
// buffers, so the store must not change while those pointers are in use.
std::vector<std::vector<Fact>> initial_store;

// Only spaces are skipped, so tabs or newlines in formula text become part of a word.
struct Reader {
  std::string s;
  size_t i = 0;
  void skip() {
    while (i < s.size() && s[i] == ' ') i++;
  }
  // Returns an empty string when the cursor is already at a parenthesis.
  std::string word() {
    skip();
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '(' && s[i] != ')') i++;
    return s.substr(b, i - b);
  }
  // Malformed text aborts the process after printing the failing position, rather than returning
  // an error.
  void expect(char c) {
    skip();
    if (i >= s.size() || s[i] != c) {
      fprintf(stderr, "bad formula text at %zu: %s\n", i, s.c_str());
      abort();
    }
    i++;
  }
  bool peek(char c) {
    skip();
    return i < s.size() && s[i] == c;
  }
};

// Example: "?3" gives ~3 = -4, so variable codes are negative and constant indices are zero or
// above.
int arg_code(const std::string& w) {
  if (w[0] == '?') return ~atoi(w.c_str() + 1);
  int c = position_in_constants_table(w.c_str());
  if (c < 0) {
    fprintf(stderr, "unknown constant %s\n", w.c_str());
    abort();
  }
  return c;
}

// Siblings are double-linked in the order given, and the first becomes w->children.
void link_children(WffNode* w, const std::vector<WffNode*>& kids) {
  WffNode* prev = nullptr;
  for (WffNode* k : kids) {
    k->prev = prev;
    if (prev != nullptr) {
      prev->next = k;
    } else {
      w->children = k;
    }
    prev = k;
  }
}

// Each call consumes one parenthesised formula, plus an optional "@n" time marker written directly
// after its closing parenthesis.
WffNode* parse(Reader& r) {
  r.expect('(');
  std::string head = r.word();
  WffNode* w = nullptr;
  if (head == "and" || head == "or") {
    w = new_WffNode(head == "and" ? AND : OR);
    std::vector<WffNode*> kids;
    while (r.peek('(')) kids.push_back(parse(r));
    link_children(w, kids);
  } else if (head == "not") {
    w = new_WffNode(NOT);
    w->son = parse(r);
  } else if (head == "forall" || head == "exists") {
    w = new_WffNode(head == "forall" ? ALL : EX);
    std::string v = r.word();
    // The variable number comes from the digits after '?', and the name is rebuilt as "?V"
    // followed by that number.
    w->var = atoi(v.c_str() + 1);
    std::string t = r.word();
    w->var_type = position_in_types_table(t.c_str());
    std::string name = "?V" + std::to_string(w->var);
    w->var_name = strdup(name.c_str());
    w->son = parse(r);
  } else if (head == "true" || head == "false") {
    w = new_WffNode(head == "true" ? CONST_TRUE : CONST_FALSE);
  } else {
    w = new_WffNode(ATOM);
    w->fact = new_Fact();
    w->fact->predicate = head == "=" ? FACT_EQ : position_in_predicates_table(head.c_str());
    if (head != "=" && w->fact->predicate < 0) {
      fprintf(stderr, "unknown predicate %s\n", head.c_str());
      abort();
    }
    int n = 0;
    while (!r.peek(')')) w->fact->args[n++] = arg_code(r.word());
    // Atoms default to time_spec -1 unless an '@' marker follows.
    w->time_spec = -1;
    w->fact->time_spec = -1;
  }
  r.expect(')');
  // The check does not skip spaces, so "(P A)@-2" sets -2 on the node and on its fact, but "(P A)
  // @-2" does not.
  if (r.i < r.s.size() && r.s[r.i] == '@') {
    r.i++;
    std::string t = r.word();
    w->time_spec = static_cast<int16_t>(atoi(t.c_str()));
    if (w->fact != nullptr) w->fact->time_spec = w->time_spec;
  }
  return w;
}

// Reverses arg_code: a code of -4 prints as "?3".
std::string arg_text(int a) {
  if (a < 0) return "?" + std::to_string(~a);
  return gconstants[a];
}

}  // namespace

void reset_world() {
  RvR = {};
  gcmd_line = {};
  reset_symbol_tables();
  add_dummy_predicate();
  memset(gis_added, 0, sizeof(bool) * MAX_PREDICATES);
  memset(gis_deleted, 0, sizeof(bool) * MAX_PREDICATES);
  for (int i = 0; i < MAX_PREDICATES; i++) {
    gtype_to_predicate[i] = -1;
    gpredicates_type[i] = -1;
  }
  for (int i = 0; i < MAX_TYPES; i++) {
    gpredicate_to_type[i] = -1;
    gnum_intersected_types[i] = -1;
  }
  initial_store.clear();
  free(ginitial_predicate);
  free(gnum_initial_predicate);
  // Both arrays are zeroed and sized to 400 entries, and the room field records that size.
  ginitial_predicate = static_cast<Fact**>(calloc(2 * 200, sizeof(Fact*)));
  gnum_initial_predicate = static_cast<int*>(calloc(2 * 200, sizeof(int)));
  ginitial_predicate_room = 2 * 200;
  ginitial = nullptr;
  gnum_initial = 0;
  ggoal = nullptr;
  timed_wff = nullptr;
  gnum_operators = 0;
  gnum_derived_predicates = 0;
  gnum_easy_operators = gnum_hard_operators = 0;
}

int world_type(const char* name, const std::vector<const char*>& members) {
  int t = add_type(name);
  for (const char* m : members) {
    int c = position_in_constants_table(m);
    // An existing constant is reused, so the same constant can belong to several types.
    if (c < 0) c = add_constant(m);
    add_type_member(t, c);
  }
  return t;
}

int world_pred(const char* name, const std::vector<const char*>& types, bool added, bool deleted) {
  int p = add_predicate(name);
  for (const char* t : types) add_predicate_arg_type(p, t);
  gis_added[p] = added;
  // world_initial puts a predicate's facts into the ginitial list only when at least one of these
  // flags is set.
  gis_deleted[p] = deleted;
  return p;
}

void world_initial(const std::vector<const char*>& atoms) {
  // Earlier entries are replaced by gnum_predicates empty vectors.
  initial_store.assign(gnum_predicates, {});
  for (const char* a : atoms) {
    WffNode* w = wff(a);
    initial_store[w->fact->predicate].push_back(*w->fact);
    // Every initial fact gets time_spec 0.
    initial_store[w->fact->predicate].back().time_spec = 0;
    if (gis_added[w->fact->predicate] || gis_deleted[w->fact->predicate]) {
      Facts* cell = new_Facts();
      *cell->fact = initial_store[w->fact->predicate].back();
      // Cells are prepended, so the ginitial list ends up in the reverse of the given order.
      cell->next = ginitial;
      ginitial = cell;
      gnum_initial++;
    }
    free_WffNode(w);
  }
  for (int p = 0; p < gnum_predicates; p++) {
    gnum_initial_predicate[p] = static_cast<int>(initial_store[p].size());
    // These rows hold the vectors' data pointers and stay valid until the store is changed or
    // cleared.
    ginitial_predicate[p] = initial_store[p].data();
  }
}

WffNode* wff(const std::string& text) {
  Reader r{text};
  return parse(r);
}

std::string fact_text(const Fact& f) {
  std::string s = "(";
  if (f.predicate == FACT_EQ) {
    s += "=";
  } else if (f.predicate == FACT_NEQ) {
    s += "!=";
  } else {
    s += gpredicates[f.predicate];
  }
  // FACT_EQ, FACT_NEQ and any other negative predicate are printed with two arguments.
  int n = f.predicate < 0 ? 2 : garity[f.predicate];
  for (int i = 0; i < n; i++) s += " " + arg_text(f.args[i]);
  return s + ")";
}

std::string facts_text(const Fact* a, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (i > 0 ? " " : "") + fact_text(a[i]);
  return s;
}

std::string wff_text(const WffNode* w) {
  if (w == nullptr) return "none";
  switch (w->connective) {
    case CONST_TRUE:
      return "true";
    case CONST_FALSE:
      return "false";
    case ATOM:
      return fact_text(*w->fact);
    case NOT:
      return "(not " + wff_text(w->son) + ")";
    case AND:
    case OR: {
      std::string s = w->connective == AND ? "(and" : "(or";
      for (const WffNode* c = w->children; c != nullptr; c = c->next) s += " " + wff_text(c);
      return s + ")";
    }
    case ALL:
    case EX:
      return std::string(w->connective == ALL ? "(forall ?" : "(exists ?") + std::to_string(w->var) +
             " " + gtype_names[w->var_type] + " " + wff_text(w->son) + ")";
    case BIN_COMP:
      return "(cmp)";
    default:
      return "(?" + std::to_string(w->connective) + ")";
  }
}

// The passes run in a fixed order: simplify, drop unused variables, expand quantifiers, push
// negations down, then clean up; the tree is freed after it is printed.
std::string normalized(const std::string& text) {
  WffNode* w = wff(text);
  simplify_wff(&w);
  remove_unused_vars_in_wff(&w);
  expand_quantifiers_in_wff(&w, nullptr, -1, -1);
  NOTs_down_in_wff(&w);
  cleanup_wff(&w);
  std::string s = wff_text(w);
  free_WffNode(w);
  return s;
}

Operator* world_operator(const char* name, const std::vector<const char*>& param_types,
                         const std::string& precondition,
                         const std::vector<std::vector<std::string>>& effects) {
  Operator* op = new_Operator(name, static_cast<int>(param_types.size()));
  for (const char* t : param_types) {
    // Parameters are named ?P0, ?P1 and so on, matching the "?k" variable codes used in formula
    // text.
    op->var_names[op->num_vars] = strdup(("?P" + std::to_string(op->num_vars)).c_str());
    op->var_types[op->num_vars++] = position_in_types_table(t);
  }
  // An empty precondition string leaves preconds null instead of building a formula.
  op->preconds = precondition.empty() ? nullptr : wff(precondition);
  Effect* last = nullptr;
  for (const auto& lits : effects) {
    Effect* e = new_Effect();
    // Each effect is unconditional, with a CONST_TRUE condition, and its literals keep the order
    // given.
    e->conditions = new_WffNode(CONST_TRUE);
    Literal* lprev = nullptr;
    for (const std::string& l : lits) {
      WffNode* w = wff(l);
      Literal* lit = new_Literal();
      // "(not X)" becomes a negated literal carrying X's fact, and the fact is copied before the
      // parsed tree is freed.
      WffNode* a = w->connective == NOT ? w->son : w;
      lit->negated = w->connective == NOT;
      lit->fact = *a->fact;
      lit->prev = lprev;
      if (lprev != nullptr) {
        lprev->next = lit;
      } else {
        e->effects = lit;
      }
      lprev = lit;
      free_WffNode(w);
    }
    e->prev = last;
    if (last != nullptr) {
      last->next = e;
    } else {
      op->effects = e;
    }
    last = e;
  }
  goperators[gnum_operators++] = op;
  return op;
}
