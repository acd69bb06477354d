// The lines of a temporal plan file as they are written from the action
// graph: one line per plan action (a split action is one line, described by
// its end part), with the start and duration the file gives it. The
// temporal writer writes them; the "-quality" mode keeps them and writes
// them at its deadline, so that every mode writes a plan with the same
// times.
#pragma once

#include <vector>

#include "graph/graph_records.h"

// One line of a temporal plan file.
struct TemporalLine {
  ActionNode* node;  // the node the line describes: for a split action its end part's
  int level;         // the level of the line's own action: for a split action its start part's
  double start;      // the start as written
  float duration;
  bool split;        // placed in a slot of the split-action schedule
};

// The lines for levels 0 .. n - 1 of the graph, in level order, with their
// times; nothing is printed or written. A start part without its end part
// gives no line. Without split actions the starts are the graph's own, so the
// graph is to be re-timed with the separations first, as the writers do.
std::vector<TemporalLine> temporal_lines(int n);

// The node of the end part that belongs with the start part at level l,
// searched in the levels above it; none when it is missing.
ActionNode* find_end_part(int l);
