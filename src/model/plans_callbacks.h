// Calls of the ground-model analysis into the plans module's diagnostic
// dumps (display level 122), defined by the plans module.
#pragma once

void print_efconn();
void print_cond_efconn();
void print_numeric_effect();
void print_numeric_cond_effect();
