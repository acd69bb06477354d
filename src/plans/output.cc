/*
 * Prints diagnostic dumps of the grounded model to standard output. Info levels 141 and 142 select
 * the numeric variables or the connectivity arrays. The mutex matrices are dumped with their
 * totals, along with each action's condition, add and delete lists and each composite variable's
 * increasing and decreasing actions. Actions are effect indices into gef_conn and facts are
 * indices into gft_conn, and a negative entry -k in an action's lists refers to composite variable
 * k. Durative parts sit in the optional sf record, so their sections print only when it is set.
 */
#include "grounding/records.h"
#include "plans/output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/int_list.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "graph/action_cost.h"
#include "grounding/ground_output.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/mutex.h"

char gpath_sol_file_name[256];

namespace {

const char* const kRule60 = "\n------------------------------------------------------------";

void print_numeric_model_dump() {
  for (int i = 0; i < gnum_fullnum_initial; i++) {
    printf("%s\nNumVar %d:", kRule60, i);
    const NumVar* v = gfullnum_initial[i];
    // A null entry is still printed, with -1 passed as its variable.
    print_NumVar(v, v != nullptr ? v->cvar : -1, -1);
    printf("%s", kRule60);
  }
  for (int k = 0; k < gnum_comp_var; k++) {
    const CompositeNumVar& n = gcomp_var[k];
    printf("%s\nCompVar %d:%s", kRule60, k, kRule60);
    // When the inertial bit set is absent, every variable is shown as dynamic.
    const bool inertial = gis_inertial != nullptr && test_bit(gis_inertial, (size_t)k);
    printf(inertial ? "\n******INERTIAL******" : "\n******DYNAMIC*******");
    // Operator codes outside the name table are printed as TIME.
    printf("\nOPERATOR     :%s", n.op >= 0 && n.op < NUM_OPERATOR_NAMES ? goperator_table[n.op] : "TIME");
    // A variable's first operand is the variable, not a node.
    const bool node_operands = n.op != VARIABLE_OP && n.op != FIX_NUMBER;
    printf("\nfirst_op     :%d\n", n.first_op);
    if (node_operands && n.first_op >= 0) print_cvar_tree(n.first_op, -1);
    printf("\nsecond_op    :%d\n", n.second_op);
    if (node_operands && n.second_op >= 0) print_cvar_tree(n.second_op, -1);
    printf("\nvalue        :%f\n", gcomp_var_value[k]);
    printf("\nAffects vars :");
    // The affected variables are comma separated, with no comma after the last.
    for (const IntList* l = n.affects; l != nullptr; l = l->next) printf("%d%s", l->item, l->next ? ", " : "");
  }
}

void print_fact_entries(const char* title, const int32_t* list, int n) {
  printf("%s", title);
  for (int i = 0; i < n; i++) {
    printf("\n Index %d ", list[i]);
    print_ft_name(list[i]);
  }
}

void print_connectivity_dump() {
  printf("\n\ncreated connectivity graph as follows:");
  printf("\n\n------------------OP ARRAY:-----------------------");
  for (int i = 0; i < gnum_op_conn; i++) {
    const OpConn& o = gop_conn[i];
    printf("\n\nOP: ");
    // An operator is named through its first effect, since print_op_name takes an effect index. An
    // operator without effects gets no name.
    if (o.num_E > 0) print_op_name(o.E[0]);
    printf("\n----------EFFS:");
    for (int k = 0; k < o.num_E; k++) printf("\neffect %d", o.E[k]);
    printf("\nSIZE = %ld", (long)o.num_E);
  }
  printf("\n\n-------------------EFFECT ARRAY:----------------------");
  for (int i = 0; i < gnum_ef_conn; i++) {
    const EfConn& e = gef_conn[i];
    printf("\n\neffect %d of op %d: ", i, e.op);
    print_op_name(i);
    printf("\ncost     :%f", e.cost);
    printf("\nduration :%f - ", e.duration);
    if (e.dur_var >= 0) print_cvar_tree(e.dur_var, -1);
    print_fact_entries("\n----------PCS START:", e.PC, e.num_PC);
    // Plain actions, whose sf is null, show only start conditions, end adds and end deletes.
    if (e.sf != nullptr) {
      print_fact_entries("\n----------PCS OVERALL:", e.sf->PC_overall, e.sf->num_PC_overall);
      print_fact_entries("\n----------PCS END:", e.sf->PC_end, e.sf->num_PC_end);
      print_fact_entries("\n----------ADDS START:", e.sf->A_start, e.sf->num_A_start);
    }
    print_fact_entries("\n----------ADDS END:", e.A, e.num_A);
    if (e.sf != nullptr) print_fact_entries("\n----------DELS START:", e.sf->D_start, e.sf->num_D_start);
    print_fact_entries("\n----------DELS END:", e.D, e.num_D);
    printf("\n----------IMPLIEDS:");
    for (int k = 0; k < e.num_I; k++) printf("\nimplied effect %d of op %d: ", e.I[k], gef_conn[e.I[k]].op);
  }
  printf("\n\n----------------------FT ARRAY:-----------------------------");
  for (int f = 0; f < gnum_ft_conn; f++) {
    const FtConn& c = gft_conn[f];
    printf("\n -------------------\n\n %d FT: ", f);
    print_ft_name(f);
    printf(" rand: %d", c.rand);
    printf("\n----------PRE COND OF:");
    for (int k = 0; k < c.num_PC; k++) printf("\neffect %d", c.PC[k]);
    printf("\n----------ADD BY:");
    for (int k = 0; k < c.num_A; k++) printf("\neffect %d", c.A[k]);
    printf("\n----------DEL BY:");
    for (int k = 0; k < c.num_D; k++) printf("\neffect %d", c.D[k]);
  }
  printf("\n\n----------------------NUM FT ARRAY:-----------------------------");
  char buf[NAME_BUF_SIZE];
  for (int k = 0; k < gnum_comp_var; k++) {
    const CompositeNumVar& n = gcomp_var[k];
    // The index is printed negated, the way a numeric entry appears in an action's lists.
    printf("\n Index %d - %s", -k, print_cvar_string(k, buf));
    printf("\n----------INCREASED BY:");
    for (const IntList* l = n.increased_by; l != nullptr; l = l->next) {
      printf(" - ");
      print_op_name(l->item);
    }
    printf("\n----------DECREASED BY:");
    for (const IntList* l = n.decreased_by; l != nullptr; l = l->next) {
      printf(" - ");
      print_op_name(l->item);
    }
    printf("\n----------AFFECTS VAR:");
    for (const IntList* l = n.affects; l != nullptr; l = l->next) printf(" - %s", print_cvar_string(l->item, buf));
  }
}

}  // namespace

