// The problem scanner: its keyword set, the "at" of timed literals, the
// sections it skips, and what it shares with the domain scanner.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pddl/pddl.h"
#include "pddl/reader_support.h"

namespace {

// Scans `input` to its end; value tokens print as NAME(TEXT).
std::string scan(const std::string& input) {
  // fmemopen lets the scanner read the string as a FILE. lineno and gbracket_count are scanner
  // globals that carry over between calls, so they are reset first.
  FILE* fp = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  lineno = 1;
  gbracket_count = 0;
  fct_pddl_set_input(fp);
  std::string s;
  // Token 0 marks the end of input. Only the value-carrying tokens also print their text.
  for (int tok = fct_pddllex(); tok != 0; tok = fct_pddllex()) {
    if (!s.empty()) s += " ";
    std::string name = fct_pddl_token_name(tok);
    s += name;
    if (name == "NAME" || name == "VARIABLE" || name == "INTVAL" || name == "FLOATVAL")
      s += "(" + std::string(fct_pddl_token_value()) + ")";
  }
  fclose(fp);
  return s;
}

struct ScanCase {
  const char* input;
  const char* tokens;
};

// "at" counts as a keyword only when it is followed by one space, an unsigned number, any spaces
// and then "(". Two spaces, a tab, a minus sign, a tab or newline after the number, or a name in
// place of "(" all leave it a NAME. "1.5.2" splits into 1.5 and .2.
const ScanCase kAtCases[] = {
    // "at" is a keyword only before one space, an unsigned number, spaces, "("
    {"(at 10 (on a b))", "( at INTVAL(10) ( NAME(ON) NAME(A) NAME(B) ) )"},
    {"(at 10.5 (not (on a b)))", "( at FLOATVAL(10.5) ( not ( NAME(ON) NAME(A) NAME(B) ) ) )"},
    {"(AT 7.(p))", "( at FLOATVAL(7.) ( NAME(P) ) )"},
    {"(At .5   (p))", "( at FLOATVAL(.5) ( NAME(P) ) )"},
    {"(at 0(p))", "( at INTVAL(0) ( NAME(P) ) )"},
    {"(at  10 (on a b))", "( NAME(AT) INTVAL(10) ( NAME(ON) NAME(A) NAME(B) ) )"},
    {"(at\t10 (p))", "( NAME(AT) INTVAL(10) ( NAME(P) ) )"},
    {"(at -1 (on a b))", "( NAME(AT) INTVAL(-1) ( NAME(ON) NAME(A) NAME(B) ) )"},
    {"(at 10\t(p))", "( NAME(AT) INTVAL(10) ( NAME(P) ) )"},
    {"(at 10\n(p))", "( NAME(AT) INTVAL(10) ( NAME(P) ) )"},
    {"(at 10 p)", "( NAME(AT) INTVAL(10) NAME(P) )"},
    {"(at 1.5.2 (p))", "( NAME(AT) FLOATVAL(1.5) FLOATVAL(.2) ( NAME(P) ) )"},
    // an ordinary predicate named at
    {"(at r1 base)", "( NAME(AT) NAME(R1) NAME(BASE) )"},
    {"(attack 1 (x))", "( NAME(ATTACK) INTVAL(1) ( NAME(X) ) )"},
};

// Keywords come out in lower case whatever their spelling. The domain's keywords and :length after
// a newline are names or plain tokens here. The leading "#" of #t is dropped, and sections opened
// on the same line as their "(" are skipped whole.
const ScanCase kCases[] = {
    {"define PROBLEM situation :Situation :domain :objects :init :goal :metric",
     "define problem situation :situation :domain :objects :init :goal :metric"},
    {"minimize Maximize total-time :serial :parallel",
     "minimize maximize total-time :serial :parallel"},
    {"and not or imply forall exists >= <= > < = + - * /",
     "and not or imply forall exists >= <= > < = + - * /"},
    // the domain's keywords are names or variables here
    {"domain either when increase at start",
     "NAME(DOMAIN) NAME(EITHER) NAME(WHEN) NAME(INCREASE) NAME(AT) NAME(START)"},
    {"(either a b)", "( NAME(EITHER) NAME(A) NAME(B) )"},
    {"?duration :action :types", "VARIABLE(?DURATION) NAME(:ACTION) NAME(:TYPES)"},
    {"#t", "NAME(T)"},
    {":domain-variables total-timex", "NAME(:DOMAIN-VARIABLES) NAME(TOTAL-TIMEX)"},
    // numbers, names, variables as in the domain scanner
    {"-5 3.25 . ?v[1] pick-up", "INTVAL(-5) FLOATVAL(3.25) FLOATVAL(.) VARIABLE(?V[1]) NAME(PICK-UP)"},
    // skipped sections
    {"(:requirements :strips :typing) x", "NAME(X)"},
    {"( \t:LENGTH (:serial 3)) (in-package p) (:extends (a (b))) y", "NAME(Y)"},
    {"(\n:length (:parallel 2))", "( :length ( :parallel INTVAL(2) ) )"},
    {"(;c\n:length)", "( :length )"},
    // comments, quoted text, stray characters
    {"a ; (define\n! $ b", "NAME(A) NAME(B)"},
};

TEST(ProblemScanner, AtOfTimedLiterals) {
  for (const ScanCase& c : kAtCases) EXPECT_EQ(scan(c.input), c.tokens) << "input: " << c.input;
}

TEST(ProblemScanner, TokenTable) {
  for (const ScanCase& c : kCases) EXPECT_EQ(scan(c.input), c.tokens) << "input: " << c.input;
}

TEST(ProblemScanner, AtConsumesOnlyItsTwoLetters) {
  std::string input = "At 12 (p)";
  FILE* fp = fmemopen(input.data(), input.size(), "r");
  fct_pddl_set_input(fp);
  // The keyword match looks ahead at the number but takes only "At" as its text. 12 is left for
  // the next token.
  EXPECT_STREQ(fct_pddl_token_name(fct_pddllex()), "at");
  EXPECT_STREQ(fct_pddltext, "At");
  EXPECT_STREQ(fct_pddl_token_name(fct_pddllex()), "INTVAL");
  EXPECT_STREQ(fct_pddltext, "12");
  fclose(fp);
}

TEST(ProblemScanner, SkippedSectionCountsLinesAndBrackets) {
  // The skipped section spans three lines. The line counter still reaches 3, and the bracket count
  // goes back to 0.
  EXPECT_EQ(scan("(:requirements\n:strips\n(x)) z"), "NAME(Z)");
  EXPECT_EQ(gbracket_count, 0);
  EXPECT_EQ(lineno, 3);
}

TEST(ProblemScanner, QuotedTextIsCopiedToStandardOutput) {
  // Runs in a child so that the quoted text it writes to standard output can be captured.
  ChildRun r = run_in_child([] { scan("a \"problem (x)\" b"); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "problem (x)");
}

TEST(ProblemScanner, NewInputStartsInNormalMode) {
  // An input that ends inside an unterminated quote or a skipped section does not carry that mode
  // into the next scan.
  EXPECT_EQ(scan("a \"open"), "NAME(A)");
  EXPECT_EQ(scan("b"), "NAME(B)");
  EXPECT_EQ(scan("(:requirements (x"), "");
  EXPECT_EQ(scan("c"), "NAME(C)");
}

TEST(ProblemScanner, OverlongWordIsRefused) {
  // 255 characters are the longest word accepted.
  EXPECT_EQ(scan(std::string(255, 'a')), "NAME(" + std::string(255, 'A') + ")");
  ChildRun r = run_in_child([] {
    gact_filename = "prob.pddl";
    scan("(:init\n\n(p " + std::string(256, 'o') + "))");
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("prob.pddl: line 3: name, variable or number longer than 255 characters"),
            std::string::npos)
      << r.err;
}

}  // namespace
