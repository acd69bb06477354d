// Nesting depth: the readers refuse input nested deeper than every later
// pass can walk; input exactly at the limit goes through all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pddl/reader.h"
#include "support/run_tav.h"

namespace {

std::string domain(const std::string& duration, const std::string& condition) {
  return "(define (domain d) (:requirements :durative-actions :fluents)"
         " (:predicates (p) (q)) (:functions (f) (g))"
         " (:durative-action a :parameters () :duration (= ?duration " + duration + ")"
         "  :condition (at start " + condition + ") :effect (and (at end (q)) (at end (increase (g) 1)))))";
}

std::string problem(const std::string& goal, const std::string& metric) {
  return "(define (problem t) (:domain d) (:init (p) (= (f) 1) (= (g) 0)) (:goal " + goal + ") " + metric + ")";
}

// Replaces "@" in `text` by `open` repeated around `leaf` so that the
// innermost parenthesis (the leaf's own) stands at depth `depth`.
std::string nest(const std::string& text, const std::string& open, const std::string& leaf, int depth) {
  const size_t at = text.find('@');
  int base = 0;
  for (size_t i = 0; i < at; i++) base += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
  int opens = 0;
  for (char ch : open) opens += ch == '(';
  const int n = (depth - base - 1) / opens;
  // A level the openings cannot fill goes into an AND around the leaf.
  const bool pad = (depth - base - 1) % opens != 0;
  std::string f;
  for (int i = 0; i < n; i++) f += open;
  f += (pad ? "(and " + leaf + ")" : leaf) + std::string((size_t)(n * opens), ')');
  EXPECT_EQ(base + n * opens + (pad ? 2 : 1), depth) << "the opening does not reach the depth";
  return text.substr(0, at) + f + text.substr(at + 1);
}

TEST(Nesting, AtTheLimitAndOneBeyond) {
  const std::string d = domain("1", "(p)"), p = problem("(q)", "");
  struct Case {
    std::string name, domain, problem;  // one of them holds "@"
    std::string open, leaf;
  } cases[] = {
      {"precondition", domain("1", "@"), p, "(and ", "(p)"},
      {"numeric precondition", domain("1", "(>= @ 0)"), p, "(+ 1 ", "(f)"},
      {"duration", domain("@", "(p)"), p, "(* 1 ", "(f)"},
      {"goal", d, problem("@", ""), "(or ", "(q)"},
      {"negated goal", d, problem("@", ""), "(not (not ", "(q)"},
      {"metric", d, problem("(q)", "(:metric minimize @)"), "(+ 1 ", "(g)"},
  };
  for (const Case& c : cases) {
    const bool in_domain = c.domain.find('@') != std::string::npos;
    for (int depth : {MAX_NESTING_DEPTH, MAX_NESTING_DEPTH + 1}) {
      SCOPED_TRACE(c.name + " at depth " + std::to_string(depth));
      TempDir dir;
      dir.write("d.pddl", in_domain ? nest(c.domain, c.open, c.leaf, depth) : c.domain);
      dir.write("p.pddl", in_domain ? c.problem : nest(c.problem, c.open, c.leaf, depth));
      TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed", "-nobestfirst", "-restarts", "0"}, dir.path);
      if (depth == MAX_NESTING_DEPTH) {
        // Read at the deepest nesting allowed: the run reaches the search.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "") << r.out.substr(0, 3000);
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("\n") + (in_domain ? "d.pddl" : "p.pddl") + ": line 1: nested deeper than " +
                             std::to_string(MAX_NESTING_DEPTH) + " levels\n");
      }
    }
  }
}

}  // namespace