void print_parser_info_for_debug() {
  // Any other info level prints nothing.
  if (gcmd_line.info_level == 141) print_numeric_model_dump();
  else if (gcmd_line.info_level == 142) print_connectivity_dump();
}
namespace {

void print_mutex_totals(int ft_ft, int ft_ef, int ef_ef, int ef_ft) {
  printf("\n\n Total mutex pairs between facts: %d", ft_ft);
  printf("\n Total mutex pairs between facts and actions: %d", ft_ef);
  printf("\n Total mutex pairs between actions: %d", ef_ef);
  printf("\n Total mutex pairs between actions and facts: %d", ef_ft);
  printf("\n Number of facts  : %d", gnum_ft_conn);
  printf("\n Number of actions: %d", gnum_ef_conn);
}

}  // namespace

// Each total counts pairs. The fact relation is kept in both directions
// (its total counts ordered pairs), a fact-action pair is one bit of its
// matrix, and the action matrix keeps each pair once (its diagonal marks no
// pair).
void print_mutex_result() {
  // Diagonal bits are taken off the action total, so an action marked mutex with itself adds no
  // pair.
  int ef_ef = total_ef_ef_mutex;
  if (EF_EF_mutex != nullptr)
    for (int a = 0; a < gnum_ef_conn; a++) ef_ef -= ef_ef_mutex_bit(a, a) ? 1 : 0;
  // The fact total halves the ordered count; e.g. 6 stored for three fact pairs prints 3.
  print_mutex_totals(total_ft_ft_mutex / 2, total_ft_ef_mutex, ef_ef, total_ef_ft_mutex);
}
namespace {

void print_matrix_heading(const char* title) {
  printf("\n-----------------------------------------------------------\n ");
  printf("%s", title);
  printf("\n-----------------------------------------------------------\n ");
}

}  // namespace

void print_matrs() {
  // Nothing is printed or recounted unless all three matrices exist.
  if (FT_EF_mutex == nullptr || EF_FT_mutex == nullptr || EF_EF_mutex == nullptr) return;
  int ft_ef = 0, ef_ef = 0, ef_ft = 0;
  print_matrix_heading("ARRAY FT_EF");
  for (int f = 0; f < gnum_ft_conn; f++) {
    printf("\n");
    print_ft_name(f);
    printf(" MUTEX:\n ");
    int n = 0;
    for (int a = 0; a < gnum_ef_conn; a++) {
      if (!test_bit(FT_EF_mutex[f], (size_t)a)) continue;
      print_op_name(a);
      printf(" - ");
      n++;
    }
    printf("\n total mutex of fact: %d\n", n);
    ft_ef += n;
  }
  print_matrix_heading("ARRAY EF_EF");
  for (int a = 0; a < gnum_ef_conn; a++) {
    printf("\n");
    print_op_name(a);
    printf(" MUTEX:\n ");
    int n = 0;
    for (int b = 0; b < gnum_ef_conn; b++) {
      // The diagonal is skipped, so each unordered pair is counted once from each of its two
      // actions.
      if (b == a || !ef_ef_mutex_bit(a, b)) continue;
      print_op_name(b);
      printf(" - ");
      n++;
    }
    printf("\n %d -- total mutex of action: %d\n", a, n);
    ef_ef += n;
  }
  print_matrix_heading("ARRAY EF_FT");
  for (int a = 0; a < gnum_ef_conn; a++) {
    printf("\n");
    print_op_name(a);
    printf(" MUTEX:\n ");
    int n = 0;
    for (int f = 0; f < gnum_ft_conn; f++) {
      if (!test_bit(EF_FT_mutex[a], (size_t)f)) continue;
      print_ft_name(f);
      printf(" - ");
      n++;
    }
    printf("\n total mutex of action: %d\n", n);
    ef_ft += n;
  }
  // The totals as counted here; each action pair was seen from both sides.
  total_ft_ef_mutex = ft_ef;
  total_ef_ef_mutex = ef_ef;
  total_ef_ft_mutex = ef_ft;
  // FT_EF and EF_FT are counted separately. A difference between their totals is only reported.
  if (ft_ef != ef_ft) printf("\n\nWARNING num_ft_ef!=num_ef_ft\n\n");
  // Each action pair was listed from both of its sides.
  print_mutex_totals(total_ft_ft_mutex / 2, ft_ef, ef_ef / 2, ef_ft);
}

