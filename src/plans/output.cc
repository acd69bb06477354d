#include "grounding/records.h"
#include "plans/output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "graph/action_cost.h"
#include "grounding/ground_output.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/mutex.h"

char gpath_sol_file_name[256];

// Dumps of records that this build does not produce print nothing.
void print_parser_info_for_debug() {}
void print_mutex_result() {
  printf("\n\n Total mutex pairs between facts: %d", total_ft_ft_mutex);
  printf("\n Total mutex pairs between facts and actions: %d", total_ft_ef_mutex);
  printf("\n Total mutex pairs between actions: %d", total_ef_ef_mutex);
  printf("\n Total mutex pairs between actions and facts: %d", total_ef_ft_mutex);
  printf("\n Number of facts  : %d", gnum_ft_conn);
  printf("\n Number of actions: %d", gnum_ef_conn);
}
void print_matrs() {}

namespace {

// One entry of an action's list: a fact by name; a negative entry -k is a
// numeric comparison (conditions) or numeric effect k (adds).
void print_entry(int f, bool effect) {
  printf("\n");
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
    printf(":     %.2f\n", get_action_cost(i, -1, nullptr));
  }
  printf("\n\n------------------NUMERIC FCT MODIFIER:---------------------");
  print_modifiers(false);
}

void print_numeric_cond_effect() {
  printf("\n\n----------------CONDITIONAL EFFECT COSTS:-------------------");
  printf("\n\nConditional action costs:");
  printf("\n\n------------CONDITIONAL NUMERIC FCT MODIFIER:---------------");
  print_modifiers(true);
}
