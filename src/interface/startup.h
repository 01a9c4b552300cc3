// The constant tables of the board, move, score and search modules, built once at
// start-up before anything reads them (no module builds a table or asks the processor in
// a static initialiser, before main). The engine, the developer tool, the benchmarks and
// the tests all build them through this one function, so the order lives in one place.
#pragma once

// Geometry, piece codes, rank sets, piece values, distances, attack tables, make's
// castling table, the hash keys, the network evaluation's inference code (AVX2 or
// portable, by the processor) with the built-in network, and the search's late-move
// reductions, in that order (each step reads the ones before); last, the evaluation asks
// the processor for its population-count instruction.
// The option table must already be initialised.
void startup_tables_init();

// The evaluation's share of the deferred initialisation: the per-thread caches of the
// evaluation for NumberThreads threads, the piece-square table and the evaluation's
// weights and tables, all read from the current options.
void startup_eval_init();

// What every setoption line re-reads: the pawn and material weights, the book (closed,
// then opened again when "OwnBook" asks for it), the piece-square table and the
// evaluation's weights and tables. The developer tool's bench runs it after its options.
void startup_parameters_reread();
