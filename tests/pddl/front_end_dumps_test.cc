// The front-end dumps at -info 100, 101 and 102 on a small typed, numeric
// fixture: the parse before the reduction, before the ADL check (type
// tables built, quantifiers split) and after it (effect normal form).
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// Exercises each reduction the dumps show: an either-typed parameter, a forall over two variables,
// a numeric precondition and decrease effect, and a quantified negative effect.
const char* const kDomain =
    "(define (domain d)\n"
    " (:types truck plane - vehicle place)\n"
    " (:constants base - place)\n"
    " (:predicates (at ?v - vehicle ?p - place) (ready) (linked ?a ?b - place))\n"
    " (:functions (fuel ?v - vehicle) (cost))\n"
    " (:action go\n"
    "  :parameters (?v - (either truck plane) ?from ?to - place)\n"
    "  :precondition (and (at ?v ?from) (forall (?a ?b - place) (linked ?a ?b)) (> (fuel ?v) 1))\n"
    "  :effect (and (not (at ?v ?from)) (at ?v ?to) (decrease (fuel ?v) 1)\n"
    "               (forall (?w - truck) (not (ready))))))\n";

// The init's (not (ready)) and the goal's negated numeric comparison appear at -info 100 and are
// gone from the later dumps, as is the decrease effect. The metric falls inside the cut dump at
// 100 and 101 but not at 102.
const char* const kProblem =
    "(define (problem p) (:domain d)\n"
    " (:objects t1 - truck home - place)\n"
    " (:init (at t1 home) (not (ready)) (= (fuel t1) 5) (= (cost) 0))\n"
    " (:goal (and (at t1 base) (not (> (fuel t1) 3))))\n"
    " (:metric minimize (cost)))\n";

// The dump of one display level: from its heading to the mode line.
std::string dump_at(const char* level, const char* heading) {
  TempDir dir;
  dir.write("domain.pddl", kDomain);
  dir.write("problem.pddl", kProblem);
  // The -info level, 100, 101 or 102, selects which dump the run prints.
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info", level}, dir.path);
  // An empty result means this build never parsed the problem file, which callers turn into a
  // skip.
  if (r.out.find("Parsing problem file:") == std::string::npos) return "";
  size_t from = r.out.find(heading);
  // The dump ends at the first blank line followed by Modality after the heading, and the span
  // excludes that line.
  size_t to = r.out.find("\n\nModality", from == std::string::npos ? 0 : from);
  // Any other miss returns the whole output with a prefix, so the caller's EXPECT_EQ fails and
  // shows it.
  if (from == std::string::npos || to == std::string::npos) return "no dump in:\n" + r.out;
  return r.out.substr(from, to - from);
}

TEST(FrontEndDumps, BeforeTheReduction) {
  // The heading is searched with its leading newline and the BEFORE word, since level 101's
  // heading shares the opening words.
  std::string dump = dump_at("100", "\noriginal problem parsing BEFORE");
  if (dump.empty()) GTEST_SKIP() << "this build does not read problem files";
  // At level 100 the objects list is empty and parameters carry no types, and the two-variable
  // forall is still one ALL ?A : PLACE whose ?B appears only in the body.
  EXPECT_EQ(dump,
      "\n"
      "original problem parsing BEFORE REDUCTION TO PDDL1 is:\n"
      "\n"
      "objects:\n"
      "\n"
      "initial state:\n"
      "A(  (AT T1 HOME)\n"
      "AND NOT (READY)\n"
      "AND = (FN_HEAD ( FUEL T1)\n"
      "       (5)\n"
      "       )\n"
      "AND = (FN_HEAD ( COST)\n"
      "       (0)\n"
      "       )\n"
      ")\n"
      "\n"
      "\n"
      "goal state:\n"
      "A(  (AT T1 BASE)\n"
      "AND NOT(BIN_COMP(> (FN_HEAD ( FUEL T1)\n"
      "               NUM_EXP((3)\n"
      "                   )\n"
      "               )\n"
      "           )\n"
      "       )\n"
      ")\n"
      "\n"
      "\n"
      "ops:\n"
      "OPERATOR GO\n"
      "parameters: (3 real)\n"
      "\n"
      "\n"
      "preconditions:\n"
      "A(  (AT ?V ?FROM)\n"
      "AND ALL ?A : PLACE\n"
      "    (   (LINKED ?A ?B)\n"
      "    )\n"
      "AND BIN_COMP(> (FN_HEAD ( FUEL ?V)\n"
      "           (1)\n"
      "           )\n"
      "       )\n"
      ")\n"
      "effects:\n"
      "A(  NOT (AT ?V ?FROM)\n"
      "AND (AT ?V ?TO)\n"
      "AND DECREASE ( FN_HEAD ( FUEL ?V)\n"
      "       (1)\n"
      "       )\n"
      "AND ALL ?W : TRUCK\n"
      "    (   NOT (READY)\n"
      "    )\n"
      ")\n"
      "\n"
      "-----\n"
      "\n"
      "Anzahl der Operatoren: 1\n"
      "\n"
      "\n"
      "metric:METRIC ( MINIMIZE ( FN_HEAD ( COST)\n"
      "       )\n"
      "   )\n");
}

