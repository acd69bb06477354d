// Clean-up of the easy operator records and narrowing of their parameter
// types by static unary preconditions.
#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"
#include "grounding/split.h"

namespace {

// Atoms with a negative predicate code are taken to have two arguments, the others their
// predicate's arity.
int num_args(const Fact* f) { return f->predicate < 0 ? 2 : garity[f->predicate]; }

// Applies `fn` to every argument slot of every atom of the record:
// preconditions, disjunction atoms, inequalities, and the conditions, adds
// and deletes of every effect.
template <typename Fn>
void for_each_arg(NormOperator* op, Fn fn) {
  auto facts = [&](Fact* a, int n) {
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < num_args(&a[i]); j++) fn(a[i].args[j]);
    }
  };
  facts(op->preconds, op->num_preconds);
  facts(op->or_preconds, op->num_or_preconds);
  for (Facts* f = op->inequalities; f != nullptr; f = f->next) facts(f->fact, 1);
  for (NormEffect* e = op->effects; e != nullptr; e = e->next) {
    facts(e->conditions, e->num_conditions);
    facts(e->adds, e->num_adds);
    facts(e->dels, e->num_dels);
  }
}

// Same walk as for_each_arg, limited to one effect's conditions, adds and deletes.
template <typename Fn>
void for_each_effect_arg(NormEffect* e, Fn fn) {
  auto facts = [&](Fact* a, int n) {
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < num_args(&a[i]); j++) fn(a[i].args[j]);
    }
  };
  facts(e->conditions, e->num_conditions);
  facts(e->adds, e->num_adds);
  facts(e->dels, e->num_dels);
}

// Shifts the tail down so the remaining atoms keep their order; callers leave their index in place
// after a removal.
void remove_fact(Fact* a, int* n, int i) {
  for (int j = i; j < *n - 1; j++) a[j] = a[j + 1];
  (*n)--;
}

// Drops parameter x from the parameter list: the later types move down and
// every parameter above x is renumbered down by one.
void drop_parameter(NormOperator* op, int x) {
  for (int j = x; j < op->num_vars - 1; j++) {
    op->var_types[j] = op->var_types[j + 1];
    op->inst_table[j] = op->inst_table[j + 1];
  }
  op->num_vars--;
  op->inst_table[op->num_vars] = -1;
  // Codes are ~index, so the codes of later parameters shift down with them: with x = 1, ~3
  // becomes ~2.
  decrement_var_entries(op, x);
}

// The component types of a type: its intersection components, or itself.
int components_of(int t, int* out) {
  if (gnum_intersected_types[t] == -1) {
    out[0] = t;
    return 1;
  }
  for (int i = 0; i < gnum_intersected_types[t]; i++) out[i] = gintersected_types[t][i];
  return gnum_intersected_types[t];
}

void insert_sorted(int* list, int* n, int t) {
  if (*n == MAX_TYPE_INTERSECTIONS) {
    tav_fatal(stdout, 1, "\nincrease MAX_TYPE_INTERSECTIONS (currently %d)\n\n", MAX_TYPE_INTERSECTIONS);
  }
  // Keeps the list ascending, placing t after any equal entries: inserting 5 into {2, 7} gives {2,
  // 5, 7}.
  int pos = 0;
  while (pos < *n && list[pos] <= t) pos++;
  for (int j = *n; j > pos; j--) list[j] = list[j - 1];
  list[pos] = t;
  (*n)++;
}

// Reusing a type with the same sorted component list keeps equal intersections on one type index.
int intersection_of(const int* list, int n) {
  int t = find_intersected_type(list, n);
  return t != -1 ? t : create_intersected_type(list, n);
}