namespace {

// One entry of an action's list: a fact by name; a negative entry -k is a
// numeric comparison (conditions) or numeric effect k (adds).
void print_entry(int f, bool effect) {
  printf("\n");
  // A negative condition entry goes to print_ft_name unchanged, with its sign. Only effect entries
  // are named as numeric facts.
  if (f >= 0) print_ft_name(f);
  else if (effect) print_numeric_ft(-f);
  else print_ft_name(f);
}

void print_section(const char* title, const int32_t* list, int n, bool effect) {
  printf("%s", title);
  for (int i = 0; i < n; i++) print_entry(list[i], effect);
}

void print_modifiers(bool conditional) {
  for (int k = 0; k < gnum_comp_var; k++) {
    // The flag chooses between the cond_ lists and the plain lists. A variable with neither list
    // set is left out.
    const IntList* inc = conditional ? gcomp_var[k].cond_increased_by : gcomp_var[k].increased_by;
    const IntList* dec = conditional ? gcomp_var[k].cond_decreased_by : gcomp_var[k].decreased_by;
    if (inc == nullptr && dec == nullptr) continue;
    char buf[NAME_BUF_SIZE];
    printf("\nNumeric fact: %s", print_cvar_string(k, buf));
    printf("\nIncreased by\n");
    for (const IntList* l = inc; l != nullptr; l = l->next) {
      print_op_name(l->item);
      printf("\n");
    }
    printf("\nDecreased by\n");
    for (const IntList* l = dec; l != nullptr; l = l->next) {
      print_op_name(l->item);
      printf("\n");
    }
  }
}

}  // namespace

void print_efconn() {
  printf("\n\n-----------------------EFFECT ARRAY:------------------------");
  for (int i = 0; i < gnum_ef_conn; i++) {
    const EfConn& e = gef_conn[i];
    printf("\n\nAction: ");
    print_op_name(i);
    // Delete lists are printed like conditions, so a negative delete entry is named the way a
    // negative condition is.
    print_section("\n----------PCS START:", e.PC, e.num_PC, false);
    if (e.sf != nullptr) {
      print_section("\n----------PCS OVERALL:", e.sf->PC_overall, e.sf->num_PC_overall, false);
      print_section("\n----------PCS END:", e.sf->PC_end, e.sf->num_PC_end, false);
      print_section("\n----------ADDS START:", e.sf->A_start, e.sf->num_A_start, true);
    }
    print_section("\n----------ADDS END:", e.A, e.num_A, true);
    if (e.sf != nullptr) print_section("\n----------DELS START:", e.sf->D_start, e.sf->num_D_start, false);
    print_section("\n----------DELS END:", e.D, e.num_D, false);
    printf("\n");
  }
}

// Conditional effects do not exist in this system: the dumps show their
// headings only.
void print_cond_efconn() { printf("\n\n----------------CONDITIONAL EFFECT ARRAY:-------------------"); }

void print_numeric_effect() {
  printf("\n\n----------------------EFFECT COSTS:-------------------------\n");
  printf("\n\nConditional action costs:\n");
  for (int i = 0; i < gnum_ef_conn; i++) {
    printf("Action %d :", i);
    print_op_name(i);
    // Each cost comes from the same call for every action: level -1 and no third argument.
    printf(":     %.2f\n", get_action_cost(i, -1, nullptr));
  }
  printf("\n\n------------------NUMERIC FCT MODIFIER:---------------------");
  print_modifiers(false);
}

// The cost headings stand empty. Only the conditional numeric modifiers are listed after them.
void print_numeric_cond_effect() {
  printf("\n\n----------------CONDITIONAL EFFECT COSTS:-------------------");
  printf("\n\nConditional action costs:");
  printf("\n\n------------CONDITIONAL NUMERIC FCT MODIFIER:---------------");
  print_modifiers(true);
}