TEST(FrontEndDumps, BeforeTheAdlCheck) {
  std::string dump = dump_at("101", "\noriginal problem parsing is:");
  if (dump.empty()) GTEST_SKIP() << "this build does not read problem files";
  // Each object is listed once per type it belongs to, T1 also under EITHER~TRUCK~PLANE from the
  // parameter's either type, and the constant BASE appears among the objects; parameters now show
  // their types.
  EXPECT_EQ(dump,
      "\n"
      "original problem parsing is:\n"
      "\n"
      "objects:\n"
      "HOME : OBJECT\n"
      "HOME : PLACE\n"
      "T1 : EITHER~TRUCK~PLANE\n"
      "T1 : OBJECT\n"
      "T1 : VEHICLE\n"
      "T1 : TRUCK\n"
      "BASE : OBJECT\n"
      "BASE : PLACE\n"
      "\n"
      "initial state:\n"
      "A(  (AT T1 HOME)\n"
      "AND = (FN_HEAD ( FUEL T1)\n"
      "       (5)\n"
      "       )\n"
      "AND = (FN_HEAD ( COST)\n"
      "       (0)\n"
      "       )\n"
      ")\n"
      "\n"
      "\n"
      "goal state:\n"
      "A(  (AT T1 BASE)\n"
      ")\n"
      "\n"
      "\n"
      "ops:\n"
      "OPERATOR GO\n"
      "parameters: (3 real)\n"
      "?V : EITHER~TRUCK~PLANE\n"
      "?FROM : PLACE\n"
      "?TO : PLACE\n"
      "\n"
      "preconditions:\n"
      "A(  (AT ?V ?FROM)\n"
      "AND ALL ?A : PLACE\n"
      "    (   ALL ?B : PLACE\n"
      "        (   (LINKED ?A ?B)\n"
      "        )\n"
      "    )\n"
      "AND BIN_COMP(> (FN_HEAD ( FUEL ?V)\n"
      "           (1)\n"
      "           )\n"
      "       )\n"
      ")\n"
      "effects:\n"
      "A(  NOT (AT ?V ?FROM)\n"
      "AND (AT ?V ?TO)\n"
      "AND ALL ?W : TRUCK\n"
      "    (   NOT (READY)\n"
      "    )\n"
      ")\n"
      "\n"
      "-----\n"
      "\n"
      "Anzahl der Operatoren: 1\n"
      "\n"
      "\n"
      "metric:METRIC ( MINIMIZE ( FN_HEAD ( COST)\n"
      "       )\n"
      "   )\n");
}

TEST(FrontEndDumps, AfterTheAdlCheck) {
  std::string dump = dump_at("102", "\nfinal ADL representation");
  if (dump.empty()) GTEST_SKIP() << "this build does not read problem files";
  // The goal heading becomes goal formula. The plain literals gather in one IF (TRUE) THEN block
  // in reverse order, so (AT ?V ?TO) comes before NOT (AT ?V ?FROM), and the forall's body gets
  // its own IF.
  EXPECT_EQ(dump,
      "\n"
      "final ADL representation is:\n"
      "\n"
      "objects:\n"
      "HOME : OBJECT\n"
      "HOME : PLACE\n"
      "T1 : EITHER~TRUCK~PLANE\n"
      "T1 : OBJECT\n"
      "T1 : VEHICLE\n"
      "T1 : TRUCK\n"
      "BASE : OBJECT\n"
      "BASE : PLACE\n"
      "\n"
      "initial state:\n"
      "A(  (AT T1 HOME)\n"
      "AND = (FN_HEAD ( FUEL T1)\n"
      "       (5)\n"
      "       )\n"
      "AND = (FN_HEAD ( COST)\n"
      "       (0)\n"
      "       )\n"
      ")\n"
      "\n"
      "\n"
      "goal formula:\n"
      "A(  (AT T1 BASE)\n"
      ")\n"
      "\n"
      "\n"
      "ops:\n"
      "OPERATOR GO\n"
      "parameters: (3 real)\n"
      "?V : EITHER~TRUCK~PLANE\n"
      "?FROM : PLACE\n"
      "?TO : PLACE\n"
      "\n"
      "preconditions:\n"
      "A(  (AT ?V ?FROM)\n"
      "AND ALL ?A : PLACE\n"
      "    (   ALL ?B : PLACE\n"
      "        (   (LINKED ?A ?B)\n"
      "        )\n"
      "    )\n"
      "AND BIN_COMP(> (FN_HEAD ( FUEL ?V)\n"
      "           (1)\n"
      "           )\n"
      "       )\n"
      ")\n"
      "effects:\n"
      "A(  IF   (TRUE)\n"
      "    THEN A(  (AT ?V ?TO)\n"
      "         AND NOT (AT ?V ?FROM)\n"
      "         )\n"
      "    ENDIF\n"
      "AND ALL ?W : TRUCK\n"
      "    (   IF   (TRUE)\n"
      "        THEN A(  NOT (READY)\n"
      "             )\n"
      "        ENDIF\n"
      "    )\n"
      ")\n"
      "\n"
      "-----\n"
      "\n"
      "Anzahl der Operatoren: 1\n");
}

}  // namespace
