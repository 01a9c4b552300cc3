// The engine's start-up for the fuzz targets that call its modules directly: the option
// table, the constant tables and the evaluation's tables and caches for one thread.
#pragma once

void fuzz_engine_init();
