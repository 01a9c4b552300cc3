// Builds the engine's global tables in the start-up order for in-process tests:
// options (defaults), geometry, values, attacks, make's castling table, keys, Pst.
// Safe to call from every test; the work is done once.
#pragma once

void board_tables_init();
