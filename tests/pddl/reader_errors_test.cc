// Reading whole domain files: syntax errors with their context messages,
// missing files, the double read and the "defined" line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/settings.h"
#include "pddl/pddl.h"
#include "pddl/reader_support.h"
#include "support/run_tav.h"

namespace {

// One domain text with the line, the token and the context message its error must report.
struct ErrorCase {
  const char* what;
  std::string domain;
  int line;
  const char* token;
  const char* message;
};

// Each case fails at a known token; the message is the one of the section
// being read when the error is found.
const ErrorCase kErrors[] = {
    {"misspelt domain keyword", "(define (domian d))", 1, "DOMIAN", "domain definition expected"},
    {"missing define", "(domain d)", 1, "domain", "domain definition expected"},
    {"end of input inside the definition", "(define (domain d)\n(:predicates (p))\n", 3, "",
     "domain definition expected"},
    {"empty requirements", "(define (domain d)\n(:requirements))", 2, ")",
     "requirements (e.g. ':STRIPS') expected"},
    {"token after the definition keeps the last context",
     "(define (domain d) (:requirements :strips))\n(:action a)", 2, "(",
     "requirements (e.g. ':STRIPS') expected"},
    {"type without name", "(define (domain d)\n(:types a -\n))", 3, ")", "type definition expected"},
    {"variable among constants", "(define (domain d) (:constants a ?b))", 1, "?B",
     "list of constants expected"},
    {"predicates after constants keep the constants context",
     "(define (domain d) (:constants a)\n(:predicates (p ?x) (q a)))", 2, "A",
     "list of constants expected"},
    {"parameters after precondition",
     "(define (domain d)\n(:action a :precondition (p)\n  :Parameters (?x)))", 3, ":Parameters",
     "action definition is not correct"},
    {"equality with a name and then a variable",
     "(define (domain d) (:action a :precondition (= a ?x)))", 1, "?X",
     "action definition is not correct"},
    {"untimed literal in a durative effect",
     "(define (domain d) (:durative-action a :effect (p)))", 1, "P",
     "action definition is not correct"},
    {"over all effect", "(define (domain d) (:durative-action a :effect (over all (p))))", 1,
     "over all", "action definition is not correct"},
    {"untimed durative condition", "(define (domain d) (:durative-action a :condition (p)))", 1,
     "P", "action definition is not correct"},
    {"empty timed condition", "(define (domain d) (:durative-action a :condition (and)))", 1, ")",
     "action definition is not correct"},
    {"empty duration", "(define (domain d) (:durative-action a :duration (and)))", 1, ")",
     "action definition is not correct"},
    {"?duration in an ordinary effect",
     "(define (domain d) (:action a :effect (increase (f) (* 2 ?duration))))", 1, "?duration",
     "action definition is not correct"},
    {"continuous effect without rate",
     "(define (domain d) (:durative-action a :effect (increase (f) 2)))", 1, "2",
     "action definition is not correct"},
    {"precondition in a durative action",
     "(define (domain d) (:durative-action a :precondition (p)))", 1, ":precondition",
     "action definition is not correct"},
    {"derived rule without head", "(define (domain d)\n(:derived (p ?x)))", 2, ")",
     "derived predicate definition is not correct"},
};

// Each case is written to its own file and read in a child, because load_ops_file exits with
// status 1 on a syntax error.
TEST(DomainReader, SyntaxErrorsNameLineTokenAndSection) {
  for (const ErrorCase& c : kErrors) {
    TempDir dir;
    std::string path = dir.write("domain.pddl", c.domain);
    ChildRun r = run_in_child([&] { load_ops_file(path.c_str()); });
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "\nsyntax error") << c.what;
    EXPECT_EQ(r.err, "\n" + path + ": syntax error in line " + std::to_string(c.line) + ", '" +
                         c.token + "':\n" + c.message + "\n")
        << c.what;
  }
}