// The type of a parameter that must lie in both types.
int meet_types(int a, int b) {
  // If one type lies inside the other, that type is the answer; otherwise the merged sorted
  // component lists name the intersection.
  if (a == b || is_subtype(a, b)) return a;
  if (is_subtype(b, a)) return b;
  int list[MAX_TYPE_INTERSECTIONS];
  int n = components_of(a, list);
  int other[MAX_TYPE_INTERSECTIONS];
  int m = components_of(b, other);
  for (int i = 0; i < m; i++) insert_sorted(list, &n, other[i]);
  return intersection_of(list, n);
}

// An equality made two parameters one: the higher one h takes the lower
// one's place everywhere, leaves the parameter list (it is not enumerated
// on its own) and follows its partner in the action names.
void merge_parameters(NormOperator* op, int low, int high) {
  // Codes are replaced before drop_parameter renumbers those above high; after the drop, ~high
  // would denote another parameter.
  replace_var_entries(op, ~high, ~low);
  op->var_types[low] = meet_types(op->var_types[low], op->var_types[high]);
  drop_parameter(op, high);
}

// An equality fixed parameter x to constant c.
void fix_parameter(NormOperator* op, int x, int c) {
  int orig = -1;
  // orig stays -1 when no original parameter maps to x.
  for (int k = 0; k < op->operator_->num_vars; k++) {
    if (op->param_map[k] == ~x) {
      orig = k;
      break;
    }
  }
  replace_var_entries(op, ~x, c);
  int r = op->num_removed_vars++;
  op->removed_vars[r] = x;
  // Recorded before drop_parameter shifts var_types.
  op->type_removed_vars[r] = op->var_types[x];
  op->removed_params[r] = orig;
  drop_parameter(op, x);
}

// Consumes every = and != precondition; the index advances only past other atoms, since each
// removal shifts the array down.
void resolve_equalities(NormOperator* op) {
  int i = 0;
  while (i < op->num_preconds) {
    Fact f = op->preconds[i];
    if (f.predicate == FACT_EQ) {
      int a = f.args[0];
      int b = f.args[1];
      if (a >= 0 && b >= 0) {
        tav_fatal(stdout, 1, "\ntwo constants in equality of easy precond. debug me\n\n");
      }
      remove_fact(op->preconds, &op->num_preconds, i);
      if (a == b) continue;
      if (a < 0 && b < 0) {
        // The lower index survives: =(x3 x1) gives x = 1 and y = 3, merging x3 into x1. An
        // equality of a variable with itself was already dropped above.
        int x = ~a < ~b ? ~a : ~b;
        int y = ~a < ~b ? ~b : ~a;
        merge_parameters(op, x, y);
      } else if (a < 0) {
        fix_parameter(op, ~a, b);
      } else {
        fix_parameter(op, ~b, a);
      }
      continue;
    }
    if (f.predicate == FACT_NEQ) {
      Facts* cell = new_Facts();
      *cell->fact = f;
      cell->next = op->inequalities;
      op->inequalities = cell;
      remove_fact(op->preconds, &op->num_preconds, i);
      continue;
    }
    i++;
  }
}

// Keeps the first of identical atoms; j stays put after a removal because the next atom slid into
// its slot.
void remove_duplicates(Fact* a, int* n) {
  for (int i = 0; i < *n; i++) {
    int j = i + 1;
    while (j < *n) {
      if (identical_fact(&a[i], &a[j])) {
        remove_fact(a, n, j);
      } else {
        j++;
      }
    }
  }
}

void remove_duplicate_conditions(NormOperator* op) {
  // Preconditions are deduplicated first; an effect condition that the precondition also requires
  // is redundant and is removed.
  remove_duplicates(op->preconds, &op->num_preconds);
  for (NormEffect* e = op->effects; e != nullptr; e = e->next) {
    remove_duplicates(e->conditions, &e->num_conditions);
    int i = 0;
    while (i < e->num_conditions) {
      bool in_pre = false;
      for (int j = 0; j < op->num_preconds && !in_pre; j++) {
        in_pre = identical_fact(&e->conditions[i], &op->preconds[j]);
      }
      if (in_pre) {
        remove_fact(e->conditions, &e->num_conditions, i);
      } else {
        i++;
      }
    }
    remove_duplicates(e->adds, &e->num_adds);
    remove_duplicates(e->dels, &e->num_dels);
  }
}

