// Plan files. Three writers share the commented header: the STRIPS writer
// (domains without durative actions), the quality-mode writer and the
// temporal writer; each numbers its files with a counter of its own.
//
// A plan file is written to a temporary file in its folder and renamed over
// the old file once complete, so a run that is killed while writing never
// leaves half a plan or loses the previous one. Every write is checked: a
// plan that cannot be stored ends the run with status 1.
#include <fcntl.h>
#include <libgen.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/makespan.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "graph/time.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "plans/diagnostics.h"
#include "plans/listings.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "plans/written_lines.h"

extern char** environ;

QualityModePlanInfo plan_info_for_quality_mode;

namespace {

enum class Writer { Strips, Quality, Temporal, Pop };

// The plan file the last call wrote (the console names it).
std::string last_written_name;

int strips_counter = 0;
int quality_counter = 0;
int temporal_counter = 0;
int pop_counter = 0;

// Longest plan file name.
constexpr size_t kMaxFileName = 255;

// Source positions reported when a writer cannot open its file.
int open_error_site(Writer w) {
  switch (w) {
    case Writer::Strips: return 3246;
    case Writer::Quality: return 3011;
    case Writer::Pop: return 2042;
    default: return 2610;
  }
}

// POSIX dirname / basename of a copy of `path`.
std::string path_part(const char* path, bool dir) {
  std::vector<char> copy(path, path + strlen(path) + 1);
  return dir ? dirname(copy.data()) : basename(copy.data());
}

// The plan file name of writer `w` for its k-th file; a name longer than
// kMaxFileName ends the run.
std::string plan_file_name(Writer w, const char* problem, int k) {
  // Partial-order files are numbered in every mode.
  const bool numbered = RvR.modality == 3 || w == Writer::Pop;
  std::string name;
  if (RvR.out_given) {
    name = gcmd_line.out_file_name;
    if (numbered) name += "_" + std::to_string(k);
    name += ".SOL";
  } else {
    name = path_part(problem, true) + "/plan_" + path_part(problem, false);
    if (numbered) name += "_" + std::to_string(k);
    else if (w != Writer::Temporal) name += "_1";
    name += ".SOL";
  }
  if (name.size() > kMaxFileName)
    tav_fatal(stdout, 1, "\nTAV: the plan file name %s is longer than %zu characters\n", name.c_str(), kMaxFileName);
  return name;
}

// User text for a header comment: a control character would end the
// comment line, so each becomes a blank.
std::string comment_text(const char* text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s)
    if ((unsigned char)c < 0x20 || c == 0x7f) c = ' ';
  return s;
}

void write_header(FILE* fp, Writer w, const char* problem, double t) {
  fprintf(fp, "\n; Version %s", TAV_VERSION);
  fprintf(fp, "\n; Seed %d", seed);
  fprintf(fp, "\n; Command line: %s", comment_text(gcomm_line).c_str());
  fprintf(fp, "\n; Problem %s", comment_text(problem).c_str());
  if (w == Writer::Strips) fprintf(fp, "\n; Actions having STRIPS duration");
  if (t < 0) {
    times(&glob_end_time);
    gtotal_time = DeltaTime(glob_start_time, glob_end_time);
  }
  if (RvR.num_solutions == 1) {
    RvR.first_solution_cpu_time = gtotal_time;
    printf("\n first_solution_cpu_time: %.2f ", RvR.first_solution_cpu_time);
  }
  fprintf(fp, "\n; Time %.2f", gtotal_time);
  if (RvR.modality == 2) fprintf(fp, "\n; Plan generation time %.2f", RvR.plan_generation_time);
  fprintf(fp, "\n; Search time %.2f", t < 0 ? 0.0 : t);
  const float parsing = gtempl_time + greach_time + grelev_time + gconn_time + gnum_time;
  fprintf(fp, "\n; Parsing time %.2f", parsing);
  fprintf(fp, "\n; Mutex time %.2f", gmutex_total_time);

  const bool quality_sizes = w == Writer::Quality || (w == Writer::Strips && RvR.modality == 2);
  const char* end = w == Writer::Temporal ? "\n\n" : "\n";
  if (!RvR.has_metric && !RvR.durative_actions && !RvR.numeric_problem) {
    fprintf(fp, "\n; NrActions %d%s", quality_sizes ? plan_info_for_quality_mode.num_actions : RvR.num_plan_actions,
            end);
  } else if (RvR.metric_is_total_time) {
    fprintf(fp, "\n; MakeSpan %.2f%s", quality_sizes ? plan_info_for_quality_mode.duration : RvR.curr_plan_duration,
            end);
  } else {
    fprintf(fp, "\n; MetricValue %.2f\n",
            quality_sizes ? plan_info_for_quality_mode.plan_quality : RvR.curr_plan_quality);
  }
  if (RvR.input_plan_given == 1) {
    if (w == Writer::Quality) fprintf(fp, "; Distance from input plan: %d\n ", RvR.plan_distance);
    else fprintf(fp, "; Distance from input plan: %d \n", RvR.plan_distance);
    if (RvR.input_plan_time_limit > 0) {
      fprintf(fp, "; Num Marked Actions: %d ; Num NOT Marked Actions: %d ; Remaining actions %d \n",
              RvR.num_marked_actions, RvR.num_not_marked_actions,
              RvR.num_plan_actions - RvR.num_marked_actions - RvR.num_not_marked_actions);
    }
  }
  fprintf(fp, "\n");
}

