// End-to-end checks of the ground model on benchmark problems: the graph
// dump (-info 121) names every effect group with its conditions and effects
// and every fact; the lists must name existing facts, no action may appear
// twice, and the same seed gives the same model and the same keys.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// parse fills these fields from the -info 121 dump. The value -1 in actions or facts means that
// the statistics line was never seen.
struct GraphDump {
  int actions = -1;  // from the statistics lines
  int facts = -1;
  std::vector<std::string> effect_names;               // one per effect group
  // This runs parallel to effect_names. Entry i holds the trimmed lines listed under the PCS, ADDS
  // and DELS headings of effect group i.
  std::vector<std::vector<std::string>> effect_facts;  // their PCS, ADDS and DELS
  // Because this is a set, repeated names collapse. Comparing its size with fact_entries and facts
  // then reveals two facts printed under one name.
  std::set<std::string> fact_names;
  int fact_entries = 0;
};

// Only spaces are stripped, and a line of nothing but spaces gives the empty string.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

GraphDump parse(const std::string& out) {
  GraphDump d;
  std::istringstream in(out);
  std::string line;
  enum { NONE, EFFECTS, FACTS } section = NONE;
  bool in_list = false;
  while (std::getline(in, line)) {
    // The number after the first colon is read with stoi, which throws if no number follows.
    if (line.rfind("Number of actions", 0) == 0) d.actions = std::stoi(line.substr(line.find(':') + 1));
    if (line.rfind("Number of facts", 0) == 0) d.facts = std::stoi(line.substr(line.find(':') + 1));
    // The order matters here. A CONDITIONAL EFFECT ARRAY line also contains EFFECT ARRAY, so the
    // next test resets the section just set. The FT arrays work the same way.
    if (line.find("EFFECT ARRAY") != std::string::npos) section = EFFECTS;
    if (line.find("CONDITIONAL EFFECT ARRAY") != std::string::npos) section = NONE;
    if (line.find("-FT ARRAY") != std::string::npos) section = FACTS;
    if (line.find("CONDITIONAL FT ARRAY") != std::string::npos) section = NONE;
    if (section == EFFECTS) {
      // An effect header starts with "effect " and names its op. The text after ": " is the group
      // name, and each header opens a new, empty fact list.
      if (line.rfind("effect ", 0) == 0 && line.find(" of op ") != std::string::npos) {
        d.effect_names.push_back(trim(line.substr(line.find(": ") + 2)));
        d.effect_facts.emplace_back();
        in_list = false;
      } else if (line == "----------PCS:" || line == "----------ADDS:" || line == "----------DELS:") {
        in_list = true;
      } else if (line == "----------IMPLIEDS:") {
        in_list = false;
      } else if (in_list && !line.empty() && !d.effect_facts.empty()) {
        d.effect_facts.back().push_back(trim(line));
      }
    }
    // A fact entry is an indented line containing " FT: ". Its name is cut at the last " rand: ",
    // and if that text is absent the whole rest of the line is kept.
    if (section == FACTS && line.rfind(" ", 0) == 0 && line.find(" FT: ") != std::string::npos) {
      std::string name = line.substr(line.find(" FT: ") + 5);
      name = trim(name.substr(0, name.rfind(" rand: ")));
      d.fact_names.insert(name);
      d.fact_entries++;
    }
  }
  return d;
}

struct Problem {
  const char* dir;
  const char* domain;
  const char* instance;
};

TEST(GroundModel, SaneOnBenchmarks) {
  const std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "no benchmarks";
  const Problem problems[] = {{"blocks-strips-typed", "domain.pddl", "instance-5.pddl"},
                              {"gripper-round-1-strips", "domain.pddl", "instance-3.pddl"},
                              {"logistics-strips-typed", "domain.pddl", "instance-5.pddl"},
                              {"psr-middle-derived-predicates-strips", "domain-1.pddl", "instance-1.pddl"},
                              {"zenotravel-numeric-automatic", "domain.pddl", "instance-3.pddl"}};
  for (const Problem& p : problems) {
    SCOPED_TRACE(std::string(p.dir) + "/" + p.instance);
    TempDir dir;
    const std::string domain = dir.copy_in(bench + "/" + p.dir + "/" + p.domain, "domain.pddl");
    const std::string problem = dir.copy_in(bench + "/" + p.dir + "/" + p.instance, "problem.pddl");
    // Seed 7 fixes the random choices, so a second run with the same arguments must print the same
    // model.
    const std::vector<std::string> args = {"-o", domain, "-f", problem, "-speed", "-seed", "7", "-info", "121"};
    TavRun first = run_tav(args, dir.path);
    GraphDump d = parse(first.out);
    // This is an ASSERT because every later count comparison is meaningless if no action count was
    // parsed.
    ASSERT_GT(d.actions, 0) << first.out.substr(0, 2000) << first.err;
    EXPECT_EQ((int)d.effect_names.size(), d.actions);
    EXPECT_EQ(d.fact_entries, d.facts);
    EXPECT_EQ((int)d.fact_names.size(), d.facts) << "two facts with one name";
    std::set<std::string> seen;
    for (size_t i = 0; i < d.effect_names.size(); i++) {
      // The .second of set::insert is false when the name was already inserted, which means the
      // group is listed twice.
      EXPECT_TRUE(seen.insert(d.effect_names[i]).second) << "listed twice: " << d.effect_names[i];
      for (const std::string& f : d.effect_facts[i])
        EXPECT_TRUE(d.fact_names.count(f)) << d.effect_names[i] << " names no fact: " << f;
    }
    // Same seed, same model: the whole dump, keys included, repeats.
    TavRun second = run_tav(args, dir.path);
    // The search that follows prints CPU times, which differ between runs.
    auto model = [](const std::string& out) {
      // This takes the slice from the connectivity-graph line up to the preprocessing time line.
      // If either marker is missing or they come in the wrong order, it returns an empty string,
      // which the ASSERT below rejects.
      const size_t start = out.find("created connectivity graph");
      const size_t end = out.find("Preprocessing total time");
      return start == std::string::npos || end == std::string::npos || end < start
                 ? std::string()
                 : out.substr(start, end - start);
    };
    ASSERT_FALSE(model(first.out).empty());
    EXPECT_EQ(model(first.out), model(second.out));
  }
}

}  // namespace
