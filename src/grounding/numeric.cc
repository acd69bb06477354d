/*
 * Keeps the registry of ground numeric terms and the pool of composite numeric nodes built over
 * them, each node stored once and found again through hash tables. A parsed term from make_NumVar
 * or make_VarAssign is registered by add_numvar_with_node, which appends it to gfullnum_initial,
 * indexes it in numvar_hash_table and gives it a VARIABLE_OP leaf in gcomp_var whose value slot
 * copies the term's value. Composite nodes are deduplicated through cvar_hash_table, or
 * cvar_hash_table_effects for gcomp_var_effects, with chains linked by position through hash_next.
 * allocate_after_parser must run before any node is added, and resize_num_var_vects keeps the four
 * node arrays and the inertia bitset at one shared capacity, max_num_value. eval_comp_var
 * recomputes values bottom-up and stores inner results in gcomp_var_value.
 */
#include "grounding/numeric.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "grounding/graph_callbacks.h"
#include "base/bits.h"
#include "pddl/pddl.h"

const char* goperator_table[NUM_OPERATOR_NAMES] = {
    "MUL_OP",         "DIV_OP",        "MINUS_OP",     "UMINUS_OP",
    "PLUS_OP",        "FIX_NUMBER",    "VARIABLE_OP",  "INCREASE_OP",
    "DECREASE_OP",    "SCALE_UP_OP",   "SCALE_DOWN_OP", "ASSIGN_OP",
    "LESS_THAN_OP",   "LESS_THAN_OR_EQUAL_OP", "EQUAL_OP", "GREATER_THAN_OP",
    "GREATER_OR_EQUAL_OP", "MINIMIZE_OP", "MAXIMIZE_OP"};

// Printed symbol for each operator, in the same order as goperator_table; both minus codes print
// "-", and FIX_NUMBER and VARIABLE_OP print nothing.
const char* goperator_string[NUM_OPERATOR_NAMES] = {
    "*", "/", "-", "-", "+", "", "", "INCREASE", "DECREASE", "SCALE-UP",
    "SCALE-DOWN", "ASSIGN", "<", "<=", "=", ">", ">=", "MINIMIZE", "MAXIMIZE"};

// Every registered ground term, at the position add_numvar_with_node returns; gnum_fullnum_blocks
// is the number of bit words that cover that many terms.
NumVar** gfullnum_initial = nullptr;
int gnum_fullnum_initial = 0;
int max_fullnum_initial = NUM_VALUE_START;
int gnum_fullnum_blocks = 1;

CompositeNumVar* gcomp_var = nullptr;
int gnum_comp_var = 0;
CompositeNumVar* gcomp_var_effects = nullptr;
int gnum_comp_var_effects = 0;
float* gcomp_var_value = nullptr;
float* gcomp_var_value_before = nullptr;
// One bit per node slot, sized by bit_words(max_num_value) and carried over whenever the node
// arrays grow.
uint32_t* gis_inertial = nullptr;
// Per-node flag indexed by node position, grown on demand by mark_duration_cvar and emptied by
// reset_cvar_hash_table.
std::vector<uint8_t> gis_duration_cvar;
std::vector<int> gduration_read_of;

float round_duration(float duration) {
  const float scaled = duration * 10000.0f;
  // 9e18 keeps the conversion inside the 64-bit range; NaN fails the test.
  if (!(std::fabs(scaled) < 9.0e18f)) return duration;
  const int64_t units = static_cast<int64_t>(static_cast<double>(scaled) + 0.5);
  return static_cast<float>(static_cast<double>(units) / 10000.0);
}

// Same rounding as round_duration, but the product and the 0.5 are added in double before
// truncation, and the final division is done in float.
float round_to_four_decimals(float value) {
  double scaled = static_cast<double>(value) * 10000.0 + 0.5;
  // 9e18 keeps the conversion inside the 64-bit range; NaN fails the test.
  if (!(std::fabs(scaled) < 9.0e18)) return value;
  int64_t units = static_cast<int64_t>(scaled);
  return static_cast<float>(units) / 10000.0f;
}