// " (NAME C1 C2)" of a plan action: a split part is named by the split
// action it belongs to; ")" alone for an action without template.
void write_action_name(FILE* fp, int a) {
  if (RvR.actions_split && a >= gnum_op_conn) a = gef_conn[a].op;
  const Action* act = a >= 0 && a < gnum_op_conn ? gop_conn[a].action : nullptr;
  if (act != nullptr && (act->norm_operator != nullptr || act->pseudo_action != nullptr)) {
    fprintf(fp, " (%s", act->name);
    for (int j = 0; j < act->num_name_vars; j++) fprintf(fp, " %s", gconstants[act->name_inst_table[j]]);
  }
  fprintf(fp, ")");
}

void write_strips_body(FILE* fp) {
  // "-quality" writes the plan it keeps (its listing and header describe
  // it), not the latest plan the search saved.
  const PlanAction* plan = RvR.modality == 2 ? kept_quality_plan() : RvR.plan_actions;
  for (const PlanAction* p = plan; p != nullptr; p = p->next) {
    if (is_artificial_action(p->act_pos)) continue;
    fprintf(fp, "%.0f:  ", p->start_time);
    write_action_name(fp, p->act_pos);
    fprintf(fp, " [1]\n");
  }
}

void write_quality_body(FILE* fp) {
  for (const PlanAction* p = RvR.temporal_plan_actions; p != nullptr; p = p->next) {
    // A split action is one line, its end part's (as the temporal writer
    // gives it); the start part is not an action of the domain on its own.
    if (RvR.actions_split && p->act_pos >= 0 && p->act_pos < gnum_ef_conn &&
        gef_conn[p->act_pos].split_mark == SPLIT_MARK_START)
      continue;
    fprintf(fp, "%.4f:  ", p->start_time);
    write_action_name(fp, p->act_pos);
    fprintf(fp, " [%.4f]\n", p->duration);
  }
  fprintf(fp, "\n\n");
}

// ---- Temporal plan body -------------------------------------------------------

float node_start(const ActionNode& n) { return n.time_f - get_action_time(n.position, *n.level); }

// Times of the levels' actions recomputed in level order before writing.
void recompute_plan_times(bool announce = true) {
  if (announce) printf("\n Recompute start times\n");
  compress_plan();
  for (int i = 0; i < RvR.curr_plan_length && i <= MAX_PLAN_LENGTH; i++) {
    prop_level_index[i] = 1;
    GraphLevel* l = vectlevel[i];
    if (l == nullptr || l->action.position < 0) continue;
    propagation_time(&l->action, (float)RvR.time_tolerance);
    prop_level_index[i] = -1;
  }
}

