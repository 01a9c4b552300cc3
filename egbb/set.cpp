// Opening a directory's tables and reading a position's code.

#include "set.h"

int table_set_load(table_set_t* set, const char dir[]) {
    // Closing comes first, so a null dir leaves the set with no tables from an earlier load.
    table_set_close(set);
    if (dir == nullptr) return 0;
    int opened = 0;
    for (int id = 0; id < TableCount; id++) {
        char path[4096], why[256];
        if (!table_path(dir, id, path, sizeof(path))) continue;
        // A table that fails to open is not counted and the reason is dropped; the loop goes on.
        if (table_open(path, id, &set->table[id], why, sizeof(why))) opened++;
    }
    return opened;
}

void table_set_close(table_set_t* set) {
    for (mapped_table_t& table : set->table) table_close(&table);
}

int table_set_code(const table_set_t* set, const men_t* men) {
    place_t place = index_place(men);
    if (place.table < 0) return CodeNoTable;
    const mapped_table_t* table = &set->table[place.table];
    if (table->values == nullptr) return CodeNoTable;
    // Side 0's codes come first, then side 1's: side 1 with index 5 reads entry per_side + 5.
    return table->values[(uint64_t)place.side * table->per_side + place.index];
}
