#include "grounding/records.h"
#include "plans/output.h"

#include <libgen.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "model/mutex.h"

extern char** environ;

QualityModePlanInfo plan_info_for_quality_mode;
char gpath_sol_file_name[256];

[[noreturn]] static void plans_not_available(const char* what) {
  tav_fatal(stderr, 1, "\nTAV: %s is not available in this build\n", what);
}

// ---------------------------------------------------------------------------
// Plan files. Three writers share the commented header: the STRIPS writer
// (domains without durative actions), the quality-mode writer and the
// temporal writer; each numbers its files with a counter of its own.

namespace {

enum class Writer { Strips, Quality, Temporal };

int strips_counter = 0;
int quality_counter = 0;
int temporal_counter = 0;

// Source positions reported when a writer cannot open its file.
int open_error_site(Writer w) {
  switch (w) {
    case Writer::Strips: return 3246;
    case Writer::Quality: return 3011;
    default: return 2610;
  }
}

// The plan file name of writer `w` for its k-th file.
std::string plan_file_name(Writer w, const char* problem, int k) {
  char name[256];
  int n;
  const bool numbered = RvR.modality == 3;
  if (RvR.out_given) {
    if (numbered) n = snprintf(name, sizeof name, "%s_%d.SOL", gcmd_line.out_file_name, k);
    else n = snprintf(name, sizeof name, "%s.SOL", gcmd_line.out_file_name);
  } else {
    char dir_copy[256];
    char base_copy[256];
    snprintf(dir_copy, sizeof dir_copy, "%s", problem);
    snprintf(base_copy, sizeof base_copy, "%s", problem);
    const char* dir = dirname(dir_copy);
    const char* base = basename(base_copy);
    if (numbered) n = snprintf(name, sizeof name, "%s/plan_%s_%d.SOL", dir, base, k);
    else if (w == Writer::Temporal) n = snprintf(name, sizeof name, "%s/plan_%s.SOL", dir, base);
    else n = snprintf(name, sizeof name, "%s/plan_%s_1.SOL", dir, base);
  }
  if (n < 0 || n >= (int)sizeof name)
    tav_fatal(stdout, 1, "\nTAV: the plan file name for %s is longer than 255 characters\n", problem);
  return name;
}

void write_header(FILE* fp, Writer w, const char* problem, double t) {
  fprintf(fp, "\n; Version %s", TAV_VERSION);
  fprintf(fp, "\n; Seed %d", seed);
  fprintf(fp, "\n; Command line: %s", gcomm_line);
  fprintf(fp, "\n; Problem %s", problem);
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
    fprintf(fp, "\n; NrActions %d%s",
            quality_sizes ? plan_info_for_quality_mode.num_actions : RvR.num_plan_actions, end);
  } else if (RvR.metric_is_total_time) {
    fprintf(fp, "\n; MakeSpan %.2f%s",
            quality_sizes ? plan_info_for_quality_mode.duration : RvR.curr_plan_duration, end);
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

// Copies the written file byte for byte to the "-out" name; the outcome is
// not checked.
void copy_to_out_name(const std::string& from) {
  FILE* in = fopen(from.c_str(), "rb");
  if (in == nullptr) return;
  FILE* out = fopen(gcmd_line.out_file_name, "wb");
  if (out != nullptr) {
    char block[8192];
    size_t n;
    while ((n = fread(block, 1, sizeof block, in)) > 0) fwrite(block, 1, n, out);
    fclose(out);
  }
  fclose(in);
}

// Runs the external validator on the written plan and waits for it.
void run_validator(const std::string& plan) {
  const char* home = getenv("HOME");
  std::string program = std::string(home != nullptr ? home : "") + "/Validator/validate";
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
    waitpid(pid, &status, 0);
  }
}

void write_plan_file(Writer w, const char* problem, double t) {
  int* counter = w == Writer::Strips ? &strips_counter : w == Writer::Quality ? &quality_counter : &temporal_counter;
  const int k = ++*counter;
  const std::string name = plan_file_name(w, problem, k);
  FILE* fp = fopen(name.c_str(), "w");
  if (fp == nullptr) {
    printf("\n\n\nError opening output file: %s", name.c_str());
    // A plan file that cannot be written is a failure: status 1, never 0.
    tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "TavOutput", open_error_site(w),
              "\nCannot open file! \n Please check the write permission\n");
  }
  write_header(fp, w, problem, t);
  if (t >= 0) {
    fclose(fp);
    plans_not_available("writing plan actions");
  }
  fprintf(fp, "\nno solution");
  if (w != Writer::Strips) fprintf(fp, "\n\n");
  fclose(fp);
  if (RvR.out_given) copy_to_out_name(name);
  if (RvR.validate) run_validator(name);
}

}  // namespace

void store_plan(double search_time) {
  if (RvR.noout || RvR.store_this_plan == 0) return;
  const char* problem = gcmd_line.fct_file_name;
  if (RvR.pop) plans_not_available("writing partial-order plan files");
  if (!RvR.durative_actions && RvR.xml_addition_info == 0) write_plan_file(Writer::Strips, problem, search_time);
  else if (RvR.modality == 2) write_plan_file(Writer::Quality, problem, search_time);
  else write_plan_file(Writer::Temporal, problem, search_time);
}
void load_pddl2_plan(char*, PlanAction**, int) { plans_not_available("reading input plans"); }
void save_curr_plan(int, PlanAction**) { plans_not_available("saving plans"); }
// Dumps of records that this build does not produce print nothing.
void print_parser_info_for_debug() {}
void print_mutex_result() {
  printf("\n\n Total mutex pairs between facts: %d", total_ft_ft_mutex);
  printf("\n Total mutex pairs between facts and actions: %d", total_ft_ef_mutex);
  printf("\n Total mutex pairs between actions: %d", total_ef_ef_mutex);
  printf("\n Total mutex pairs between actions and facts: %d", total_ef_ft_mutex);
  printf("\n Number of facts  : %d", gnum_ft_conn);
  printf("\n Number of actions: %d", gnum_ef_conn);
}
void print_matrs() {}
void print_efconn() {}
void print_cond_efconn() {}
void print_numeric_effect() {}
void print_numeric_cond_effect() {}