// Folds the static unary conditions on variable code `code` among the
// given conditions into the type `*type`.
void narrow(Fact* conds, int* n, int code, int32_t* type) {
  int list[MAX_TYPE_INTERSECTIONS];
  int len = components_of(*type, list);
  int declared = len;
  int i = 0;
  while (i < *n) {
    int p = conds[i].predicate;
    // A condition qualifies when its predicate has an entry in gtype_to_predicate and its first
    // argument is this variable; it is removed and that entry joins the component list.
    if (p >= 0 && gtype_to_predicate[p] != -1 && conds[i].args[0] == code) {
      remove_fact(conds, n, i);
      insert_sorted(list, &len, gtype_to_predicate[p]);
      continue;
    }
    i++;
  }
  // Only an added component changes the type; a variable without such conditions keeps its
  // declared type.
  if (len > declared) *type = intersection_of(list, len);
}

}  // namespace

// Rewrites every occurrence of code a, in all atoms and in param_map, to b, which may be a
// variable code or a constant.
void replace_var_entries(NormOperator* op, int a, int b) {
  for_each_arg(op, [&](int32_t& arg) {
    if (arg == a) arg = b;
  });
  for (int k = 0; k < op->operator_->num_vars; k++) {
    if (op->param_map[k] == a) op->param_map[k] = b;
  }
}

// Adding 1 to ~j yields ~(j - 1): with i = 2, ~4 becomes ~3, while codes up to ~2 and all
// constants stay as they are.
void decrement_var_entries(NormOperator* op, int i) {
  for_each_arg(op, [&](int32_t& arg) {
    if (arg < 0 && ~arg > i) arg++;
  });
  for (int k = 0; k < op->operator_->num_vars; k++) {
    int32_t& code = op->param_map[k];
    if (code < 0 && ~code > i) code++;
  }
}

// Effect parameter k has code ~(num_vars + k). Each one absent from the effect's atoms is dropped
// and the later ones are renumbered down; k is not advanced, so the parameter moved into slot k is
// tested next.
void remove_unused_easy_effect_parameters(NormOperator* op, NormEffect* e) {
  int k = 0;
  while (k < e->num_vars) {
    int code = ~(op->num_vars + k);
    bool used = false;
    for_each_effect_arg(e, [&](int32_t& arg) {
      if (arg == code) used = true;
    });
    if (used) {
      k++;
      continue;
    }
    for (int j = k; j < e->num_vars - 1; j++) {
      e->var_types[j] = e->var_types[j + 1];
      e->inst_table[j] = e->inst_table[j + 1];
    }
    int first = op->num_vars + k;
    for_each_effect_arg(e, [&](int32_t& arg) {
      if (arg < 0 && ~arg > first) arg++;
    });
    e->num_vars--;
  }
}

void remove_unused_easy_parameters(NormOperator** ops, int* count) {
  for (int i = 0; i < *count; i++) {
    for (NormEffect* e = ops[i]->effects; e != nullptr; e = e->next) {
      remove_unused_easy_effect_parameters(ops[i], e);
    }
  }
}

