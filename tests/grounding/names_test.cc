#include "grounding/names.h"

#include <gtest/gtest.h>

#include <string>

#include "grounding/dumps.h"
#include "grounding/ground_world.h"
#include "grounding/ground_output.h"
#include "support/expect_fatal.h"

namespace {

using ground_world::World;

// Facts (AT A B), (HANDEMPTY) and the pseudo goal fact; actions MOVE A B C
// (the printed constants include a parameter the clean-up removed, the
// binding holds only two), STOP without parameters and one REACH-GOAL.
class Names : public World {
 protected:
  int at, handempty, pseudo;

  void SetUp() override {
    World::SetUp();
    symbols({"A", "B", "C"}, {{"AT", 2}, {"HANDEMPTY", 0}});
    at = relevant({"AT", {"A", "B"}});
    handempty = relevant({"HANDEMPTY", {}});
    initial({"AT", {"A", "B"}});
    easy_action("MOVE", {"A", "B"}, {"A", "B", "C"}, {{"AT", {"?0", "?1"}}}, {{{}, {{"HANDEMPTY", {}}}, {}}});
    hard_action(&gactions, "STOP", {}, {{"HANDEMPTY", {}}}, {{{}, {{"AT", {"A", "B"}}}, {}}});
    ggoal = junction(OR, {atom_node({"HANDEMPTY", {}}), atom_node({"AT", {"A", "B"}})});
    RvR.verbose = 0;
    collect_relevant_facts();
    build_connectivity_graph();
    pseudo = gnum_ft_conn - 1;
    // Actions: REACH-GOAL, REACH-GOAL, STOP, MOVE.
  }