void write_items(FILE* fp, const int32_t* list, int n, bool precondition, const char* open, const char* close) {
  char buf[NAME_BUF_SIZE];
  for (int i = 0; i < n; i++) {
    const int f = list[i];
    fprintf(fp, "%s", open);
    if (f >= 0) {
      fprintf(fp, "%s", print_ft_name_string(f, buf));
    } else {
      RvR.print_numeric_values = 1;
      buf[0] = '\0';
      if (precondition) print_cvar_string(-f, buf);
      else print_numeric_ft_string(-f, buf, gcomp_var_effects);
      RvR.print_numeric_values = 0;
      fprintf(fp, "%s", buf);
    }
    fprintf(fp, "%s", close);
  }
}

}  // namespace

void store_action_metada(FILE* fp, ActionNode* node, float start) {
  const int a = node->position;
  const int level = *node->level;
  char buf[NAME_BUF_SIZE];
  fprintf(fp, ";;(:metadata <Action>");
  fprintf(fp, "<Name>%s</Name>", print_op_plain_name_string(a, buf));
  fprintf(fp, "<When>%.4f</When>", start);
  fprintf(fp, "<Duration>%.3f</Duration>", get_action_time(a, level));
  fprintf(fp, "<Cost>%.3f</Cost>", get_action_cost(a, level, nullptr));
  fprintf(fp, "<Id>%d</Id>", level + 1);
  const int op = RvR.actions_split && a >= gnum_op_conn ? gef_conn[a].op : a;
  const Action* act = op >= 0 && op < gnum_op_conn ? gop_conn[op].action : nullptr;
  if (act != nullptr && act->num_name_vars > 0) {
    fprintf(fp, "<Parent>%s</Parent>", gconstants[act->name_inst_table[0]]);
    fprintf(fp, "<Student>%s</Student>", gconstants[act->name_inst_table[0]]);
  }
  bool any = false;
  for (int j = 0; j < level; j++) {
    const GraphLevel* l = vectlevel[j];
    if (l == nullptr || l->action.position < 0 || is_artificial_action(l->action.position)) continue;
    if (get_constraint_type(l->action.position, j, a, level) == ORDER_NONE) continue;
    if (!any) fprintf(fp, "<Predecessors>");
    any = true;
    fprintf(fp, "<Predecessor>%d</Predecessor>", j + 1);
  }
  fprintf(fp, any ? "</Predecessors>" : "<Predecessors />");
  const EfConn& e = gef_conn[a];
  fprintf(fp, "<Preconds>");
  write_items(fp, e.PC, e.num_PC, true, "<Prec>", "</Prec>");
  fprintf(fp, "</Preconds>");
  if (e.sf != nullptr) {
    const SpecialFacts& sf = *e.sf;
    struct Part {
      const char* tag;
      const int32_t* list;
      int n;
      bool precondition;
    } parts[] = {{"OverallPreconds", sf.PC_overall, sf.num_PC_overall, true},
                 {"EndPreconds", sf.PC_end, sf.num_PC_end, true},
                 {"StartPositiveEffects", sf.A_start, sf.num_A_start, false},
                 {"StartNegativeEffects", sf.D_start, sf.num_D_start, false}};
    for (const Part& p : parts) {
      if (p.n == 0) continue;
      fprintf(fp, "<%s>", p.tag);
      write_items(fp, p.list, p.n, p.precondition, p.precondition ? "<Prec>" : "<Eff>",
                  p.precondition ? "</Prec>" : "</Eff>");
      fprintf(fp, "</%s>", p.tag);
    }
  }
  fprintf(fp, "<PositiveEffects>");
  write_items(fp, e.A, e.num_A, false, "<Eff>", "</Eff>");
  fprintf(fp, "</PositiveEffects><NegativeEffects>");
  write_items(fp, e.D, e.num_D, false, "<Eff>", "</Eff>");
  fprintf(fp, "</NegativeEffects>");
  fprintf(fp, "</Action>)");
}