// True for a FIX_NUMBER node below zero, or for a UMINUS_OP whose operand is a positive
// FIX_NUMBER, so (- 3) counts as negative; an index outside the pool, or any other node, gives
// false.
bool is_negative_constant(int node) {
  if (node < 0 || node >= gnum_comp_var) return false;
  const CompositeNumVar& c = gcomp_var[node];
  if (c.op == FIX_NUMBER) return gcomp_var_value[node] < 0.0f;
  if (c.op == UMINUS_OP && c.first_op >= 0 && c.first_op < gnum_comp_var && gcomp_var[c.first_op].op == FIX_NUMBER)
    return gcomp_var_value[c.first_op] > 0.0f;
  return false;
}

void mark_duration_cvar(int k) {
  if (k < 0) return;
  // Pads with zeros so that index k exists; flags already set at lower indexes are kept.
  if (gis_duration_cvar.size() <= (size_t)k) gis_duration_cvar.resize((size_t)k + 1, 0);
  gis_duration_cvar[(size_t)k] = 1;
}
int goptimization_exp = -1;
int max_num_value = NUM_VALUE_START;

int cvar_hash_table[CVAR_HASH_SIZE];
int cvar_hash_table_effects[CVAR_HASH_SIZE];
NumVarHashNode* numvar_hash_table[NUMVAR_HASH_SIZE];

namespace {

const char* kModule = "inst_utils";

// Slots of gfullnum_initial actually allocated.
int fullnum_capacity = 0;

// Reallocates to new_count elements and zero-fills only the added tail, so new_count must be at
// least old_count; the first old_count elements are preserved.
template <typename T>
T* grow_array(T* array, int old_count, int new_count, int site) {
  T* p = static_cast<T*>(tav_realloc(array, new_count, sizeof(T), kModule, site));
  memset(p + old_count, 0, sizeof(T) * (new_count - old_count));
  return p;
}

// Absolute value taken in unsigned arithmetic, so INT32_MIN yields 2^31 instead of overflowing.
inline uint32_t magnitude(int32_t x) {
  return x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
}

// Codes outside the functions table, such as the negative codes print_NumVar handles, count as
// arity 0.
inline int function_arity(int function) {
  return function >= 0 && function < MAX_FUNCTIONS ? gfunarity[function] : 0;
}

// Equal operators and operands (the value test of constants is separate).
inline bool same_node(const CompositeNumVar& a, const CompositeNumVar* b) {
  return a.op == b->op && a.first_op == b->first_op && a.second_op == b->second_op;
}

// An empty bucket takes the node as its head; otherwise the node is linked directly after the
// current head, so a bucket's head index never changes once set. node->position must already be
// set, because the chains store positions into nodes.
void insert_in_bucket(int* table, CompositeNumVar* nodes, CompositeNumVar* node) {
  int b = cvar_hash_index(node->op, node->first_op, node->second_op);
  if (table[b] == -1) {
    table[b] = node->position;
    node->hash_next = -1;
  } else {
    CompositeNumVar* first = &nodes[table[b]];
    node->hash_next = first->hash_next;
    first->hash_next = node->position;
  }
}

[[noreturn]] void too_many_nodes() {
  tav_fatal(stdout, 1, "\nNumeric variables exceed num var array. Check allocation.");
}

}  // namespace

