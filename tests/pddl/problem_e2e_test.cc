// The problem reader seen from the command line: tav -o DOMAIN -f PROBLEM.
// Syntax errors with the message of the section being read, the domain-name
// check, a missing file, and every benchmark problem read with its domain.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// Every test in this file reads its problem against this domain, named d. The single-argument
// predicate p, the nullary q and the functions f and g are what the problem texts refer to.
const char* const kDomain =
    "(define (domain d) (:predicates (p ?x) (q)) (:functions (f) (g))\n"
    " (:action a :parameters (?x) :precondition (p ?x) :effect (q)))\n";
// Runs that reach the search end with status 0 and nothing on standard error.
const std::string kNotAvailable = "";

// The mode line, the grounding statistics and the analysis of the ground
// model.
bool has_statistics(const std::string& out) {
  // Built once, as a static. It matches the mode line, the counts of actions and facts, a
  // conditional-action count that must be 0, an optional rule count, and everything up to the line
  // with the action duration and cost. The pattern uses (.|\n)* because "." does not match a
  // newline here.
  static const std::regex tail(
      "\n\nModality: Fast Planner\n\nNumber of actions             : +[0-9]+\n"
      "Number of conditional actions :       0\nNumber of facts               : +[0-9]+"
      "(\nNumber of rules               : +[0-9]+)?"
      "\n\n\nAnalyzing Planning Problem:\n(.|\n)*Action duration [0-9.]+; Action cost [0-9.]+\n\n");
  // This is a search, not a full match, so the statistics may stand anywhere in the output.
  return std::regex_search(out, tail);
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The size test comes first so the start position of compare can never go below zero. An empty
  // tail always matches.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes kDomain afresh into the given directory and always passes -speed. Any extra options go
// after -speed, and tav runs with the directory as its working directory.
TavRun run_on_problem(const TempDir& dir, const std::string& problem_path,
                      std::vector<std::string> extra = {}) {
  std::string domain = dir.write("domain.pddl", kDomain);
  std::vector<std::string> args = {"-o", domain, "-f", problem_path, "-speed"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_tav(args, dir.path);
}

TEST(ProblemEndToEnd, SyntaxErrorsNameLineTokenAndSection) {
  // Each case gives the line and the token as printed in the error. Names are printed upper-cased
  // and keywords as written. The message belongs to the last section that was started, so an error
  // inside :objects still reports "problem name expected".
  const struct {
    const char* what;
    const char* text;
    int line;
    const char* token;
    const char* message;
  } cases[] = {
      {"misspelt define", "(defne (problem p))", 1, "DEFNE", "'define' expected"},
      {"problem without define", "\n(problem p)", 2, "problem", "'define' expected"},
      {"problem name missing", "(define\n(problem))", 2, ")", "problem name expected"},
      {"error in objects keeps the name context", "(define (problem p)\n(:objects a - ))", 2, ")",
       "problem name expected"},
      {"either-type among objects", "(define (problem p) (:objects a - (either t u)))", 1, "(",
       "problem name expected"},
      {"situation keyword", "(define (problem p) (:situation s))", 1, ":situation",
       "problem name expected"},
      {"empty initial state", "(define (problem p)\n(:init\n))", 3, ")",
       "initial facts definition expected"},
      {"variable in an initial atom", "(define (problem p) (:init (p ?x)))", 1, "?X",
       "initial facts definition expected"},
      {"numeric value from a function", "(define (problem p) (:init (= (f) (g))))", 1, "G",
       "initial facts definition expected"},
      {"equality of two names in the initial state", "(define (problem p) (:init (= a b)))", 1,
       "B", "initial facts definition expected"},
      {"init context stays in force", "(define (problem p) (:init (q))\n(:objects ?x))", 2, "?X",
       "initial facts definition expected"},
      {"empty goal section", "(define (problem p) (:init (q)) (:goal))", 1, ")",
       "goal definition expected"},
      {"variable term as an operand", "(define (problem p)\n(:goal (> (+ 1 ?x) 0)))", 2, "?X",
       "goal definition expected"},
      {"equality of a name and a variable", "(define (problem p) (:goal (= a ?x)))", 1, "?X",
       "goal definition expected"},
      {"goal after the metric", "(define (problem p) (:goal (q))\n(:metric minimize (f))\n(:goal (q)))",
       3, "(", "goal definition expected"},
      {"token after the definition", "(define (problem p) (:goal (q)))\n(q)", 2, "Q",
       "goal definition expected"},
      {"end of input inside the definition", "(define (problem p)\n(:goal (q))\n", 3, "",
       "goal definition expected"},
  };
  // Each case gets its own temporary directory, so no file from an earlier case is read.
  for (const auto& c : cases) {
    TempDir dir;
    std::string problem = dir.write("problem.pddl", c.text);
    TavRun r = run_on_problem(dir, problem);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(ends_with(r.out, "\nsyntax error")) << c.what << ": " << r.out;
    EXPECT_NE(r.out.find("Parsing problem file: "), std::string::npos) << c.what;
    // No "Modality" line appears, which shows the run stopped at the syntax error, before
    // grounding.
    EXPECT_EQ(r.out.find("Modality"), std::string::npos) << c.what;
    EXPECT_EQ(r.err, "\n" + problem + ": syntax error in line " + std::to_string(c.line) + ", '" +
                         c.token + "':\n" + c.message + "\n")
        << c.what;
  }
}

TEST(ProblemEndToEnd, ProblemForAnotherDomain) {
  TempDir dir;
  std::string problem =
      dir.write("problem.pddl", "(define (problem p)\n(:init (q))\n  (:domain Other)\n(:goal (q)))");
  TavRun r = run_on_problem(dir, problem);
  EXPECT_EQ(r.status, 1);
  // Standard output ends right after the problem header, so nothing after the mismatch is printed.
  EXPECT_TRUE(ends_with(r.out, "Parsing problem file: ")) << r.out;
  EXPECT_EQ(r.err, "\n" + problem +
                       ": syntax error in line 3, 'OTHER':\nthis problem needs another domain file\n");

  // the comparison is on the upper-cased names
  problem = dir.write("problem.pddl", "(define (problem p) (:domain D) (:goal (q)))");
  // Here the problem says D and the domain says d. Both are compared upper-cased, so they match
  // and the problem is announced.
  r = run_on_problem(dir, problem);
  EXPECT_EQ(r.err.find("another domain"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("problem 'P' defined"), std::string::npos) << r.out;
}

TEST(ProblemEndToEnd, MissingProblemFile) {
  TempDir dir;
  TavRun r = run_on_problem(dir, dir.path + "/absent.pddl");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.out, "Parsing problem file: ")) << r.out;
  // The message about the missing file is followed by the system's error text for that file.
  EXPECT_EQ(r.err, "\n Can't find fact file: " + dir.path +
                       "/absent.pddl\n\n: No such file or directory\n");
}

TEST(ProblemEndToEnd, ProgressLinesFollowTheDisplayLevel) {
  TempDir dir;
  std::string problem = dir.write(
      "problem.pddl",
      "(define (problem Prob-1) (:domain d) (:objects o) (:init (p o) (at 5 (not (q))) (= (f) 2))"
      " (:goal (and (q) (> (f) 1))) (:metric minimize (total-time)))");
  // At the default display level both files announce their names: the domain as 'D' and the
  // problem name upper-cased to 'PROB-1'.
  TavRun r = run_on_problem(dir, problem);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nParsing domain file:  domain 'D' defined ... done.\n"
                       "Parsing problem file:  problem 'PROB-1' defined"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(has_statistics(r.out)) << r.out;
  EXPECT_EQ(r.err, kNotAvailable);

  // With -info 0 the "defined" lines are gone, yet the statistics still follow.
  r = run_on_problem(dir, problem, {"-info", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nParsing domain file: \n\nModality: Fast Planner\n\n"), std::string::npos) << r.out;
  EXPECT_TRUE(has_statistics(r.out)) << r.out;
  EXPECT_EQ(r.err, kNotAvailable);
}

TEST(ProblemEndToEnd, ShippedExamplesAreRead) {
  // Each shipped example family is copied under fixed names, so tav can be given relative paths
  // from its working directory.
  for (const char* family : {"strips", "numeric", "durative"}) {
    TempDir dir;
    dir.copy_in(source_dir() + "/examples/" + family + "/domain.pddl", "domain.pddl");
    dir.copy_in(source_dir() + "/examples/" + family + "/problem.pddl", "problem.pddl");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
    EXPECT_EQ(r.status, 0) << family;
    EXPECT_NE(r.out.find("\nParsing problem file:  problem '"), std::string::npos) << family;
    EXPECT_TRUE(has_statistics(r.out)) << family << r.out;
    EXPECT_EQ(r.err, kNotAvailable) << family;
  }
}

// The benchmark runs are split into shards that the test runner can run
// side by side; shard k reads the problems whose line number is k modulo
// kShards.
constexpr int kShards = 4;

// The parameter is the shard index, from 0 to kShards - 1.
class BenchmarkProblems : public ::testing::TestWithParam<int> {};

TEST_P(BenchmarkProblems, EveryProblemIsReadWithItsDomain) {
  std::string bench = benchmarks_dir();
  // When no benchmark directory is configured, the test is skipped rather than failed.
  if (bench.empty()) GTEST_SKIP() << "benchmarks absent";
  int read = 0;
  // benchmark_pairs gives the domain and problem pairs that belong to this shard.
  for (const BenchPair& pair : benchmark_pairs(GetParam(), kShards)) {
    const std::string& domain = pair.domain;
    const std::string& problem = pair.problem;
    TempDir dir;
    dir.copy_in(bench + "/" + domain, "domain.pddl");
    dir.copy_in(bench + "/" + problem, "problem.pddl");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-nobestfirst", "-restarts", "0"},
                       dir.path);
    EXPECT_NE(r.out.find("\nParsing problem file:  problem '"), std::string::npos) << problem;
    // Domains with conditional effects are refused once both files are read.
    std::string text = read_file(bench + "/" + domain);
    // The domain text is lower-cased so that "(WHEN" and "(When" are found too. This is a plain
    // substring test on the whole text.
    for (char& ch : text) ch = (char)tolower((unsigned char)ch);
    if (text.find("(when") != std::string::npos) {
      EXPECT_EQ(r.status, 1) << problem;
      // The refusal comes with exit status 1, after both files report "defined ... done.".
      EXPECT_EQ(r.err, "\n\nConditional effects not supported by this exp version.\n\n") << problem;
      EXPECT_TRUE(ends_with(r.out, " defined ... done.\n")) << problem;
    } else {
      // Preprocessing runs to its end: up to the search, or to the
      // no-solution plan file of goals found unreachable or mutex.
      EXPECT_EQ(r.status, 0) << problem;
      // When the goals are found mutex or unreachable, the run writes a no-solution plan file
      // under one of two names. Standard error is not checked in that branch.
      if (r.out.find("goals are mutex or not reachable") != std::string::npos) {
        EXPECT_TRUE(file_exists(dir.path + "/plan_problem.pddl.SOL") ||
                    file_exists(dir.path + "/plan_problem.pddl_1.SOL"))
            << problem;
      } else {
        EXPECT_EQ(r.err, kNotAvailable) << problem;
        // Outside that case the mutex computation must finish and the full statistics must appear.
        EXPECT_NE(r.out.find("\nComputing mutex... done\n"), std::string::npos) << problem << r.out;
        EXPECT_TRUE(has_statistics(r.out)) << problem;
      }
    }
    read++;
  }
  // Fails an empty shard, which would otherwise pass without reading any problem.
  EXPECT_GT(read, 0);
}

// Range(0, kShards) makes one instance for each shard index: 0, 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Shards, BenchmarkProblems, ::testing::Range(0, kShards));

}  // namespace
