#include "plans/input_plan.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/plops.h"
#include "grounding/records.h"
#include "heuristic/hvar.h"
#include "plans/output.h"

namespace {

constexpr int ACTION_HASH_BUCKETS = 8192;
constexpr uint32_t ACTION_HASH_MODULUS = 8000977;

// Bucket heads and chain links of the action index, built on first use.
std::vector<int32_t> bucket_head;
std::vector<int32_t> bucket_next;

// The key of a name and its constants. Bytes count as unsigned values and
// the arithmetic is unsigned, so the key always lies in 0 .. modulus - 1.
uint32_t action_key(const char* name, const int* constants, int count) {
  uint64_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != '\0'; c++)
    h = (h * 256 + *c) % ACTION_HASH_MODULUS;
  for (int i = 0; i < count; i++) h = (h * 256 + (uint32_t)constants[i]) % ACTION_HASH_MODULUS;
  return (uint32_t)h;
}

void build_action_index() {
  bucket_head.assign(ACTION_HASH_BUCKETS, -1);
  bucket_next.assign((size_t)gnum_ef_conn, -1);
  for (int i = 0; i < gnum_ef_conn; i++) {
    // The start and end parts of a split action carry its name but are no
    // actions of the domain: a plan line names the action itself.
    if (gef_conn[i].split_mark == SPLIT_MARK_START || gef_conn[i].split_mark == SPLIT_MARK_END) continue;
    const Action* a = gop_conn[gef_conn[i].op].action;
    if (a == nullptr || a->name == nullptr) continue;
    const uint32_t b = action_key(a->name, a->name_inst_table, a->num_name_vars) % ACTION_HASH_BUCKETS;
    bucket_next[(size_t)i] = bucket_head[b];
    bucket_head[b] = i;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A number of the plan file: leading blanks allowed, read up to the first
// character that cannot continue it. Text that does not start with a number,
// infinities, NaN and values beyond float end the run.
float plan_number(const char* text, int line_no, const std::string& line, const char* what) {
  char* end = nullptr;
  const double v = strtod(text, &end);
  if (end == text || !std::isfinite(v) || std::fabs(v) > FLT_MAX) {
    tav_fatal(stdout, 1, "\ninit_act_vect: invalid %s on line %d: %s\n\n", what, line_no, line.c_str());
  }
  return (float)v;
}

// The next token delimited by white space, starting at `p` (white space
// before it skipped); `p` is left at its end.
std::string next_token(const char*& p) {
  while (is_space(*p)) p++;
  const char* start = p;
  while (*p != '\0' && !is_space(*p)) p++;
  return std::string(start, (size_t)(p - start));
}

void make_per_action_arrays() {
  if (RvR.input_plan_act_count != nullptr) return;
  const size_t n = gnum_ef_conn > 0 ? (size_t)gnum_ef_conn : 1;
  RvR.input_plan_act_count = tav_alloc<int32_t>(n, "input_plan", __LINE__);
  RvR.input_plan_act_left = tav_alloc<int32_t>(n, "input_plan", __LINE__);
  Hvar.input_plan_uses = tav_alloc<int32_t>(n, "input_plan", __LINE__);
}

}  // namespace

int get_action_index(const char* name, const int* constants, int count) {
  if (bucket_head.empty()) build_action_index();
  const uint32_t b = action_key(name, constants, count) % ACTION_HASH_BUCKETS;
  const PlOperator* op = search_name_in_plops(name);
  // No operator of that name: nothing can match (the artificial goal actions
  // have no operator either and must not be found).
  if (op == nullptr) return -1;
  for (int i = bucket_head[b]; i >= 0; i = bucket_next[(size_t)i]) {
    if (gef_conn[i].plop != op) continue;
    const Action* a = gop_conn[gef_conn[i].op].action;
    if (a->num_name_vars != count) continue;
    bool same = true;
    for (int k = 0; k < count && same; k++) same = a->name_inst_table[k] == constants[k];
    if (same) return i;
  }
  return -1;
}

int init_act_vect(FILE* fp, PlanAction** list) {
  RvR.input_plan_min_start = 1000000.0f;
  RvR.input_plan_max_end = 0.0f;
  printf("\n Load input plan:\n");
  int count = 0;
  int line_no = 0;
  float start = 0.0f;  // a first line without a start time starts at 0
  std::string line;
  int c;
  for (;;) {
    // One whole line, however long.
    line.clear();
    while ((c = fgetc(fp)) != EOF && c != '\n') line.push_back((char)c);
    if (c == EOF && line.empty()) break;
    line_no++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& ch : line) ch = (char)toupper((unsigned char)ch);
    // Comment lines; the quality-mode header also has some that start with
    // a blank.
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) first++;
    if (line.empty() || line[first] == ';') continue;

    const char* p = line.c_str();
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      start = plan_number(p, line_no, line, "start time");
      p += colon + 1;
    }
    while (is_blank(*p) || *p == '(') p++;
    if (*p == '\0' || *p == ';') continue;

    std::string name = next_token(p);
    bool has_constants = true;
    if (!name.empty() && name.back() == ')') {
      name.pop_back();
      has_constants = false;
    }
    if (name.empty()) tav_fatal(stdout, 1, "init_act_vect: opname not found\n");

    int constants[MAX_INPUT_PLAN_CONSTANTS];
    int num_constants = 0;
    if (has_constants) {
      for (;;) {
        std::string token = next_token(p);
        const size_t close = token.find(')');
        if (close != std::string::npos) {
          p -= token.size() - close;  // back to the ")"
          token.resize(close);
        }
        if (token.empty()) tav_fatal(stdout, 1, "init_act_vect: ')' not found\n");
        if (num_constants == MAX_INPUT_PLAN_CONSTANTS) {
          tav_fatal(stdout, 1, "\ninit_act_vect: more than %d constants on line %d: %s\n\n", MAX_INPUT_PLAN_CONSTANTS,
                    line_no, line.c_str());
        }
        constants[num_constants++] = get_index_of_constant(token.data());
        while (*p == ' ') p++;
        if (*p == ')') {
          p++;
          break;
        }
      }
    }

    float duration = 1.0f;
    if (const char* open = strchr(p, '[')) {
      if (const char* close = strchr(open + 1, ']')) {
        const std::string text(open + 1, (size_t)(close - open - 1));
        bool empty = true;
        for (char ch : text) empty = empty && is_space(ch);
        duration = empty ? 0.0f : plan_number(text.c_str(), line_no, line, "duration");
      }
    }

    const int a = get_action_index(name.c_str(), constants, num_constants);
    if (a == -1) {
      printf("\n\naction not found in gef_conns\n\n");
      continue;
    }
    if (start < RvR.input_plan_min_start) RvR.input_plan_min_start = start;
    if (start + duration > RvR.input_plan_max_end) RvR.input_plan_max_end = start + duration;
    store_action_vect(list, a, -1, start, duration);
    RvR.num_input_plan_actions++;
    count++;
    RvR.input_plan_act_count[a]++;
  }
  printf("\n");
  char buf[NAME_BUF_SIZE];
  for (const PlanAction* n = *list; n != nullptr; n = n->next) {
    printf("\n %.4f: %s", n->start_time, print_op_name_string(n->act_pos, buf));
    printf(" [D:%.4f; C:%.4f]", n->duration, n->cost);
  }
  printf("\n\n");
  return count;
}

int load_pddl2_plan(const char* path, PlanAction** list, int) {
  make_per_action_arrays();
  FILE* fp = fopen(path, "r");
  if (fp == nullptr) tav_fatal(stdout, 2, "\nRVR: can't find plan file %s ! \n\n", path);
  // A directory opens for reading but holds no lines: it is a plan file
  // that cannot be read, as is one whose reading fails.
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode))
    tav_fatal(stdout, 2, "\nRVR: can't read plan file %s: %s ! \n\n", path, strerror(EISDIR));
  const int n = init_act_vect(fp, list);
  if (ferror(fp)) tav_fatal(stdout, 2, "\nRVR: can't read plan file %s: %s ! \n\n", path, strerror(errno));
  RvR.stored_plan_length = n;
  fclose(fp);
  RvR.init_plan_mode = 5;
  const float p = RvR.input_plan_percentage_limit;
  if (p > 0) {
    RvR.input_plan_time_limit =
        p >= 1 ? RvR.input_plan_max_end : p * (RvR.input_plan_max_end - RvR.input_plan_min_start);
  }
  return n;
}