// Frees the previous node arrays and restarts both counts; the hash tables are not cleared here,
// so reset_cvar_hash_table and reset_cvar_hash_table_effects must also run before new nodes are
// inserted, or buckets would still hold positions of the dropped nodes.
void allocate_after_parser() {
  free(gcomp_var);
  free(gcomp_var_effects);
  free(gcomp_var_value);
  free(gcomp_var_value_before);
  free(gis_inertial);
  max_num_value = NUM_VALUE_START;
  gnum_comp_var = 0;
  gnum_comp_var_effects = 0;
  gcomp_var = tav_alloc<CompositeNumVar>(max_num_value, kModule, 1);
  gcomp_var_effects = tav_alloc<CompositeNumVar>(max_num_value, kModule, 2);
  gcomp_var_value = tav_alloc<float>(max_num_value, kModule, 3);
  gcomp_var_value_before = tav_alloc<float>(max_num_value, kModule, 4);
  gis_inertial = tav_alloc<uint32_t>(bit_words(max_num_value), kModule, 5);
  // The heuristic's relaxed-plan lists are allocated with its reachability
  // arrays.
}

NumVar* new_NumVar() { return tav_alloc<NumVar>(1, kModule, 6); }

CompositeNumVar* new_CompositeNumVar(int op) {
  CompositeNumVar* c = tav_alloc<CompositeNumVar>(1, kModule, 7);
  c->op = op;
  return c;
}

// Frees every chain entry; the NumVar terms held in gfullnum_initial are not released here.
void reset_numvar_hash_table() {
  for (int i = 0; i < NUMVAR_HASH_SIZE; i++) {
    NumVarHashNode* n = numvar_hash_table[i];
    while (n != nullptr) {
      NumVarHashNode* next = n->next;
      free(n);
      n = next;
    }
    numvar_hash_table[i] = nullptr;
  }
}

void reset_cvar_hash_table() {
  // -1 marks an empty bucket for insert_in_bucket and ends every chain walked in the searches.
  for (int i = 0; i < CVAR_HASH_SIZE; i++) cvar_hash_table[i] = -1;
  // The nodes read for ?duration belong to the model the table held.
  gis_duration_cvar.clear();
  gduration_read_of.clear();
}

void reset_cvar_hash_table_effects() {
  for (int i = 0; i < CVAR_HASH_SIZE; i++) cvar_hash_table_effects[i] = -1;
}

// Mixes the op with the magnitudes of both operands, reduces modulo 8000977 and masks with
// CVAR_HASH_SIZE - 1. Example: op 4, operands 2 and 3 give 4 + 5126 + 19706907 = 19712037, and
// modulo 8000977 that is 3710083 before masking. Operands of equal magnitude but opposite sign
// share a hash; the searches still compare exact operands.
int cvar_hash_index(int op, int first_op, int second_op) {
  uint32_t h = static_cast<uint32_t>(op) + magnitude(first_op) * 2563u +
               magnitude(second_op) * 6568969u;
  return static_cast<int>((h % 8000977u) & (CVAR_HASH_SIZE - 1));
}

void insert_cvar_in_hash(CompositeNumVar* node) {
  // A position past the arrays would corrupt memory; the count check is the
  // same condition seen from the counter.
  if (gnum_comp_var > max_num_value || node->position >= max_num_value) too_many_nodes();
  insert_in_bucket(cvar_hash_table, gcomp_var, node);
}

void insert_cvar_in_hash_effects(CompositeNumVar* node) {
  if (gnum_comp_var_effects > max_num_value || node->position >= max_num_value) too_many_nodes();
  insert_in_bucket(cvar_hash_table_effects, gcomp_var_effects, node);
}

// Returns the first node with the same op and operands, or -1. FIX_NUMBER nodes must also have
// exactly the same stored value. Any other match inherits the probe's in_goal_or_metric flag, so a
// node first built elsewhere becomes marked once a goal or metric asks for it.
int search_cvar_in_cvars(const CompositeNumVar* node, float value) {
  int b = cvar_hash_index(node->op, node->first_op, node->second_op);
  for (int i = cvar_hash_table[b]; i != -1; i = gcomp_var[i].hash_next) {
    const CompositeNumVar& c = gcomp_var[i];
    if (!same_node(c, node)) continue;
    if (node->op == FIX_NUMBER) {
      if (gcomp_var_value[i] == value) return i;
      continue;
    }
    if (node->in_goal_or_metric) gcomp_var[i].in_goal_or_metric = 1;
    return i;
  }
  return -1;
}

