// Death-test helper for fatal exits that print on standard output: the
// child sends standard output to standard error so the message can be matched.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#define EXPECT_FATAL(statement, status, regex)       \
  EXPECT_EXIT(                                       \
      {                                              \
        fflush(stdout);                              \
        dup2(2, 1);                                  \
        statement;                                   \
      },                                             \
      testing::ExitedWithCode(status), regex)
