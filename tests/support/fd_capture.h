// Redirects one of the test process's own descriptors (0 or 1) to a pipe for the
// duration of a test, so in-process code that reads stdin or writes stdout can be checked.
#pragma once

#include <string>

struct fd_capture_t {
    int target = -1;     // the descriptor replaced (0 or 1)
    int saved = -1;      // a copy of the original descriptor
    int other_end = -1;  // our end of the pipe: write end for fd 0, read end for fd 1
};

bool fd_capture_begin(fd_capture_t* capture, int target);
void fd_capture_end(fd_capture_t* capture);
// For a captured fd 0: bytes the code under test will read.
bool fd_capture_feed(fd_capture_t* capture, const std::string& bytes);
// For a captured fd 1: everything written so far (non-blocking drain).
std::string fd_capture_drain(fd_capture_t* capture);