// Unlike search_cvar_in_cvars, only the op and operands are compared here; no stored value is
// consulted.
int search_cvar_in_cvars_effects(const CompositeNumVar* node) {
  int b = cvar_hash_index(node->op, node->first_op, node->second_op);
  for (int i = cvar_hash_table_effects[b]; i != -1; i = gcomp_var_effects[i].hash_next) {
    if (same_node(gcomp_var_effects[i], node)) {
      if (node->in_goal_or_metric) gcomp_var_effects[i].in_goal_or_metric = 1;
      return i;
    }
  }
  return -1;
}

int64_t numvar_key(int function, const int32_t* args) {
  // Arguments as digits in base gnum_constants, the last least significant.
  // The key only spreads terms over the buckets: it may wrap, since lookups
  // compare the terms themselves.
  uint64_t key = 0;
  uint64_t c = static_cast<uint64_t>(gnum_constants);
  int n = function_arity(function);
  // Example: 5 constants, function 2 of arity 2 with args (1, 3): key = (0*5 + 1)*5 + 3 = 8, plus
  // 2 gives 10. Variable codes are negative and wrap through the unsigned cast.
  for (int i = 0; i < n; i++) key = key * c + static_cast<uint64_t>(static_cast<int64_t>(args[i]));
  return static_cast<int64_t>(key + static_cast<uint64_t>(static_cast<int64_t>(function)));
}

// Pushes a new entry at the front of the bucket picked by the key's low bits; an existing entry
// for the same term is not looked for, so callers search first.
void insert_numvar_in_hash_table(NumVar* numvar, int position) {
  NumVarHashNode* n = tav_alloc<NumVarHashNode>(1, kModule, 8);
  n->function = numvar->function;
  n->key = numvar_key(numvar->function, numvar->args);
  n->position = position;
  int b = static_cast<int>(static_cast<uint64_t>(n->key) & (NUMVAR_HASH_SIZE - 1));
  n->next = numvar_hash_table[b];
  numvar_hash_table[b] = n;
}

// Filters by key, function and a non-negative position, then compares only the first arity
// arguments against the stored term, which requires gfullnum_initial[position] to be filled before
// the entry is inserted.
int search_numvar_in_hash_table(int function, const int32_t* args) {
  int64_t key = numvar_key(function, args);
  int b = static_cast<int>(static_cast<uint64_t>(key) & (NUMVAR_HASH_SIZE - 1));
  int n = function_arity(function);
  for (NumVarHashNode* h = numvar_hash_table[b]; h != nullptr; h = h->next) {
    if (h->key != key || h->function != function || h->position < 0) continue;
    const NumVar* v = gfullnum_initial[h->position];
    if (memcmp(v->args, args, sizeof(int32_t) * n) == 0) return h->position;
  }
  return -1;
}

// Turns the node into a leaf whose first operand is the term's position, copies the term's value
// into the node's slot and records the node index in numvar->cvar, so term and node each lead to
// the other.
void make_compvar(CompositeNumVar* node, int index, NumVar* numvar, int numvar_index) {
  node->op = VARIABLE_OP;
  node->first_op = numvar_index;
  node->second_op = -1;
  gcomp_var_value[index] = numvar->value;
  numvar->cvar = index;
}

// The first call allocates max_num_value slots. Later calls grow once the count reaches capacity -
// 1, by NUM_VALUE_STEP but to at least max_num_value, so one slot is always free for the next
// store.
void ensure_fullnum_capacity() {
  if (gfullnum_initial == nullptr) {
    fullnum_capacity = max_num_value;
    max_fullnum_initial = max_num_value;
    gfullnum_initial = tav_alloc<NumVar*>(fullnum_capacity, kModule, 9);
    return;
  }
  if (gnum_fullnum_initial < fullnum_capacity - 1) return;
  int grown = fullnum_capacity + NUM_VALUE_STEP;
  if (grown < max_num_value) grown = max_num_value;
  gfullnum_initial = grow_array(gfullnum_initial, fullnum_capacity, grown, 10);
  fullnum_capacity = grown;
  max_fullnum_initial = grown;
}

