// The network built into the engine: the bytes of a network file, embedded in the binary
// when it is built (network_builtin.cpp, from the file CMake's VARN_NETWORK names:
// networks/default.nnue unless the build says otherwise), so that the engine needs no
// file of its own. networks/README.md says how the file is chosen.
#pragma once

#include <cstddef>

#include "system/util.h"

// The whole file, header included, and its size in bytes.
const uint8* network_builtin_bytes(size_t* size);
