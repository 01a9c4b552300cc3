// A set of open 4-men tables, one slot per material: the library's loaded tables, and the
// generator's finished ones that later tables read for their promotions.
#pragma once

#include "file.h"
#include "index.h"
#include "men.h"

struct table_set_t {
    mapped_table_t table[TableCount];
};

// Closes what the set holds, then opens every table file in dir that passes its checks;
// returns how many it opened.
int table_set_load(table_set_t* set, const char dir[]);
// Closes every table of the set.
void table_set_close(table_set_t* set);
// CodeNoTable: the position's material has no open table.
const int CodeNoTable = -1;

// The code of a 4-men position that satisfies men_is_placed, or CodeNoTable.
int table_set_code(const table_set_t* set, const men_t* men);