// The term is stored before it is indexed, because the search reads gfullnum_initial, and the
// node's position is set before insert_cvar_in_hash, which links by position. The counts rise only
// after both insertions; resize_num_var_vects then grows the node arrays if they are within one
// slot of full. Returns the term position; the node index is left in numvar->cvar.
int add_numvar_with_node(NumVar* numvar) {
  ensure_fullnum_capacity();
  int k = gnum_fullnum_initial;
  int m = gnum_comp_var;
  if (m >= max_num_value) too_many_nodes();
  gfullnum_initial[k] = numvar;
  insert_numvar_in_hash_table(numvar, k);
  CompositeNumVar* node = &gcomp_var[m];
  make_compvar(node, m, numvar, k);
  gcomp_var_value_before[m] = gcomp_var_value[m];
  node->position = m;
  insert_cvar_in_hash(node);
  gnum_fullnum_initial++;
  gnum_comp_var++;
  gnum_fullnum_blocks = static_cast<int>(bit_words(gnum_fullnum_initial));
  resize_num_var_vects();
  return k;
}

// Leaves (FIX_NUMBER, VARIABLE_OP) are read from values at the node's own index, not from
// gcomp_var_value. Every inner result passes through node_value and is stored at index when index
// >= 0. Comparisons yield 1 or 0. Effect operators combine the current value of their first
// operand with the second and write the result into gcomp_var_value[first_op], bypassing
// node_value. MAXIMIZE_OP returns the negated value, while division by zero only prints a warning.
float eval_comp_var(const CompositeNumVar* node, int index, const float* values) {
  auto eval = [values](int k) { return eval_comp_var(&gcomp_var[k], k, values); };
  auto store = [index](float v) {
    v = node_value(index, v);
    if (index >= 0) gcomp_var_value[index] = v;
    return v;
  };
  switch (node->op) {
    case FIX_NUMBER:
    case VARIABLE_OP:
      return values[index];
    case TIME_VAR_OP:
      return 0.0f;
    case MUL_OP: {
      float a = eval(node->first_op);
      return store(a * eval(node->second_op));
    }
    case DIV_OP: {
      float d = eval(node->second_op);
      if (d == 0.0f) printf("\n\nWARNING: Division by zero in eval_comp_var\n");
      float a = eval(node->first_op);
      return store(a / d);
    }
    case MINUS_OP: {
      float a = eval(node->first_op);
      return store(a - eval(node->second_op));
    }
    case UMINUS_OP:
      return store(-eval(node->first_op));
    case PLUS_OP: {
      float a = eval(node->first_op);
      return store(a + eval(node->second_op));
    }
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
    case EQUAL_OP:
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP: {
      float a = eval(node->first_op);
      float b = eval(node->second_op);
      bool r = false;
      switch (node->op) {
        case LESS_THAN_OP: r = a < b; break;
        case LESS_THAN_OR_EQUAL_OP: r = a <= b; break;
        case EQUAL_OP: r = a == b; break;
        case GREATER_THAN_OP: r = a > b; break;
        default: r = a >= b; break;
      }
      return store(r ? 1.0f : 0.0f);
    }
    case INCREASE_OP:
    case DECREASE_OP:
    case SCALE_UP_OP:
    case SCALE_DOWN_OP:
    case ASSIGN_OP: {
      float v = node->op == ASSIGN_OP ? 0.0f : eval(node->first_op);
      float e = eval(node->second_op);
      float r;
      switch (node->op) {
        case INCREASE_OP: r = v + e; break;
        case DECREASE_OP: r = v - e; break;
        case SCALE_UP_OP: r = v * e; break;
        case SCALE_DOWN_OP: r = v / e; break;
        default: r = e; break;
      }
      gcomp_var_value[node->first_op] = r;
      return r;
    }
    case MINIMIZE_OP:
      return store(eval(node->first_op));
    case MAXIMIZE_OP:
      return store(-eval(node->first_op));
    default:
      tav_fatal(stdout, 1, "\nOperator %d not yet supported in expression evaluation\n\n", node->op);
  }
}

