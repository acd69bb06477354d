#include "support/model_lists.h"

#include <cstdlib>

int32_t* copy_list(const std::vector<int32_t>& l, size_t room) {
  auto* p = static_cast<int32_t*>(calloc(l.size() + room + 1, sizeof(int32_t)));
  for (size_t i = 0; i < l.size(); i++) p[i] = l[i];
  return p;
}

void set_action_lists(EfConn& e, const std::vector<int32_t>& pc, const std::vector<int32_t>& add,
                      const std::vector<int32_t>& del) {
  e.PC = copy_list(pc);
  e.num_PC = (int)pc.size();
  e.A = copy_list(add);
  e.num_A = (int)add.size();
  e.D = copy_list(del);
  e.num_D = (int)del.size();
}

void fill_fact_lists(const std::vector<std::vector<std::set<int>>>& lists) {
  auto fill = [](const std::set<int>& s, int32_t** p, int32_t* n) {
    *p = copy_list(std::vector<int32_t>(s.begin(), s.end()), 4);
    *n = (int)s.size();
  };
  for (size_t f = 0; f < lists.size(); f++) {
    FtConn& ft = gft_conn[f];
    ft.position = (int)f;
    ft.fact_type = FT_ORDINARY;
    fill(lists[f][0], &ft.PC, &ft.num_PC);
    fill(lists[f][1], &ft.A, &ft.num_A);
    fill(lists[f][2], &ft.D, &ft.num_D);
  }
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