namespace {

// A start part without its end part would leave an action out of the plan
// file: an internal error, found before the file is opened.
void check_split_parts(int n) {
  for (int l = 0; l < n && l <= MAX_PLAN_LENGTH; l++) {
    const GraphLevel* level = vectlevel[l];
    if (level == nullptr || level->action.position < 0) continue;
    const int a = level->action.position;
    if (gef_conn[a].split_mark != SPLIT_MARK_START || find_end_part(l) != nullptr) continue;
    char buf[NAME_BUF_SIZE];
    tav_fatal(stdout, 1, "Error: end of splitted action %s [%d] not found.\n", print_op_name_string(a, buf), a);
  }
}

// The makespan of the lines as written: the latest written start plus
// written duration.
double written_end_of_lines(const std::vector<TemporalLine>& lines) {
  long long end = 0;
  for (const TemporalLine& line : lines)
    end = std::max(end, written_time_units(line.start) + written_time_units((double)line.duration));
  return (double)end / 10000.0;
}

// The current plan's duration and quality become those of the plan as
// written, ending at `end`: the makespan, and the metric with its
// total-time read as that makespan. A quality that is not the metric's
// value at the goal level (no numeric metric: the sum of the action costs)
// reads no time and stays.
void take_written_figures(double end) {
  RvR.curr_plan_duration = (float)end;
  if (RvR.numeric_problem && goptimization_exp >= 0) {
    const float q = metric_value_at_end_time((float)end);
    RvR.curr_plan_quality = RvR.maximize ? -q : q;
  }
}

void write_temporal_body(FILE* fp, const std::vector<TemporalLine>& lines) {
  for (const TemporalLine& line : lines) {
    ActionNode* node = line.node;
    if (line.split) printf("\n\n USE SPLITTED ACTIONS \n\n");
    fprintf(fp, "%.4f:  ", line.start);
    write_action_name(fp, node->position);
    fprintf(fp, " [%.4f]", line.duration);
    if (node->input_plan_act) fprintf(fp, " ;; InputAct ");
    if (RvR.xml_addition_info == 2) store_action_metada(fp, node, (float)line.start);
    fprintf(fp, "\n");
  }
  fprintf(fp, "\n\n");
}

// ---- Files ----------------------------------------------------------------------

[[noreturn]] void cannot_open(Writer w, const std::string& name) {
  printf("\n\n\nError opening output file: %s", name.c_str());
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "TavOutput", open_error_site(w),
            "\nCannot open file! \n Please check the write permission\n");
}

// Mode of a new file: what the process's umask leaves of 0666.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A temporary file in the folder of `name`; its path is left in *tmp.
FILE* open_temporary(const std::string& name, std::string* tmp) {
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  *tmp = std::string(dirname(path.data())) + "/.tav-plan-XXXXXX";
  std::vector<char> pattern(tmp->begin(), tmp->end());
  pattern.push_back('\0');
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  *tmp = pattern.data();
  fchmod(fd, new_file_mode());
  FILE* fp = fdopen(fd, "w");
  if (fp == nullptr) {
    close(fd);
    unlink(tmp->c_str());
  }
  return fp;
}

// Outcome of committing a temporary file.
enum class Commit { Done, WriteFailed, RenameFailed };

// Closes the temporary file and renames it to `name`; on failure the
// temporary file is removed and errno tells why.
Commit commit_file(FILE* fp, const std::string& tmp, const std::string& name) {
  Commit result = fflush(fp) == 0 && !ferror(fp) ? Commit::Done : Commit::WriteFailed;
  int saved = errno;
  if (fclose(fp) != 0 && result == Commit::Done) {
    result = Commit::WriteFailed;
    saved = errno;
  }
  if (result == Commit::Done && rename(tmp.c_str(), name.c_str()) != 0) {
    result = Commit::RenameFailed;
    saved = errno;
  }
  if (result != Commit::Done) unlink(tmp.c_str());
  errno = saved;
  return result;
}

// Copies the written plan file byte for byte to the "-out" name, through a
// temporary file as well.
void copy_to_out_name(const std::string& from) {
  const std::string to = gcmd_line.out_file_name;
  FILE* in = fopen(from.c_str(), "rb");
  std::string tmp;
  FILE* out = in != nullptr ? open_temporary(to, &tmp) : nullptr;
  bool ok = out != nullptr;
  if (ok) {
    char block[8192];
    size_t n;
    while (ok && (n = fread(block, 1, sizeof block, in)) > 0) ok = fwrite(block, 1, n, out) == n;
    ok = ok && !ferror(in);
    const int saved = errno;
    if (ok) ok = commit_file(out, tmp, to) == Commit::Done;
    else {
      fclose(out);
      unlink(tmp.c_str());
      errno = saved;
    }
  }
  const int saved = errno;
  if (in != nullptr) fclose(in);
  if (!ok) tav_fatal(stdout, 1, "\nTAV: cannot copy the plan file %s to %s: %s\n", from.c_str(), to.c_str(), strerror(saved));
}

