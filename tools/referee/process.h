// An engine child process on two pipes: started from a shell command line in a process
// group of its own, spoken to line by line with deadlines, and always killed and reaped.
#pragma once

#include <string>

// One running child. pid is also the id of the child's process group.
struct child_t {
    int pid = -1;
    int to_child = -1;    // write end of the child's standard input
    int from_child = -1;  // read end of the child's standard output
    std::string pending;  // bytes read but not yet returned as lines
    std::string label;    // "game 3 white" in the traffic log
    bool log = false;     // copy every line sent and read to standard error
};

// ReadStopped: the referee was told to stop (SIGINT, SIGTERM or SIGHUP) while it waited.
enum read_status_t { ReadLine, ReadTimeout, ReadClosed, ReadStopped };

// Seconds of a monotonic clock, for deadlines and move times.
double monotonic_now();

// Ignores SIGPIPE (a dead engine's pipe then fails a write instead of ending the referee)
// and turns the first SIGINT, SIGTERM or SIGHUP into a stop request: the handler only
// records the signal and wakes every waiting read (a byte on a pipe that every read also
// polls), and the games see it at their next read. A second such signal kills every
// registered child group at once and ends the referee by that signal.
void process_signals_init();

// The signal that asked the referee to stop, or 0 while none came.
int process_stop_signal();

// Waits up to `seconds` for a stop signal; true when one came (at once when it already had).
bool process_wait_stop(double seconds);

// "SIGINT", "SIGTERM", "SIGHUP" or "a signal".
const char* process_signal_name(int sig);

// The name of any signal ("SIGSEGV", "SIGKILL"), or "signal N".
std::string process_signal_text(int sig);

// Runs "/bin/sh -c 'exec COMMAND'" with its standard input and output on pipes; its
// standard error goes to /dev/null unless keep_stderr. False when the spawn fails.
bool child_start(child_t* child, const std::string& command, bool keep_stderr);

// Writes the line and a line feed; false when the child no longer reads (it crashed) or,
// while its input pipe is full, when a stop is requested.
bool child_send(child_t* child, const std::string& line);

// Reads one line (line feed and carriage return removed) before the monotonic deadline.
// Once a stop is requested it returns ReadStopped instead of waiting (lines already read
// are still returned first).
read_status_t child_read_line(child_t* child, std::string* line, double deadline);

// Polite end: "quit", up to wait_seconds for the child to exit (none once a stop was
// requested), then the group is killed and the child reaped. Safe to call on a child never
// started or already stopped.
void child_stop(child_t* child, double wait_seconds);

// The signal that ended the child, once it has ended: waits up to wait_seconds for it to
// exit (a closed output comes a moment before the exit) without reaping it; 0 when it
// exited by itself or still runs.
int child_end_signal(child_t* child, double wait_seconds);

// Kills the child's whole process group at once and reaps the child.
void child_kill(child_t* child);

// True when the command's program (its first word) is an executable file, found on
// PATH when it holds no slash; used to refuse a mistyped engine before any game.
bool command_is_runnable(const std::string& command);
