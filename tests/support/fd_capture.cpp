/*
 * Swaps a standard descriptor for one end of a pipe and keeps the other end for the test, which
 * feeds or drains it between begin and end.
 */
#include "support/fd_capture.h"

#include <fcntl.h>
#include <unistd.h>

bool fd_capture_begin(fd_capture_t* capture, int target) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    capture->target = target;
    capture->saved = dup(target);
    if (target == 0) {
        dup2(ends[0], 0);
        close(ends[0]);
        capture->other_end = ends[1];
    } else {
        dup2(ends[1], target);
        close(ends[1]);
        capture->other_end = ends[0];
        // Without O_NONBLOCK the drain's last read would wait on an empty pipe, as the write end
        // stays open in target; now it fails and ends the loop.
        fcntl(capture->other_end, F_SETFL, fcntl(capture->other_end, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void fd_capture_end(fd_capture_t* capture) {
    if (capture->saved >= 0) {
        // dup2 also closes the pipe end that stood in for target.
        dup2(capture->saved, capture->target);
        close(capture->saved);
    }
    if (capture->other_end >= 0) close(capture->other_end);
    capture->saved = capture->other_end = -1;
}

bool fd_capture_feed(fd_capture_t* capture, const std::string& bytes) {
    return write(capture->other_end, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

std::string fd_capture_drain(fd_capture_t* capture) {
    std::string all;
    char chunk[65536];
    for (;;) {
        ssize_t n = read(capture->other_end, chunk, sizeof chunk);
        if (n <= 0) break;
        all.append(chunk, size_t(n));
    }
    return all;
}
