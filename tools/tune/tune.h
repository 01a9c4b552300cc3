// varn-tune: fits the evaluation's parameter table to game results. Subcommands:
//   openings COUNT PLIES SEED FILE   random opening lines for the training games
//   filter IN OUT                    the quiet positions of a referee positions file
//   fit [flags] POSITIONS            the fit itself (tune_fit.h)
//   sprt ELO0 ELO1 FILE NAME1        the sequential test of a referee's game lines (tune_sprt.h)
#pragma once

// Prints "varn-tune: <message>" on standard error and returns 2.
int tune_usage_error(const char message[]);

// The engine's start-up for evaluating on `threads` threads (caches for each), once.
void tune_engine_init(int threads);
