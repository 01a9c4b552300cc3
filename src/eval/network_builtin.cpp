// The built-in network's bytes: the assembler copies the file in as it stands (.incbin),
// 64-byte aligned in the read-only data, between two labels that give its extent.
// VARN_NETWORK_FILE is the file's absolute path, set by the build for this file alone;
// this object is compiled without link-time optimisation, so that the labels reach the
// linker as the ordinary symbols they are.

#include "eval/network_builtin.h"

#ifndef VARN_NETWORK_FILE
#error "VARN_NETWORK_FILE must name the built-in network file"
#endif

asm(".pushsection .rodata\n"
    ".balign 64\n"
    ".globl varn_network_builtin_begin\n"
    ".hidden varn_network_builtin_begin\n"
    "varn_network_builtin_begin:\n"
    ".incbin \"" VARN_NETWORK_FILE
    "\"\n"
    ".globl varn_network_builtin_end\n"
    ".hidden varn_network_builtin_end\n"
    "varn_network_builtin_end:\n"
    ".popsection\n");

extern "C" const uint8 varn_network_builtin_begin[];
extern "C" const uint8 varn_network_builtin_end[];

const uint8* network_builtin_bytes(size_t* size) {
    *size = size_t(varn_network_builtin_end - varn_network_builtin_begin);
    return varn_network_builtin_begin;
}
