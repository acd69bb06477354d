// The plan checker stays independent of the planner: its sources include
// only their own headers, the PDDL readers and the ground-floor helpers,
// never grounding, analysis or search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_tav.h"

TEST(PlancheckIncludes, OnlyReadersAndOwnHeaders) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(source_dir()) / "tools" / "plancheck";
  ASSERT_TRUE(fs::exists(dir));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    if (ext != ".cc" && ext != ".h") continue;
    files++;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
      if (line.rfind("#include \"", 0) != 0) continue;
      std::string header = line.substr(10, line.find('"', 10) - 10);
      bool own = header.find('/') == std::string::npos;
      bool allowed = own || header.rfind("pddl/", 0) == 0 || header.rfind("base/", 0) == 0;
      EXPECT_TRUE(allowed) << entry.path().filename().string() << ":" << n << " includes " << header;
    }
  }
  EXPECT_GT(files, 0);
}