// A parameter whose type has no constants admits no binding: such a record is freed and removed
// from the array, keeping the others' order, and such an effect is unlinked from its list, next
// being saved before it is freed.
void handle_empty_easy_parameters(NormOperator** ops, int* count) {
  int i = 0;
  while (i < *count) {
    NormOperator* op = ops[i];
    bool empty = false;
    for (int j = 0; j < op->num_vars && !empty; j++) empty = gtype_size[op->var_types[j]] == 0;
    if (!empty) {
      i++;
      continue;
    }
    free_NormOperator(op);
    for (int j = i; j < *count - 1; j++) ops[j] = ops[j + 1];
    (*count)--;
  }
  for (i = 0; i < *count; i++) {
    NormOperator* op = ops[i];
    NormEffect* e = op->effects;
    while (e != nullptr) {
      NormEffect* next = e->next;
      bool empty = false;
      for (int j = 0; j < e->num_vars && !empty; j++) empty = gtype_size[e->var_types[j]] == 0;
      if (empty) {
        if (e->prev != nullptr) {
          e->prev->next = e->next;
        } else {
          op->effects = e->next;
        }
        if (e->next != nullptr) e->next->prev = e->prev;
        free_single_NormEffect(e);
      }
      e = next;
    }
  }
}

// Equalities go first because merging can make atoms identical, p(x0) and p(x1) under =(x0 x1)
// both becoming p(x0); duplicates are therefore removed last.
void cleanup_easy_domain(NormOperator** ops, int* count) {
  for (int i = 0; i < *count; i++) resolve_equalities(ops[i]);
  remove_unused_easy_parameters(ops, count);
  handle_empty_easy_parameters(ops, count);
  for (int i = 0; i < *count; i++) remove_duplicate_conditions(ops[i]);
}

// Narrowing removes unary conditions, which can leave effect parameters unused, and can produce an
// intersection with no constants; the two final passes handle both cases.
void encode_easy_unaries_as_types(NormOperator** ops, int* count) {
  for (int i = 0; i < *count; i++) {
    NormOperator* op = ops[i];
    for (int x = 0; x < op->num_vars; x++) {
      narrow(op->preconds, &op->num_preconds, ~x, &op->var_types[x]);
    }
    for (NormEffect* e = op->effects; e != nullptr; e = e->next) {
      for (int k = 0; k < e->num_vars; k++) {
        // Effect parameters are narrowed from their own effect's conditions, found by the code
        // ~(num_vars + k).
        narrow(e->conditions, &e->num_conditions, ~(op->num_vars + k), &e->var_types[k]);
      }
    }
  }
  remove_unused_easy_parameters(ops, count);
  handle_empty_easy_parameters(ops, count);
}

int find_intersected_type(const int* types, int n) {
  for (int t = 0; t < gnum_types; t++) {
    if (gnum_intersected_types[t] != n) continue;
    bool same = true;
    for (int i = 0; i < n && same; i++) same = gintersected_types[t][i] == types[i];
    if (same) return t;
  }
  return -1;
}

int create_intersected_type(const int* types, int n) {
  if (gnum_types == MAX_TYPES) {
    tav_fatal(stdout, 1, "\ntoo many (inferred and intersected) types! increase MAX_TYPES (currently %d)\n\n",
              MAX_TYPES);
  }
  int t = gnum_types++;
  gtype_names[t] = nullptr;
  gtype_size[t] = 0;
  gpredicate_to_type[t] = -1;
  clear_type_members(t);
  gnum_intersected_types[t] = n;
  for (int i = 0; i < n; i++) gintersected_types[t][i] = types[i];
  for (int m = 0; m < gtype_size[types[0]]; m++) {
    int c = gtype_consts[types[0]][m];
    bool all = true;
    for (int i = 1; i < n && all; i++) all = gis_member[c][types[i]];
    if (all) append_type_member(t, c);
  }
  // The intersection is a subset of each component, so equal size means equal sets: if components
  // 3 and 7 yield as many constants as type 3 has, the new type is undone, counter and membership
  // flags included, and 3 is returned.
  for (int i = 0; i < n; i++) {
    if (gtype_size[t] != gtype_size[types[i]]) continue;
    for (int m = 0; m < gtype_size[t]; m++) gis_member[gtype_consts[t][m]][t] = false;
    gtype_size[t] = 0;
    gnum_intersected_types[t] = -1;
    gnum_types = t;
    return types[i];
  }
  return t;
}
