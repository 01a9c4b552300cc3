// Child processes of the engines: spawning, line input and output, killing.

#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

extern char** environ;

namespace {

// Process groups of the running children, so that a signal handler can kill them.
const int RegistrySize = 512;
std::atomic<int> Registry[RegistrySize];

// One traffic line at a time on standard error.
std::mutex LogLock;

// Records a child's group in a free slot (a full registry only loses the signal clean-up).
void registry_add(int pid) {
    for (int i = 0; i < RegistrySize; i++) {
        int expected = 0;
        if (Registry[i].compare_exchange_strong(expected, pid)) return;
    }
}

// Forgets a child's group once it is reaped.
void registry_remove(int pid) {
    for (int i = 0; i < RegistrySize; i++) {
        int expected = pid;
        if (Registry[i].compare_exchange_strong(expected, 0)) return;
    }
}

// The stop request: the first signal's number, and a pipe whose read end every read of
// an engine polls besides the engine's output. The pipe is never drained, so it stays
// readable for every read after the signal.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
std::atomic<int> StopSignal{0};
int StopPipe[2] = {-1, -1};

// Async-signal-safe calls only. The first signal records itself and wakes the readers;
// the games then end their engines and the match reports what it has. A second one is
// an impatient user: every registered group is killed and the referee dies of the
// signal (the reaping of the engines is then left to init).
void on_stop_signal(int sig) {
    int expected = 0;
    if (StopSignal.compare_exchange_strong(expected, sig)) {
        if (StopPipe[1] >= 0) {
            const int saved = errno;
            const char byte = 1;
            ssize_t ignored = write(StopPipe[1], &byte, 1);
            (void)ignored;
            errno = saved;
        }
        return;
    }
    for (int i = 0; i < RegistrySize; i++) {
        int pid = Registry[i].load();
        if (pid > 0) kill(-pid, SIGKILL);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// Copies one line of traffic to standard error with the child's label.
void log_line(const child_t* child, const char* direction, const std::string& line) {
    if (!child->log) return;
    std::lock_guard<std::mutex> hold(LogLock);
    fprintf(stderr, "%s %s %s\n", child->label.c_str(), direction, line.c_str());
}

// Closes a descriptor if open and marks it closed.
void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Forgets the child and reaps it (blocking). It leaves the registry first: until it is
// reaped its id cannot be reused, so a signal handler never kills a stranger's group.
void reap(child_t* child) {
    registry_remove(child->pid);
    int status = 0;
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    child->pid = -1;
}

}  // namespace

double monotonic_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void process_signals_init() {
    signal(SIGPIPE, SIG_IGN);
    if (StopPipe[0] < 0 && pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0) StopPipe[0] = StopPipe[1] = -1;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the output's writes go on; the reads poll the pipe
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

int process_stop_signal() { return StopSignal.load(); }

bool process_wait_stop(double seconds) {
    const double deadline = monotonic_now() + seconds;
    while (StopSignal.load() == 0) {
        const double left = deadline - monotonic_now();
        if (left <= 0) return false;
        pollfd pfd = {StopPipe[0], POLLIN, 0};
        if (StopPipe[0] >= 0) {
            poll(&pfd, 1, int(left * 1000.0) + 1);
        } else {
            usleep(2000);
        }
    }
    return true;
}

const char* process_signal_name(int sig) {
    if (sig == SIGINT) return "SIGINT";
    if (sig == SIGTERM) return "SIGTERM";
    if (sig == SIGHUP) return "SIGHUP";
    return "a signal";
}

std::string process_signal_text(int sig) {
    static const struct {
        int sig;
        const char* name;
    } Names[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},  {SIGKILL, "SIGKILL"},
                 {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},  {SIGFPE, "SIGFPE"},
                 {SIGILL, "SIGILL"},   {SIGPIPE, "SIGPIPE"}, {SIGQUIT, "SIGQUIT"}};
    for (const auto& entry : Names) {
        if (entry.sig == sig) return entry.name;
    }
    return "signal " + std::to_string(sig);
}

// The pipes are close-on-exec, so no child inherits another game's pipe ends (which
// would hide a crash: the output of a dead engine would stay open). The child gets its
// own process group, default signal handling and an empty signal mask.
bool child_start(child_t* child, const std::string& command, bool keep_stderr) {
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (!keep_stderr) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string script = "exec " + command;
    char sh[] = "/bin/sh";
    char dash_c[] = "-c";
    char* argv[] = {sh, dash_c, &script[0], nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (error != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return false;
    }
    fcntl(in_pipe[1], F_SETFL, fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);
    registry_add(pid);
    child->pid = pid;
    child->to_child = in_pipe[1];
    child->from_child = out_pipe[0];
    child->pending.clear();
    return true;
}

// The engine's input is non-blocking: an engine that stopped reading with its pipe full
// would otherwise hold the writer for ever, deaf to a stop (the writes are restarted after
// the signal). A full pipe is waited on together with the stop pipe.
bool child_send(child_t* child, const std::string& line) {
    if (child->to_child < 0) return false;
    log_line(child, "<", line);
    std::string bytes = line + "\n";
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(child->to_child, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (StopSignal.load() != 0) return false;
            pollfd pfd[2] = {{child->to_child, POLLOUT, 0}, {StopPipe[0], POLLIN, 0}};
            poll(pfd, StopPipe[0] >= 0 ? 2 : 1, 1000);
            continue;
        }
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

read_status_t child_read_line(child_t* child, std::string* line, double deadline) {
    while (true) {
        size_t end = child->pending.find('\n');
        if (end != std::string::npos) {
            *line = child->pending.substr(0, end);
            child->pending.erase(0, end + 1);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            log_line(child, ">", *line);
            return ReadLine;
        }
        if (StopSignal.load() != 0) return ReadStopped;
        if (child->from_child < 0) return ReadClosed;
        double left = deadline - monotonic_now();
        if (left <= 0) return ReadTimeout;
        pollfd pfd[2] = {{child->from_child, POLLIN, 0}, {StopPipe[0], POLLIN, 0}};
        int wait_ms = left > 1000.0 ? 1000000 : int(left * 1000.0) + 1;  // long waits in slices
        int ready = poll(pfd, StopPipe[0] >= 0 ? 2 : 1, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return ReadClosed;
        if (ready == 0 || pfd[0].revents == 0) continue;  // the tests above decide
        char chunk[4096];
        ssize_t n = read(child->from_child, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close_fd(&child->from_child);
            log_line(child, ">", "(output closed)");
            return ReadClosed;
        }
        child->pending.append(chunk, size_t(n));
    }
}

// The leader is waited for without being reaped (WNOWAIT), so its id cannot be reused
// while the group is killed; then it is reaped.
void child_stop(child_t* child, double wait_seconds) {
    if (child->pid > 0) {
        child_send(child, "quit");
        close_fd(&child->to_child);
        double deadline = monotonic_now() + wait_seconds;
        while (monotonic_now() < deadline && StopSignal.load() == 0) {
            siginfo_t info;
            memset(&info, 0, sizeof(info));
            if (waitid(P_PID, id_t(child->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
            usleep(2000);
        }
        kill(-child->pid, SIGKILL);
        reap(child);
    }
    close_fd(&child->to_child);
    close_fd(&child->from_child);
}

// The child is looked at without being reaped (WNOWAIT): child_stop and child_kill reap it.
int child_end_signal(child_t* child, double wait_seconds) {
    if (child->pid <= 0) return 0;
    const double deadline = monotonic_now() + wait_seconds;
    while (true) {
        siginfo_t info;
        memset(&info, 0, sizeof(info));
        if (waitid(P_PID, id_t(child->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
            return info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED ? info.si_status : 0;
        }
        if (monotonic_now() >= deadline) return 0;
        usleep(2000);
    }
}

void child_kill(child_t* child) {
    if (child->pid > 0) {
        kill(-child->pid, SIGKILL);
        reap(child);
    }
    close_fd(&child->to_child);
    close_fd(&child->from_child);
}

// Only the first word is looked at, so a command such as "polyglot -noini" also passes.
bool command_is_runnable(const std::string& command) {
    size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    size_t end = command.find_first_of(" \t", start);
    std::string program = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
    struct stat info;
    if (program.find('/') != std::string::npos) {
        return stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(program.c_str(), X_OK) == 0;
    }
    const char* path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t colon = dirs.find(':', pos);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(pos, colon - pos);
        if (dir.empty()) dir = ".";
        std::string full = dir + "/" + program;
        if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(full.c_str(), X_OK) == 0) return true;
        pos = colon + 1;
    }
    return false;
}
