// The folders of src/ are floors: a file includes only headers of its own
// folder or of lower floors, and calls upward go through declared callbacks
// (no weak symbols). These tests read every source file of src/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top.
const std::vector<std::string> kFloors = {"base",      "pddl",  "grounding", "model",   "graph",
                                          "heuristic", "plans", "search",    "forward", "driver"};

int floor_of(const std::string& folder) {
  auto it = std::find(kFloors.begin(), kFloors.end(), folder);
  return it == kFloors.end() ? -1 : (int)(it - kFloors.begin());
}

// The faults of one file: "file:line: message" per #include "..." that
// reaches a higher floor or an unknown folder, and per weak symbol. `folder`
// is the file's folder under src/. An include without a folder names a file
// of the same folder (the generated parser headers of pddl).
std::vector<std::string> layering_faults(const std::string& file, const std::string& folder,
                                         const std::string& text) {
  static const std::regex include_re(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex weak_re(R"(__attribute__\s*\(\(\s*weak|#\s*pragma\s+weak)");
  std::vector<std::string> faults;
  const int own = floor_of(folder);
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    const std::string where = file + ":" + std::to_string(n) + ": ";
    if (std::regex_search(line, weak_re)) faults.push_back(where + "weak symbol");
    std::smatch m;
    if (!std::regex_search(line, m, include_re)) continue;
    const std::string header = m[1];
    const size_t slash = header.find('/');
    if (slash == std::string::npos) continue;
    const std::string target = header.substr(0, slash);
    const int floor = floor_of(target);
    if (own < 0 || floor < 0)
      faults.push_back(where + "\"" + header + "\": folder not in the floor table");
    else if (floor > own)
      faults.push_back(where + "\"" + header + "\": " + target + " is above " + folder);
  }
  return faults;
}

TEST(Layering, CheckerFindsUpwardIncludesAndWeakSymbols) {
  struct Case {
    const char* folder;
    const char* line;
    const char* fault;  // empty: none
  };
  const Case cases[] = {
      {"model", "#include \"grounding/connectivity.h\"", ""},
      {"model", "#include \"model/mutex.h\"", ""},
      {"base", "#include \"base/fatal.h\"", ""},
      {"pddl", "#include \"scan-ops_pddl.tab.hh\"", ""},
      {"driver", "#include \"forward/search.h\"", ""},
      {"model", "#include <vector>", ""},
      {"model", "#include \"graph/action_subgraph.h\"", "graph is above model"},
      {"pddl", "  #  include \"grounding/records.h\"  // printers", "grounding is above pddl"},
      {"base", "#include \"driver/options.h\"", "driver is above base"},
      {"grounding", "#include \"misc/x.h\"", "folder not in the floor table"},
      {"tools", "#include \"base/fatal.h\"", "folder not in the floor table"},
      {"model", "__attribute__((weak)) int f() { return 0; }", "weak symbol"},
      {"model", "#pragma weak f", "weak symbol"},
  };
  for (const Case& c : cases) {
    auto faults = layering_faults("src/x.cc", c.folder, std::string("// head\n") + c.line + "\n");
    if (c.fault[0] == '\0') {
      EXPECT_TRUE(faults.empty()) << c.folder << ": " << c.line;
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.folder << ": " << c.line;
      EXPECT_EQ(faults[0].rfind("src/x.cc:2: ", 0), 0u) << faults[0];
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
  }
}

TEST(Layering, SourceIncludesOnlyGoDown) {
  const fs::path src = fs::path(TAV_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), src);
    if (std::next(rel.begin()) == rel.end()) {
      ADD_FAILURE() << "src/" << rel.string() << ": source file outside the floor folders";
      continue;
    }
    const std::string folder = rel.begin()->string();
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& f : layering_faults("src/" + rel.string(), folder, text.str()))
      ADD_FAILURE() << f;
    files++;
  }
  EXPECT_GT(files, 50);
}

}  // namespace
