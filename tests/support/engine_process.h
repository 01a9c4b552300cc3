// A running engine (or tool) child process with its standard input and output
// connected to pipes, for tests that speak to the real binary.
#pragma once

#include <string>
#include <vector>

struct engine_process_t {
    int pid = -1;
    int to_child = -1;    // write end of the child's standard input
    int from_child = -1;  // read end of the child's standard output
    int err_child = -1;   // read end of the child's standard error
    std::string pending;  // bytes read from stdout but not yet returned as lines
};

// Starts the binary with the given arguments; the child's stderr is kept on a pipe.
// This process ignores SIGPIPE (a child that dies must not kill the test), and the child
// inherits that unless default_sigpipe is set: then a write of the child to a pipe nobody
// reads any more ends it by SIGPIPE, as under a GUI that starts it with the default.
bool process_start(engine_process_t* process, const std::string& binary, const std::vector<std::string>& args = {},
                   bool default_sigpipe = false);
// Starts the engine binary the build produced.
bool engine_start(engine_process_t* process);

// Writes text followed by a line feed to the child's standard input.
bool process_send(engine_process_t* process, const std::string& line);
// Writes raw bytes to the child's standard input.
bool process_write(engine_process_t* process, const std::string& bytes);
// Closes the child's standard input (the engine then sees the end of input).
void process_close_input(engine_process_t* process);

// Reads one line of standard output (without its line feed); false on time-out or end.
bool process_read_line(engine_process_t* process, std::string* line, double timeout_seconds = 10.0);
// Reads lines until one equals `wanted`; the lines before it are appended to `before`.
bool process_read_until(engine_process_t* process, const std::string& wanted,
                        std::vector<std::string>* before = nullptr, double timeout_seconds = 10.0);
// Reads everything the child writes to standard output until it closes it.
std::string process_read_all(engine_process_t* process, double timeout_seconds = 10.0);
// Reads everything the child writes to standard error until it closes it.
std::string process_read_stderr(engine_process_t* process, double timeout_seconds = 10.0);

// Waits for the child to end; returns its exit status, or -1 on time-out or signal.
int process_wait(engine_process_t* process, double timeout_seconds = 10.0);
// Waits for the child to end and reaps it; false on time-out. wait_status is waitpid's
// status word (WIFEXITED, WTERMSIG, ...).
bool process_wait_status(engine_process_t* process, double timeout_seconds, int* wait_status);
// Threads of the running child as the kernel lists them (its /proc task directory); -1
// when it has none (not started, or ended and reaped).
int process_thread_count(const engine_process_t* process);
// Kills the child if it still runs and closes every pipe.
void process_stop(engine_process_t* process);

// Runs a binary to completion with the given arguments and standard input text.
struct process_result_t {
    int status = -1;
    std::string out;
    std::string err;
};
process_result_t process_run(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& input = "", double timeout_seconds = 60.0);