  static std::string out(void (*print)(int), int i) {
    testing::internal::CaptureStdout();
    print(i);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Names, StandardOutputNames) {
  EXPECT_EQ(out(print_ft_name, at), "AT(A B)");
  EXPECT_EQ(out(print_ft_name, handempty), "HANDEMPTY()");
  EXPECT_EQ(out(print_ft_name, pseudo), "GOAL-REACHED");
  EXPECT_EQ(out(print_op_name, 3), "MOVE A B C");
  EXPECT_EQ(out(print_op_name, 2), "STOP");
  EXPECT_EQ(out(print_op_name, 0), "REACH-GOAL");
  EXPECT_EQ(out(print_op_name, -1), "UNREACHEABLE\n");
  EXPECT_EQ(out(print_op_name, -2), "INITIAL_ACTION\n");
}

TEST_F(Names, StringNames) {
  char buf[NAME_BUF_SIZE];
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {print_op_name_string(3, buf), "(MOVE A B C)"},
      {print_op_name_string(2, buf), "(STOP)"},
      {print_op_name_string(1, buf), "REACH-GOAL"},
      {print_op_name_string(-2, buf), "INITIAL_ACTION"},
      {print_op_name_string(-1, buf), "(UNREACHABLE)"},
      {print_ft_name_string(at, temp_name), "(at a b)"},
      {print_ft_name_string(handempty, temp_name), "(handempty )"},
      {print_noop_name_string(at, temp_name), "NOOP_AT(A B)"},
      {print_noop_name_string(handempty, temp_name), "NOOP_HANDEMPTY()"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  RvR.info_search = 2;
  RvR.verbose = 1;
  EXPECT_STREQ(print_op_name_string(3, buf), "(MOVE A B C)[#3]");
  EXPECT_STREQ(print_op_name_string(-2, buf), "INITIAL_ACTION");
}

// A split part is named by the action of the group it was split from, also
// when group and action indices differ (an action without effects has no
// group) and with the index shown at the higher display level.
TEST_F(Names, SplitPartsNameTheirOriginalAction) {
  hard_action(&gactions, "NOTHING", {}, {}, {});
  collect_relevant_facts();
  build_connectivity_graph();
  // NOTHING has no group, so MOVE's group (the last one) has a lower index
  // than its action. Its parts follow as the next two groups.
  const int move = gnum_ef_conn - 1;
  const int action = gef_conn[move].op;
  ASSERT_LT(move, action);
  const int n = gnum_ef_conn + 2;
  gef_conn = static_cast<EfConn*>(realloc(gef_conn, (size_t)n * sizeof(EfConn)));
  for (int part : {n - 2, n - 1}) {
    gef_conn[part] = EfConn{};
    gef_conn[part].op = move;
    gef_conn[part].split_mark = part == n - 2 ? SPLIT_MARK_START : SPLIT_MARK_END;
  }
  gef_conn[move].split_mark = SPLIT_MARK_ORIGINAL;
  gextended_ef_conn = max_num_efconn = n;
  set_num_ef_conn(n);
  RvR.actions_split = 1;
  char buf[NAME_BUF_SIZE];
  for (int ef : {move, n - 2, n - 1}) EXPECT_STREQ(print_op_name_string(ef, buf), "(MOVE A B C)") << ef;
  RvR.info_search = 2;
  RvR.verbose = 1;
  EXPECT_EQ(std::string(print_op_name_string(n - 1, buf)), "(MOVE A B C)[#" + std::to_string(action) + "]");
}

// Names longer than the buffer are cut at its end, never written past it.
TEST_F(Names, LongNamesAreCutAtTheBuffer) {
  free(gconstants[0]);
  gconstants[0] = strdup(std::string(300, 'Q').c_str());
  char buf[NAME_BUF_SIZE + 8];
  memset(buf, '#', sizeof buf);
  print_op_name_string(3, buf);
  EXPECT_EQ(strlen(buf), NAME_BUF_SIZE - 1);
  EXPECT_EQ(buf[NAME_BUF_SIZE], '#');
  EXPECT_EQ(std::string(print_ft_name_string(at, temp_name)).substr(0, 5), "(at q");
  EXPECT_EQ(strlen(temp_name), NAME_BUF_SIZE - 1);
  char small[8];
  EXPECT_STREQ(print_noop_name_string(at, small, sizeof small), "NOOP_AT");
}

// Numeric expressions: (FUEL TRUCK) < 5 and an increase of the fuel by 5.
class NumericNames : public Names {
 protected:
  int var, five, less, folded, maximize, increase;

  void SetUp() override {
    Names::SetUp();
    add_internal_functions();
    int fuel = add_function("FUEL");
    add_function_arg_type(fuel, "OBJ");
    allocate_after_parser();
    reset_numvar_hash_table();
    reset_cvar_hash_table();
    gnum_fullnum_initial = 0;
    node(FIX_NUMBER, -1, -1, 0);  // the variable is not node 0
    NumVar* nv = new_NumVar();
    nv->function = fuel;
    nv->args[0] = 2;  // C
    nv->value = 3;
    add_numvar_with_node(nv);
    var = gnum_comp_var - 1;
    gcomp_var_value[var] = 3;
    five = node(FIX_NUMBER, -1, -1, 5);
    less = node(LESS_THAN_OP, var, five, 1);
    folded = node(FIX_NUMBER, var, five, 1);
    gcomp_var[folded].orig_op = LESS_THAN_OP;
    maximize = node(MAXIMIZE_OP, var, -1, 0);
    increase = ++gnum_comp_var_effects;
    gcomp_var_effects[increase].op = INCREASE_OP;
    gcomp_var_effects[increase].first_op = var;
    gcomp_var_effects[increase].second_op = five;
  }

  static int node(int op, int first, int second, float value) {
    const int k = gnum_comp_var++;
    gcomp_var[k].op = op;
    gcomp_var[k].first_op = first;
    gcomp_var[k].second_op = second;
    gcomp_var_value[k] = value;
    return k;
  }
};

TEST_F(NumericNames, ExpressionsInStrings) {
  EXPECT_STREQ(print_cvar_string(less, temp_name), " (< (FUEL_C) 5.000000)");
  EXPECT_STREQ(print_ft_name_string(-less, temp_name), " (< (FUEL_C) 5.000000)");
  // A comparison folded by inertia prints as its value, or as written when
  // named as a condition.
  EXPECT_STREQ(print_cvar_string(folded, temp_name), "1.000000");
  EXPECT_STREQ(print_ft_name_string(-folded, temp_name), " (< (FUEL_C) 5.000000)");
  EXPECT_EQ(RvR.print_numeric_values, 0);
  EXPECT_STREQ(print_cvar_string(maximize, temp_name), " MAXIMIZE (FUEL_C)");
  EXPECT_STREQ(print_cvar_string(-1, temp_name), "");
  EXPECT_STREQ(print_numeric_ft_string(increase, temp_name, gcomp_var_effects), "(INCREASE (FUEL_C) 5.000000)");
  EXPECT_STREQ(print_numeric_ft_string(less, temp_name, gcomp_var), "(< (FUEL_C) 5.000000)");
}

// (< (FUEL_B) 5) with both the comparison and its variable folded by
// inertia: named as a condition, the variable keeps its name.
TEST_F(NumericNames, FoldedVariableOperandByName) {
  NumVar* nv = new_NumVar();
  nv->function = gfullnum_initial[0]->function;
  nv->args[0] = 1;  // B
  nv->value = 3;
  add_numvar_with_node(nv);
  const int fuel_b = gnum_comp_var - 1;
  ASSERT_GE(gcomp_var[fuel_b].first_op, 1);
  gcomp_var_value[fuel_b] = 3;
  gcomp_var[fuel_b].orig_op = VARIABLE_OP;
  gcomp_var[fuel_b].op = FIX_NUMBER;
  const int cmp = node(FIX_NUMBER, fuel_b, five, 1);
  gcomp_var[cmp].orig_op = LESS_THAN_OP;
  EXPECT_STREQ(print_ft_name_string(-cmp, temp_name), " (< (FUEL_B) 5.000000)");
  EXPECT_STREQ(print_ft_name_string(-fuel_b, temp_name), "(FUEL_B)");
  // Without the numeric values both print as their values.
  EXPECT_STREQ(print_cvar_string(cmp, temp_name), "1.000000");
  EXPECT_STREQ(print_cvar_string(fuel_b, temp_name), "3.000000");
}

TEST_F(NumericNames, ExpressionTrees) {
  testing::internal::CaptureStdout();
  print_ft_name(-less);
  printf("|");
  print_numeric_ft(increase);
  printf("|");
  print_cvar_tree(maximize, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "( LESS_THAN_OP ( FUEL(C) = 3.000000 )  5.000000  )   --> TRUE|"
            "( INCREASE_OP ( FUEL(C) = 3.000000 )  5.000000  )|"
            "( MAXIMIZE_OP ( FUEL(C) = 3.000000 ) )");
}

using NumericNamesDeathTest = NumericNames;

TEST_F(NumericNamesDeathTest, EffectInsideAnExpression) {
  gcomp_var[maximize].first_op = node(INCREASE_OP, var, five, 0);
  EXPECT_FATAL(print_cvar_string(maximize, temp_name), 1,
               "\n\aERROR in file TavOutput:4294 ; \n\nERROR NUMERIC PART\n\n \n\n");
  EXPECT_FATAL(print_cvar_tree(maximize, -1), 1, "TavOutput:684");
}

// Record dumps of the grounding stages.
TEST_F(Names, RecordDumps) {
  testing::internal::CaptureStdout();
  Fact eq{};
  eq.predicate = FACT_EQ;
  eq.args[0] = ~0;
  eq.args[1] = 1;
  print_Fact(&eq);
  eq.predicate = FACT_NEQ;
  print_Fact(&eq);
  WffNode* w = junction(AND, {atom_node({"HANDEMPTY", {}}), new_WffNode(NOT)});
  w->children->next->son = atom_node({"AT", {"A", "?1"}});
  print_Wff(w, 0);
  print_Action(gactions);
  print_Action(gactions->next->next->next);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "=(x0 B)!=(x0 B)"
            "A(  HANDEMPTY()\nAND NOT AT(A x1)\n)\n"
            "\n\nAction REACH-GOAL\n\nPreconds:\nAT(A B)\n\n\nEffects:\n\neffect 0\n\nConditions\n\nAdds\n"
            "GOAL-REACHED\n\nDels\n"
            "\n\nAction MOVE A B C\n\nPreconds:\nAT(A B)\n\n\nEffects:\n\neffect 0\n\nConditions\n\nAdds\n"
            "HANDEMPTY()\n\nDels\n");
}

TEST_F(Names, BrokenSiblingLinkInADump) {
  WffNode* w = junction(OR, {atom_node({"HANDEMPTY", {}}), atom_node({"HANDEMPTY", {}})});
  w->children->next->prev = nullptr;
  EXPECT_FATAL(print_Wff(w, 0), 1, "\nprev in AND not correctly set!\n\n");
}

}  // namespace
