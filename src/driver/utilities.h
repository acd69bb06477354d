// Settings of a run, the command line, and the run-time utilities of the
// driver: process-time stamps, phase times and the pre-processing limits.
#pragma once

#include <sys/times.h>

#include <cstdint>

// File names, front-end display level and pre-processing limits given on
// the command line.
struct CmdLine {
  char path[256];
  char ops_file_name[256];
  char fct_file_name[256];
  int32_t info_level;
  int32_t max_plan_length;
  float max_cpu_time;
  float optimization_cpu_time;
  char out_file_name[256];
  char input_plan_file_name[256];
};

// Every tunable parameter of the search, the problem flags found during
// preprocessing and the run state shared by the later subsystems.
struct RvRSettings {
  uint8_t verbose;
  int32_t info_search;
  int32_t modality;
  int32_t num_solutions_wanted;
  int32_t dummy_pred_index;
};

extern CmdLine gcmd_line;
extern RvRSettings RvR;

// Driver globals.
extern char gcomm_line[512];
extern int seed;
extern char gops_file_name[256];
extern char gfct_file_name[256];
extern struct tms glob_start_time;
extern struct tms glob_end_time;

void initialize_preset_values();
bool process_command_line(int argc, char** argv);
void tav_usage();

// CPU seconds (user + system ticks, 100 per second) between two stamps.
float DeltaTime(struct tms start, struct tms end);
