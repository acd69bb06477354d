// The domain scanner: token sequences, skipped text, line counting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pddl/pddl.h"
#include "pddl/reader_support.h"

namespace {

// Scans `input` to its end; value tokens print as NAME(TEXT).
std::string scan(const std::string& input) {
  // fmemopen takes a non-const buffer, hence the cast, and mode "r" only reads from it. lineno and
  // gbracket_count are scanner globals that carry over from earlier scans, so they are reset here.
  FILE* fp = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  lineno = 1;
  gbracket_count = 0;
  ops_pddl_set_input(fp);
  std::string s;
  // Token 0 marks the end of input.
  for (int tok = ops_pddllex(); tok != 0; tok = ops_pddllex()) {
    if (!s.empty()) s += " ";
    std::string name = ops_pddl_token_name(tok);
    s += name;
    // Only these four token kinds carry text; keywords and brackets print their name alone.
    if (name == "NAME" || name == "VARIABLE" || name == "INTVAL" || name == "FLOATVAL")
      s += "(" + std::string(ops_pddl_token_value()) + ")";
  }
  fclose(fp);
  return s;
}

struct ScanCase {
  const char* input;
  const char* tokens;
};

const ScanCase kCases[] = {
    // keywords in any case; blanks inside keywords are exactly one space
    {"define DOMAIN Either", "define domain either"},
    {"AT START At Start at start", "at start at start at start"},
    {"at end over all", "at end over all"},
    {"at  start", "NAME(AT) NAME(START)"},
    {"at\tstart", "NAME(AT) NAME(START)"},
    {"over\nall", "NAME(OVER) NAME(ALL)"},
    {"(:requirements :strips)", "( :requirements NAME(:STRIPS) )"},
    {":types :constants :predicates :functions :action :durative-action",
     ":types :constants :predicates :functions :action :durative-action"},
    {":parameters :vars :precondition :condition :duration :effect :derived",
     ":parameters :vars :precondition :condition :duration :effect :derived"},
    {"increase decrease assign scale-up scale-down #t #T",
     "increase decrease assign scale-up scale-down #t #t"},
    {">= <= > < = + - * /", ">= <= > < = + - * /"},
    {"and not when imply or forall exists", "and not when imply or forall exists"},
    // longest match; keywords before names of the same length
    {"andx :actionx ?durationx definex", "NAME(ANDX) NAME(:ACTIONX) VARIABLE(?DURATIONX) NAME(DEFINEX)"},
    {"and ?duration ?Duration", "and ?duration ?duration"},
    {"at startx", "at start NAME(X)"},
    {"#tx", "#t NAME(X)"},
    {"pick-up Pick_Up2", "NAME(PICK-UP) NAME(PICK_UP2)"},
    // numbers
    {"-5 (-5) - object", "INTVAL(-5) ( INTVAL(-5) ) - NAME(OBJECT)"},
    {"1.5.2", "FLOATVAL(1.5) FLOATVAL(.2)"},
    {". -. 3. -0.25", "FLOATVAL(.) FLOATVAL(-.) FLOATVAL(3.) FLOATVAL(-0.25)"},
    // variables may hold brackets, names may not
    {"a[1] ?a[1]", "NAME(A) INTVAL(1) VARIABLE(?A[1])"},
    {"?x-1 ?y_z", "VARIABLE(?X-1) VARIABLE(?Y_Z)"},
    // colons that start no name, stray characters
    {"::a : ?", "NAME(:A)"},
    {"! $ ^ _ # [ ] \x80\xff", ""},
    {"(\r\n)\r\n", "( )"},
    // comments, also at the very end without a newline
    {"( ; (define\n)", "( )"},
    {"a ;last", "NAME(A)"},
    // skipped sections
    {"( in-package foo (bar (baz)) ) x", "NAME(X)"},
    {"(:extends a b) (\t:DOMAIN-VARIABLES ?x) (:timeless (p \"q\" ;c\n)) y", "NAME(Y)"},
    {"(\n:timeless)", "( NAME(:TIMELESS) )"},
    // quoted text reaches no token
    {"a \"(define b)\" c", "NAME(A) NAME(C)"},
};

TEST(DomainScanner, TokenTable) {
  for (const ScanCase& c : kCases) EXPECT_EQ(scan(c.input), c.tokens) << "input: " << c.input;
}

TEST(DomainScanner, NulBytesAreSkipped) {
  // The length argument keeps the NUL bytes; building the string from the literal alone would stop
  // at the first one.
  EXPECT_EQ(scan(std::string("a\0b\0(", 5)), "NAME(A) NAME(B) (");
}

TEST(DomainScanner, SkippedSectionBalancesBrackets) {
  // The whole in-package section is skipped with its nested brackets, leaving the bracket count at
  // 0, while its newline still counts toward lineno.
  EXPECT_EQ(scan("(in-package foo (bar\n(baz)))"), "");
  EXPECT_EQ(gbracket_count, 0);
  EXPECT_EQ(lineno, 2);
}

TEST(DomainScanner, CountsLinesEverywhere) {
  // a: 1, comment: 2, quoted text: 3-4, skipped section: 5-6, b: 7
  std::string input = "a\n;c\n\"q\nq\"\n(in-package\n)\nb\r\n";
  FILE* fp = fmemopen(input.data(), input.size(), "r");
  lineno = 1;
  ops_pddl_set_input(fp);
  EXPECT_NE(ops_pddllex(), 0);
  EXPECT_EQ(lineno, 1);
  EXPECT_NE(ops_pddllex(), 0);
  EXPECT_STREQ(ops_pddl_token_value(), "B");
  // Six newlines lie before b, across the comment, the quoted text and the skipped section, so
  // lineno reaches 7; the \r\n after b makes it 8 at end of input.
  EXPECT_EQ(lineno, 7);
  EXPECT_EQ(ops_pddllex(), 0);
  EXPECT_EQ(lineno, 8);
  fclose(fp);
}

TEST(DomainScanner, QuotedTextIsCopiedToStandardOutput) {
  // This runs in a child so the echoed text can be captured. The newline inside the quotes is not
  // copied, and the ; there starts no comment.
  ChildRun r = run_in_child([] { scan("a \"hello (world)\n;x\" b"); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "hello (world);x");
}

TEST(DomainScanner, NewInputStartsInNormalMode) {
  // The first input ends inside quoted text; the next one is scanned
  // normally all the same.
  EXPECT_EQ(scan("a \"open"), "NAME(A)");
  EXPECT_EQ(scan("b"), "NAME(B)");
  // An unclosed skipped section likewise leaves no state behind for the next input.
  EXPECT_EQ(scan("(in-package (x"), "");
  EXPECT_EQ(scan("c"), "NAME(C)");
}

TEST(DomainScanner, KeywordTextKeepsItsCaseNamesAreUpperCased) {
  std::string input = "Define pick-Up";
  FILE* fp = fmemopen(input.data(), input.size(), "r");
  ops_pddl_set_input(fp);
  // ops_pddltext keeps a keyword as written but holds a name upper-cased.
  ops_pddllex();
  EXPECT_STREQ(ops_pddltext, "Define");
  ops_pddllex();
  EXPECT_STREQ(ops_pddltext, "PICK-UP");
  fclose(fp);
}

TEST(DomainScanner, LongestWordFitsTheTokenValue) {
  // 255 characters is the longest word accepted.
  std::string name(255, 'a');
  EXPECT_EQ(scan(name), "NAME(" + std::string(255, 'A') + ")");
}

TEST(DomainScanner, OverlongWordIsRefused) {
  for (std::string word : {std::string(256, 'n'), "?" + std::string(300, 'v'),
                           std::string(1000, '7')}) {
    ChildRun r = run_in_child([&] {
      gact_filename = "dom.pddl";
      scan("(p\n" + word + ")");
    });
    EXPECT_EQ(r.status, 1) << word.size();
    EXPECT_NE(r.err.find("dom.pddl: line 2: name, variable or number longer than 255 characters"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
