// Globals of the PDDL readers and the double read of the domain file.
#include "pddl/pddl.h"

#include <cstdio>

char* gdomain_name = nullptr;
TypedList* gparse_types = nullptr;
TypedList* gparse_constants = nullptr;
TypedListList* gparse_predicates = nullptr;
TypedListList* gparse_functions = nullptr;
PlOperator* gloaded_ops = nullptr;
PlOperator* gderived_predicates = nullptr;
int gnum_derived_predicates = 0;
PlOperator* gloaded_axioms = nullptr;

PlOperator* gloaded_pl2ops = nullptr;
PlOperator* gderived_pl2predicates = nullptr;

char* gproblem_name = nullptr;
TypedList* gparse_objects = nullptr;
PlNode* gorig_initial_facts = nullptr;
PlNode* gorig_goal_facts = nullptr;
PlNode* gmetric_exp = nullptr;
int gnum_tmd_init_fcts = 0;

FactList* gorig_constant_list = nullptr;
FactList* gpredicates_and_types = nullptr;
FactList* gfunctions_and_types = nullptr;

int lineno = 1;
int gbracket_count = 0;
const char* gact_filename = nullptr;

void clear_parser_globals() {
  gloaded_ops = nullptr;
  gdomain_name = nullptr;
  gorig_initial_facts = nullptr;
  gorig_goal_facts = nullptr;
  gmetric_exp = nullptr;
  gloaded_axioms = nullptr;
  gparse_types = nullptr;
  gparse_constants = nullptr;
  gparse_predicates = nullptr;
  gparse_functions = nullptr;
  gparse_objects = nullptr;
  gorig_constant_list = nullptr;
  gpredicates_and_types = nullptr;
  gfunctions_and_types = nullptr;
  gderived_predicates = nullptr;
  gnum_derived_predicates = 0;
}

void load_domain_twice(const char* filename) {
  printf("\nParsing domain file: ");
  load_ops_file(filename);
  // The first read is kept whole for the numeric and temporal analysis.
  gloaded_pl2ops = gloaded_ops;
  gderived_pl2predicates = gderived_predicates;
  clear_parser_globals();
  // The second read is the one reduced to its propositional form.
  load_ops_file(filename);
}