void resize_num_var_vects() {
  // Grows when either node count is within one slot of max_num_value, by a single NUM_VALUE_STEP,
  // so every index below max_num_value is valid in all four arrays and in the bitset.
  if (gnum_comp_var < max_num_value - 1 && gnum_comp_var_effects < max_num_value - 1) return;
  int old_max = max_num_value;
  int new_max = old_max + NUM_VALUE_STEP;
  gcomp_var = grow_array(gcomp_var, old_max, new_max, 11);
  gcomp_var_value = grow_array(gcomp_var_value, old_max, new_max, 12);
  gcomp_var_value_before = grow_array(gcomp_var_value_before, old_max, new_max, 13);
  gcomp_var_effects = grow_array(gcomp_var_effects, old_max, new_max, 14);
  // The bitset is rebuilt at the new size and its old words are copied over, keeping the inertia
  // bits of existing nodes.
  uint32_t* inertial = tav_alloc<uint32_t>(bit_words(new_max), kModule, 15);
  if (gis_inertial != nullptr) {
    memcpy(inertial, gis_inertial, sizeof(uint32_t) * bit_words(old_max));
    free(gis_inertial);
  }
  gis_inertial = inertial;
  max_num_value = new_max;
}

// ---------------------------------------------------------------------------
// Numeric terms of the parse tree

void make_NumVar(NumVar* numvar, const PlNode* head, int num_vars) {
  // Resolves each argument to a constant's position or to a variable code, checks it against the
  // function's declared argument types, and fails on any unknown name, type mismatch or wrong
  // argument count.
  if (head == nullptr || head->atom == nullptr) {
    tav_fatal(stdout, 1, "\nillegal (empty) atom used in domain. check input files\n");
  }
  const char* fname = head->atom->item != nullptr ? head->atom->item : "";
  int f = position_in_functions_table(fname);
  if (f == -1) tav_fatal(stdout, 1, "\nundeclared function %s used in domain definition\n\n", fname);
  numvar->function = f;
  int arity = gfunarity[f];
  int i = 0;
  for (const TokenList* t = head->atom->next; t != nullptr; t = t->next, i++) {
    const char* w = t->item != nullptr ? t->item : "";
    int code;
    if (w[0] == '?') {
      int h = num_vars - 1;
      while (h >= 0 && (lvar_names[h] == nullptr || strcmp(lvar_names[h], w) != 0)) h--;
      if (h < 0) {
        tav_fatal(stdout, 1, "\nundeclared variable %s in literal %s. check input files\n\n", w,
                  fname);
      }
      if (i < arity) {
        int declared = gfunctions_args_type[f][i];
        if (lvar_types[h] != declared && !is_subtype(lvar_types[h], declared)) {
          tav_fatal(stdout, 1, "\ntype of var %s does not match type of arg %d of function %s\n\n",
                    w, i, fname);
        }
      }
      // The variable's index is stored complemented: index 0 gives -1, index 2 gives -3, keeping
      // variables apart from constant positions, which are never negative; print_NumVar undoes it
      // with ~ to print x0 or x2.
      code = ~h;
    } else {
      int c = position_in_constants_table(w);
      if (c == -1) {
        tav_fatal(stdout, 1, "\nunknown constant %s in literal %s. check input files\n\n", w, fname);
      }
      if (i < arity && !gis_member[c][gfunctions_args_type[f][i]]) {
        tav_fatal(stdout, 1, "\ntype mismatch: constant %s as arg %d of %s. check input files\n\n", w,
                  i, fname);
      }
      code = c;
    }
    // Arguments beyond the arity are never stored; the count check refuses them.
    if (i < arity && i < MAX_ARITY) numvar->args[i] = code;
  }
  if (i != arity) {
    tav_fatal(stdout, 1,
              "\nfunction %s is declared to have %d (not %d) arguments. check input files\n\n",
              fname, arity, i);
  }
}