// Runs the external validator on the written plan and waits for it. The
// program is started directly with its argument list; without a home
// directory there is no program to start.
void run_validator(const std::string& plan) {
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    printf("\n\nThe plan validator is not run: HOME is not set.\n");
    fflush(stdout);
    return;
  }
  std::string program = std::string(home) + "/Validator/validate";
  std::vector<std::string> args = {program, "-v", "-t", "0.002", gops_file_name, gfct_file_name, plan};
  printf("\n\n$HOME/Validator/validate");
  for (size_t i = 1; i < args.size(); i++) printf(" %s", args[i].c_str());
  printf("\n");
  fflush(stdout);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// False when a partial order cut short by the CPU limit leaves nothing to
// write (nothing is written then).
bool write_plan_file(Writer w, int n, const char* problem, double t) {
  int* counter = w == Writer::Strips    ? &strips_counter
                 : w == Writer::Quality ? &quality_counter
                 : w == Writer::Pop     ? &pop_counter
                                        : &temporal_counter;
  // "-quality" writes the order of the plan it keeps, and a file that holds
  // it already is not written again under the next number.
  const bool kept_order = w == Writer::Pop && RvR.modality == 2;
  if (kept_order && kept_partial_order_written()) return true;
  if (kept_order && !kept_partial_order_complete()) return false;
  const std::string* order = nullptr;
  if (w == Writer::Pop && !kept_order) {
    order = plan_file_partial_order();
    if (order == nullptr) return false;
  }
  const int k = ++*counter;
  // The temporal writer knows its lines, with their times, before the
  // header: the header's size line gives the makespan and the metric of the
  // plan as written, and so do the figures the run reports afterwards.
  std::vector<TemporalLine> lines;
  if (w == Writer::Temporal && t >= 0) {
    if (!RvR.actions_split) recompute_plan_times();
    check_split_parts(n);
    lines = temporal_lines(n);
    take_written_figures(written_end_of_lines(lines));
  }
  const std::string name = plan_file_name(w, problem, k);
  std::string tmp;
  FILE* fp = open_temporary(name, &tmp);
  if (fp == nullptr) cannot_open(w, name);
  if (w != Writer::Pop) write_header(fp, w, problem, t);
  if (w == Writer::Pop) {
    // The ordered pairs alone: no header, no validator.
    fputs(kept_order ? kept_partial_order().c_str() : order->c_str(), fp);
  } else if (t < 0) {
    fprintf(fp, "\nno solution");
    if (w != Writer::Strips) fprintf(fp, "\n\n");
  } else if (w == Writer::Strips) {
    write_strips_body(fp);
  } else if (w == Writer::Quality) {
    write_quality_body(fp);
  } else {
    write_temporal_body(fp, lines);
  }
  // A name that cannot take the file counts as a file that cannot be
  // opened.
  const Commit done = commit_file(fp, tmp, name);
  if (done == Commit::RenameFailed) cannot_open(w, name);
  if (done == Commit::WriteFailed)
    tav_fatal(stdout, 1, "\nTAV: cannot write the plan file %s: %s\n", name.c_str(), strerror(errno));
  last_written_name = name;
  if (kept_order) mark_kept_partial_order_written();
  if (t >= 0) mark_quality_plan_held(false);
  if (RvR.out_given) copy_to_out_name(name);
  // The verdict "no solution" is no plan to validate.
  if (RvR.validate && t >= 0 && w != Writer::Pop) run_validator(name);
  return true;
}

}  // namespace

const char* last_plan_file_name() { return last_written_name.c_str(); }

