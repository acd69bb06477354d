/*
 * Defines the driver's global settings, file names and process-time stamps, with helpers for
 * presetting verbosity, printing the usage heading and measuring CPU time.
 */
#include "driver/utilities.h"

#include <cstdio>
#include <cstring>

CmdLine gcmd_line;
RvRSettings RvR;

char gcomm_line[512];
int seed;
char gops_file_name[256];
char gfct_file_name[256];
struct tms glob_start_time;
struct tms glob_end_time;

void initialize_preset_values() { RvR.verbose = 1; }

void tav_usage() { printf("\n%s SETTINGS:\n", "TAV-qx-1.4"); }

bool process_command_line(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return false;
}

// For example, 150 user ticks plus 50 system ticks give 2.00 seconds.
float DeltaTime(struct tms start, struct tms end) {
  return (float)(((double)(end.tms_utime - start.tms_utime) +
                  (double)(end.tms_stime - start.tms_stime)) / 100.0);
}
