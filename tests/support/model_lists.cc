#include "support/model_lists.h"

#include <cstdlib>

int32_t* copy_list(const std::vector<int32_t>& l, size_t room) {
  auto* p = static_cast<int32_t*>(calloc(l.size() + room + 1, sizeof(int32_t)));
  for (size_t i = 0; i < l.size(); i++) p[i] = l[i];
  return p;
}

SpecialFacts* special_facts(const std::vector<int32_t>& overall, const std::vector<int32_t>& end,
                            const std::vector<int32_t>& add_start, const std::vector<int32_t>& del_start) {
  auto* sf = static_cast<SpecialFacts*>(calloc(1, sizeof(SpecialFacts)));
  sf->PC_overall = copy_list(overall);
  sf->num_PC_overall = (int)overall.size();
  sf->PC_end = copy_list(end);
  sf->num_PC_end = (int)end.size();
  sf->A_start = copy_list(add_start);
  sf->num_A_start = (int)add_start.size();
  sf->D_start = copy_list(del_start);
  sf->num_D_start = (int)del_start.size();
  return sf;
}