bool written_plan_times_hold() {
  if (!RvR.durative_actions) return true;
  if (RvR.actions_split) {
    // The split-action writer puts its lines in slots after the graph's
    // starts: the starts it writes are checked against the windows.
    for (const TemporalLine& line : temporal_lines(RvR.curr_plan_length)) {
      const long long start = written_time_units(line.start);
      if (!written_start_fits_windows(line.node, start)) return false;
      const ActionNode* own = &vectlevel[line.level]->action;
      if (own != line.node && !written_start_fits_windows(own, start)) return false;
    }
    return true;
  }
  recompute_plan_times(false);
  reset_propagation_vect();
  if (RvR.num_unsup_fact + RvR.num_treated_c_l + RvR.num_unsup_num_fact + RvR.num_unsup_tmd_facts != 0)
    return false;
  // A start that prints below zero with four decimals is no plan either.
  for (int i = 0; i < RvR.curr_plan_length && i < MAX_PLAN_LENGTH; i++) {
    const GraphLevel* l = vectlevel[i];
    if (l == nullptr || l->action.position < 0) continue;
    if ((double)node_start(l->action) <= -0.00005) return false;
  }
  return true;
}

void store_strips_plan(int n, const char* problem_name, double t) { write_plan_file(Writer::Strips, n, problem_name, t); }

void store_temporal_plan_for_quality_mode(const char* problem_name, double t) {
  write_plan_file(Writer::Quality, 0, problem_name, t);
}

void store_temporal_plan(int n, const char* problem_name, double t) {
  write_plan_file(Writer::Temporal, n, problem_name, t);
}

bool store_pop(const char* problem_name) { return write_plan_file(Writer::Pop, 0, problem_name, 0.0); }

namespace {

// The plan file of the current plan as the run writes it without "-pop".
void store_plan_without_order(const char* problem, double search_time) {
  if (!RvR.durative_actions && RvR.xml_addition_info == 0) store_strips_plan(RvR.curr_plan_length, problem, search_time);
  else if (RvR.modality == 2) store_temporal_plan_for_quality_mode(problem, search_time);
  else store_temporal_plan(RvR.curr_plan_length, problem, search_time);
}

}  // namespace

void store_plan(double search_time) {
  if (RvR.noout || RvR.store_this_plan == 0) return;
  const char* problem = gcmd_line.fct_file_name;
  // "No solution" has no orderings to write: it goes through the plan
  // writers as without "-pop".
  if (RvR.pop && search_time >= 0) {
    if (store_pop(problem)) return;
    // Past the CPU limit the plan is not lost for want of its order: it is
    // written as without "-pop", and the run ends at the next reading of the
    // clock, as the limit has it.
    store_plan_without_order(problem, search_time);
    printf("\nThe CPU limit was reached while the partial order of the plan was computed: %s holds the plan, "
           "not its partial order.\n",
           last_written_name.c_str());
    fflush(stdout);
    return;
  }
  store_plan_without_order(problem, search_time);
}

namespace {
bool quality_plan_held = false;
}  // namespace

void mark_quality_plan_held(bool held) { quality_plan_held = held; }

bool quality_plan_is_held() { return quality_plan_held; }

void store_held_quality_plan(double search_time) {
  if (!quality_plan_held || RvR.modality != 2) return;
  // An equal plan with fewer actions may have been judged last (not to be
  // written); the kept plan is still the best one.
  RvR.store_this_plan = 1;
  store_plan(search_time);
  // With "-noout" nothing is written, and nothing is left to write.
  quality_plan_held = false;
}

void retime_plan_as_written() {
  if (!RvR.durative_actions && RvR.xml_addition_info == 0) return;
  if (RvR.actions_split) return;
  recompute_plan_times(false);
  reset_propagation_vect();
}

void take_written_plan_figures() {
  if (!RvR.durative_actions && RvR.xml_addition_info == 0) return;
  if (RvR.modality == 2) take_written_figures(written_plan_end(quality_plan_lines(RvR.curr_plan_length)));
  else take_written_figures(written_end_of_lines(temporal_lines(RvR.curr_plan_length)));
}

void hold_current_plan_for_quality_mode() {
  save_curr_temporal_plan(RvR.curr_plan_length, &RvR.temporal_plan_actions);
  // The figures of the kept plan are those of its file.
  if (RvR.durative_actions || RvR.xml_addition_info != 0)
    take_written_figures(written_plan_end(RvR.temporal_plan_actions));
  plan_info_for_quality_mode.num_actions = plan_action_count(RvR.temporal_plan_actions);
  plan_info_for_quality_mode.exec_cost = RvR.curr_plan_quality;
  plan_info_for_quality_mode.duration = RvR.curr_plan_duration;
  plan_info_for_quality_mode.plan_quality = RvR.curr_plan_quality;
}
