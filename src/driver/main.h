// The planning job up to the search: command line, reading, grounding,
// analysis, mutex and reachability, and the first levels of the action
// graph. Ends the process itself on every failure and on the paths that
// finish without a search (usage, unreachable goals).
#pragma once

void prepare_search(int argc, char** argv);
