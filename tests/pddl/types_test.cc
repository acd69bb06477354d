// Type and constant tables: type names, either-types, the subtype closure,
// the constant list, the word lists of declarations and parameters, and the
// single-variable quantifiers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pddl/front_end_support.h"
#include "pddl/parse.h"
#include "pddl/reader_support.h"

namespace {

class TypeTables : public ::testing::Test {
 protected:
  void TearDown() override { reset_reader_globals(); }

  // Builds the tables for a domain.
  static void build(const std::string& sections, const std::string& goal = "") {
    load_front_end(sections, goal);
    run_front_end(14);
  }

  static std::string type_table() {
    std::string s;
    for (int i = 0; i < lnum_types; i++) s += std::string(i > 0 ? " " : "") + ltype_names[i];
    return s;
  }
};

TEST_F(TypeTables, ConstantLists) {
  const struct {
    const char* sections;
    const char* constants;  // gorig_constant_list, reverse order of creation
  } cases[] = {
      // Untyped: each constant once, as OBJECT.
      {"(:constants a b)", "B OBJECT ; A OBJECT"},
      // Subtypes: the declared type and every supertype.
      {"(:types truck plane - vehicle vehicle) (:constants t1 - truck p1 - plane)",
       "P1 OBJECT ; P1 VEHICLE ; P1 PLANE ; T1 OBJECT ; T1 VEHICLE ; T1 TRUCK"},
      // A chain of three levels is closed transitively.
      {"(:types a - b b - c c) (:constants x - a)", "X OBJECT ; X C ; X B ; X A"},
      // Constants of member types are listed under the either-type too.
      {"(:types truck plane - vehicle vehicle) (:constants t1 - truck)"
       "(:predicates (at ?v - (either truck plane)))",
       "T1 EITHER~TRUCK~PLANE ; T1 OBJECT ; T1 VEHICLE ; T1 TRUCK"},
      // A constant of an either-type: the either-type, OBJECT and every
      // common supertype of its members, not the members themselves.
      {"(:types truck plane - vehicle vehicle) (:constants x - (either truck plane))",
       "X OBJECT ; X VEHICLE ; X EITHER~TRUCK~PLANE"},
      // A member that names no type: left out, no constant belongs to it.
      {"(:types truck) (:constants t1 - truck)"
       "(:predicates (at ?v - (either truck ghost)))",
       "T1 EITHER~TRUCK~GHOST ; T1 OBJECT ; T1 TRUCK"},
      // Either-types used only by derived rules get their members too.
      {"(:types truck plane) (:constants t1 - truck)"
       "(:predicates (p ?x)) (:derived (p ?v - (either truck plane)) (p ?v))",
       "T1 EITHER~TRUCK~PLANE ; T1 OBJECT ; T1 TRUCK"},
  };
  for (const auto& c : cases) {
    build(c.sections);
    EXPECT_EQ(fact_list_text(gorig_constant_list), c.constants) << c.sections;
    EXPECT_EQ(gparse_types, nullptr);
    EXPECT_EQ(gparse_constants, nullptr);
    EXPECT_EQ(gparse_predicates, nullptr);
  }
}

TEST_F(TypeTables, TypeNamesAndMembers) {
  build("(:types truck plane - vehicle vehicle) (:constants c)"
        "(:predicates (at ?v - (either truck plane)) (in ?x - (either truck ghost)))");
  EXPECT_EQ(type_table(), "TRUCK VEHICLE PLANE OBJECT EITHER~TRUCK~PLANE EITHER~TRUCK~GHOST");
  ASSERT_EQ(lnum_either_ty[4], 2);
  EXPECT_EQ(leither_ty[4][0], 0);
  EXPECT_EQ(leither_ty[4][1], 2);
  ASSERT_EQ(lnum_either_ty[5], 1);
  EXPECT_EQ(leither_ty[5][0], 0);
  EXPECT_EQ(lnum_either_ty[3], 1);  // a plain type is its own member
  EXPECT_EQ(leither_ty[3][0], 3);
}

TEST_F(TypeTables, DeclarationsAndParameters) {
  build("(:types truck plane - vehicle vehicle)"
        "(:predicates (at ?v - truck ?p) (in ?x - (either truck plane))) (:functions (fuel ?v - vehicle))"
        "(:action a :parameters (?v - (either truck plane) ?w) :effect (in ?v))");
  // Declarations are put in front: the reverse of the file.
  EXPECT_EQ(fact_list_text(gpredicates_and_types), "IN EITHER~TRUCK~PLANE ; AT TRUCK OBJECT");
  EXPECT_EQ(fact_list_text(gfunctions_and_types), "FUEL VEHICLE");
  EXPECT_EQ(fact_list_text(gloaded_ops->params), "?V EITHER~TRUCK~PLANE ; ?W OBJECT");
  EXPECT_EQ(gloaded_ops->typed_params, nullptr);
}

TEST_F(TypeTables, QuantifiersGetOneVariableEach) {
  build("(:types t) (:predicates (p ?x ?y))"
        "(:action a :precondition (forall (?x - t ?y) (exists (?z) (p ?x ?z)))"
        " :effect (forall (?x ?y - t) (p ?x ?y)))",
        "(not (exists (?a ?b - t) (p ?a ?b)))");
  EXPECT_EQ(shape(gloaded_ops->preconds),
            "ALL[?X T](ALL[?Y OBJECT](EX[?Z OBJECT](ATOM[P ?X ?Z])))");
  EXPECT_EQ(shape(gorig_goal_facts), "NOT(EX[?A T](EX[?B T](ATOM[P ?A ?B])))");
  EXPECT_EQ(shape(gloaded_ops->effects),
            "AND(ALL[?X T](ALL[?Y T](ATOM[P ?X ?Y])),ATOM[DUMMYPRED])");
}

TEST_F(TypeTables, Limits) {
  // 50 type names fit, the 51st does not.
  std::string fifty = "(:types";
  for (int i = 0; i < 49; i++) fifty += " t" + std::to_string(i);
  fifty += ")";
  build(fifty);
  EXPECT_EQ(lnum_types, 50);  // 49 declared and OBJECT

  const std::string capacity_types =
      "\n\nWarning:  Problem size too large. \n   Size of the array for the types exceeded.\n"
      "   TAV should be recompiled with a higher value for the parameter MAX_TYPES.\n"
      "   If the source code is not available, please contact the authors of TAV.\n";
  std::string fifty_one = "(:types";
  for (int i = 0; i < 50; i++) fifty_one += " t" + std::to_string(i);
  fifty_one += ")";
  ChildRun r = run_in_child([&] { build(fifty_one); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, capacity_types);

  // An either-type name of 255 characters fits, one more does not.
  auto either_of = [](int total) {
    // "EITHER" + "~A...", one member of total - 7 letters.
    return "(:predicates (p ?x - (either " + std::string(total - 7, 'a') + " b)))";
  };
  build(either_of(253));  // EITHER~<246 a>~B = 6 + 1 + 246 + 2 = 255
  EXPECT_EQ(strlen(ltype_names[0]), 255u);
  r = run_in_child([&] { build(either_of(254)); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "\n\nWarning:  Problem size too large. \n   Size of the array for the either-type names "
            "exceeded.\n   TAV should be recompiled with a higher value for the parameter "
            "MAX_TYPE_NAME_LENGTH.\n   If the source code is not available, please contact the "
            "authors of TAV.\n");

  // More than 50 members in one either-type.
  std::string members = "(:types";
  for (int i = 0; i < 25; i++) members += " t" + std::to_string(i);
  members += ") (:predicates (p ?x - (either";
  for (int i = 0; i < 51; i++) members += " t" + std::to_string(i % 25);
  members += ")))";
  r = run_in_child([&] { build(members); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Size of the array for the either-type members exceeded."), std::string::npos)
      << r.out;
}

TEST_F(TypeTables, QuantifierWithoutVariables) {
  ChildRun r = run_in_child([] { build("(:predicates (p)) (:action a :precondition (forall () (p)) :effect (p))"); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\nquantifier without argument !! check input files.\n\n");
}

}  // namespace
