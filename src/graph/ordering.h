// Temporal ordering between the actions of the action graph.
//
// Two plan actions at different levels must be ordered in time only when
// they interfere; the ordering kind says which of their start and end times
// the higher action (B) must respect with respect to the lower one (A). The
// kinds of all pairs of plan actions are kept in mat_ord, indexed by the
// actions' ordering slots.
#pragma once

#include <cstddef>
#include <cstdint>

struct ActionNode;

// Ordering kinds.
constexpr uint8_t ORDER_NONE = 0;
constexpr uint8_t ORDER_END_START = 1;    // B starts no earlier than A ends
constexpr uint8_t ORDER_SS_AND_EE = 2;    // B starts after A starts and ends after A ends
constexpr uint8_t ORDER_END_END = 3;      // B ends no earlier than A ends
constexpr uint8_t ORDER_START_START = 4;  // B starts no earlier than A starts
constexpr uint8_t ORDER_START_END = 5;    // B ends no earlier than A starts

#define MAX_NUM_ACTIONS 5000

// Slot i is owned by act_ord_vect[i] (null: free). num_act_ord is the
// high-water mark of the slots in use. The kind the action of slot j must
// respect with respect to the action of slot i is mat_ord[i * stride + j]
// (ordering_kind(i, j)); every entry outside the stored square is
// ORDER_NONE. The square covers the slots handed out so far, not all
// MAX_NUM_ACTIONS of them: a plan uses a few hundred slots at most, and a
// row stride sized to them keeps the matrix in a few pages instead of
// spreading every row over its own page.
extern ActionNode* act_ord_vect[MAX_NUM_ACTIONS];
extern uint8_t* mat_ord;
extern int num_act_ord;
// The transpose of mat_ord: entry (j, i) equals entry (i, j) of mat_ord, so
// that the kinds an action respects with respect to all others are one row.
// Every write of mat_ord goes through set_ordering_kind or the clears below,
// which keep both.
extern uint8_t* mat_ord_t;
// Row length of both matrices (a multiple of eight), and so the number of
// slots they cover; 0 before allocate_ordering_tables.
extern int mat_ord_stride;

// Allocates the ordering matrix and its transpose (zero-filled) when absent.
void allocate_ordering_tables();

// Widens both matrices to cover `slots` slots (at most MAX_NUM_ACTIONS),
// keeping every entry.
void grow_ordering_tables(int slots);

// Row i of mat_ord (the kinds of the actions after slot i) and row j of the
// transpose (the kinds slot j respects), mat_ord_stride entries each.
inline const uint8_t* ordering_row(int i) {
  if (i >= mat_ord_stride) grow_ordering_tables(i + 1);
  return mat_ord + (size_t)i * (size_t)mat_ord_stride;
}
inline const uint8_t* ordering_column(int j) {
  if (j >= mat_ord_stride) grow_ordering_tables(j + 1);
  return mat_ord_t + (size_t)j * (size_t)mat_ord_stride;
}

// Entry (i, j) of mat_ord; ORDER_NONE outside the stored square.
inline uint8_t ordering_kind(int i, int j) {
  if (i < 0 || j < 0 || i >= mat_ord_stride || j >= mat_ord_stride) return ORDER_NONE;
  return mat_ord[(size_t)i * (size_t)mat_ord_stride + (size_t)j];
}

// mat_ord[i][j] = kind, and the transpose.
void set_ordering_kind(int i, int j, uint8_t kind);

// Clears the row and the column of slot `slot` up to num_act_ord.
void clear_ordering_slot(int slot);

// True when the node owns its ordering slot.
bool holds_ordering_slot(const ActionNode* node);

// Frees every slot and sets every matrix entry to ORDER_NONE.
void reset_constraint_matrix();

// Gives the node an ordering slot (temporal problems; a node that already
// owns one keeps it) and writes its kinds against every interfering plan
// action.
void temporal_constraints(ActionNode* node);

// temporal_constraints for the action of every level that holds one, each
// pair of actions looked at once where the mutex test of actions is
// symmetric.
void order_plan_actions();

// Ordering kind required for action b placed above action a (gef_conn
// indices; level_a is read by the exact numeric test only).
int Econstraint_type(int a, int level_a, int b, int level_b);

// 1 when the numeric variables read and written by the two actions clash.
int Econstraint_type_numeric(int a, int b);

// Ordering kind 0 .. 5 from the directions in which the numeric effects of
// each action move the numeric conditions of the other (`level` is not
// read: the kind must hold wherever the two actions end up).
int Accurate_Econstraint_type_numeric(int a, int b, int level);

// Refines `kind` by the causal links from a to b and resolves
// ORDER_SS_AND_EE by the two durations.
int get_causal_constraint_type(int a, int level_a, int b, int level_b, int kind);

// Kind recorded in mat_ord for the actions at the two levels, resolved and
// refined as above.
int get_constraint_type(int a, int level_a, int b, int level_b);