// Expects an EQUAL node whose first child is the function term and whose next sibling is the value
// expression, folded to a number at parse time before the term is marked defined.
void make_VarAssign(NumVar* numvar, const PlNode* node, int num_vars) {
  if (node == nullptr || node->connective != EQUAL) {
    tav_fatal(stdout, 1, "\nillegal (empty) atom used in domain. check input files\n");
  }
  make_NumVar(numvar, node->children, num_vars);
  numvar->value = evaluate_exp(node->children != nullptr ? node->children->next : nullptr);
  numvar->defined = 1;
}

// Folds a constant expression tree recursively; an atom is read with strtod, so text that is not a
// number yields 0. A missing operand reaches the null test and ends the run, as does any other
// connective.
float evaluate_exp(const PlNode* node) {
  if (node == nullptr) {
    tav_fatal(stdout, 1, "\nConnective %d not yet supported in expression evaluation\n\n", -1);
  }
  const PlNode* a = node->children;
  const PlNode* b = a != nullptr ? a->next : nullptr;
  switch (node->connective) {
    case ATOM:
      if (node->atom == nullptr || node->atom->item == nullptr) break;
      return static_cast<float>(strtod(node->atom->item, nullptr));
    case NUM_EXP:
      return evaluate_exp(a);
    case MUL: {
      float x = evaluate_exp(a);
      return x * evaluate_exp(b);
    }
    case DIV: {
      float x = evaluate_exp(a);
      return x / evaluate_exp(b);
    }
    case MINUS: {
      float x = evaluate_exp(a);
      return x - evaluate_exp(b);
    }
    case PLUS: {
      float x = evaluate_exp(a);
      return x + evaluate_exp(b);
    }
    case UMINUS:
      return -evaluate_exp(a);
    default:
      break;
  }
  tav_fatal(stdout, 1, "\nConnective %d not yet supported in expression evaluation\n\n",
            node->connective);
}

// Function code -3 prints the goal marker, and -1 or -2 print an equality or inequality of two
// arguments; any other code prints the function with its arguments. The value comes from
// level_numeric_values at index c when level and c are non-negative and that call returns values;
// otherwise the term's stored value is printed.
void print_NumVar(const NumVar* numvar, int c, int level) {
  if (numvar == nullptr) {
    printf("NULL");
    return;
  }
  int f = numvar->function;
  if (f == -3) {
    printf("GOAL-REACHED");
    return;
  }
  auto arg = [](int a) {
    if (a >= 0 && a < gnum_constants) {
      printf("%s", gconstants[a]);
    } else {
      printf("x%d", ~a);
    }
  };
  if (f == -1 || f == -2) {
    printf(f == -1 ? "=(" : "!=(");
    arg(numvar->args[0]);
    printf(" ");
    arg(numvar->args[1]);
    printf(")");
    return;
  }
  printf("%s(", f >= 0 && f < gnum_functions ? gfunctions[f] : "?");
  int n = function_arity(f);
  for (int i = 0; i < n && i < MAX_ARITY; i++) {
    if (i > 0) printf(" ");
    arg(numvar->args[i]);
  }
  float value = numvar->value;
  const float* level_values = level >= 0 && c >= 0 ? level_numeric_values(level) : nullptr;
  if (level_values != nullptr) value = level_values[c];
  printf(") = %f", value);
}