TEST(DomainReader, LinesAreCountedThroughSkippedText) {
  TempDir dir;
  std::string path = dir.write("domain.pddl",
                               "; header\r\n(define (domain d) \"a\nquote\"\r\n"
                               "(in-package\n x) (:extends y\n)\r\n(:types ?bad))");
  ChildRun r = run_in_child([&] { load_ops_file(path.c_str()); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "aquote\nsyntax error");
  EXPECT_EQ(r.err, "\n" + path + ": syntax error in line 7, '?BAD':\ntype definition expected\n");
}

TEST(DomainReader, MissingFile) {
  ChildRun r = run_in_child([] { load_ops_file("/nonexistent/dom.pddl"); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The missing path is followed by the system's error text.
  EXPECT_EQ(r.err, "\n Can't find operator file: /nonexistent/dom.pddl\n\n: No such file or directory\n");
}

TEST(DomainReader, MissingFileWithLongNameIsCut) {
  std::string name = "/nonexistent/" + std::string(1000, 'x');
  ChildRun r = run_in_child([&] { load_ops_file(name.c_str()); });
  EXPECT_EQ(r.status, 1);
  // The message text is cut to its 256-byte buffer.
  std::string prefix = "\n Can't find operator file: ";
  ASSERT_EQ(r.err.substr(0, prefix.size()), prefix);
  EXPECT_EQ(r.err.substr(255), ": No such file or directory\n");
}

TEST(DomainReader, DoubleReadKeepsTheFirstResult) {
  // The domain ends inside an unterminated quote; the second read must
  // start in normal mode all the same.
  TempDir dir;
  std::string path = dir.write(
      "domain.pddl",
      "(define (domain d) (:predicates (p)) (:action a :effect (p))"
      " (:derived (q) (p)))\n\"unterminated\n");
  // Reads the domain twice at level 1. The output shows "defined" once and the quoted text echoed
  // on each read.
  ChildRun r = run_in_child([&] {
    gcmd_line.info_level = 1;
    reset_reader_globals();
    load_domain_twice(path.c_str());
    printf("|%s %s %d", gloaded_pl2ops->name, gderived_pl2predicates->name,
           gnum_derived_predicates);
    printf(" %s %s %s", gloaded_ops->name, gderived_predicates->name, gdomain_name);
    // The two operator lists are distinct pointers. There is one derived predicate, and the
    // predicate list holds only p.
    printf(" %d %d", gloaded_ops != gloaded_pl2ops, gparse_predicates->next == nullptr);
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "\nParsing domain file:  domain 'D' definedunterminatedunterminated|A Q 1 A Q D 1 1");
}

TEST(DomainReader, DefinedLineOnlyAboveLevelZero) {
  TempDir dir;
  std::string path = dir.write("domain.pddl", "(define (domain dom-1))");
  ChildRun r = run_in_child([&] {
    gcmd_line.info_level = 0;
    load_domain_twice(path.c_str());
  });
  EXPECT_EQ(r.status, 0);
  // At level 0 only the "Parsing domain file: " header is printed.
  EXPECT_EQ(r.out, "\nParsing domain file: ");
}

TEST(DomainReader, ShippedExampleDomainsParse) {
  for (const char* family : {"strips", "numeric", "durative"}) {
    TempDir dir;
    std::string path =
        dir.copy_in(source_dir() + "/examples/" + family + "/domain.pddl", "domain.pddl");
    ChildRun r = run_in_child([&] {
      load_domain_twice(path.c_str());
      // Marks the output when either operator list stays null, so the test can fail outside the
      // child.
      if (gloaded_ops == nullptr || gloaded_pl2ops == nullptr) printf("|no operators");
    });
    EXPECT_EQ(r.status, 0) << family << r.err;
    EXPECT_EQ(r.out.find("|no operators"), std::string::npos) << family;
  }
}

TEST(DomainReader, EveryBenchmarkDomainParses) {
  std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "benchmarks absent";
  std::string tsv = read_file(bench + "/instances.tsv");
  std::set<std::string> domains;
  size_t pos = 0;
  // Each line of instances.tsv names a domain in its second tab-separated column. A final line
  // with no newline is still taken.
  while (pos < tsv.size()) {
    size_t end = tsv.find('\n', pos);
    if (end == std::string::npos) end = tsv.size();
    std::string line = tsv.substr(pos, end - pos);
    pos = end + 1;
    size_t t1 = line.find('\t');
    size_t t2 = line.find('\t', t1 + 1);
    // Lines with fewer than two tabs are skipped. The set keeps one entry for a domain shared by
    // many problems.
    if (t1 == std::string::npos || t2 == std::string::npos) continue;
    domains.insert(line.substr(t1 + 1, t2 - t1 - 1));
  }
  ASSERT_FALSE(domains.empty());
  for (const std::string& d : domains) {
    TempDir dir;
    std::string path = dir.copy_in(bench + "/" + d, "domain.pddl");
    ChildRun r = run_in_child([&] {
      gcmd_line.info_level = 1;
      load_domain_twice(path.c_str());
      // Fails only when both lists are null, so a domain with only derived predicates passes.
      if (gloaded_pl2ops == nullptr && gderived_pl2predicates == nullptr) printf("|no operators");
    });
    EXPECT_EQ(r.status, 0) << d << r.err;
    EXPECT_EQ(r.err, "") << d;
    EXPECT_EQ(r.out.find("|no operators"), std::string::npos) << d;
    EXPECT_NE(r.out.find(" domain '"), std::string::npos) << d;
  }
}

}  // namespace
