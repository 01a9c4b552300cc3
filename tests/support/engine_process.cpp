/*
 * Runs a program as a child process, feeds its standard input through a pipe and collects its
 * output and error text under time limits. process_start fills the engine_process_t that the other
 * calls share: three pipe ends, the child's pid and the output read but not yet handed out. Line
 * reads and process_read_all draw on that leftover text before the pipe. A pid of -1 marks a child
 * already reaped, and process_stop kills whatever is left and closes the pipes. process_run chains
 * these steps into a single call.
 */
#include "support/engine_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace {

// The monotonic clock keeps deadlines right when the wall clock is changed.
double seconds_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Reads what is available on fd within the time left; false on time-out or end of stream.
bool read_some(int fd, std::string* into, double deadline) {
    double left = deadline - seconds_now();
    // poll takes a negative timeout as "wait forever", so a passed deadline (left = -0.5 would
    // give -500) becomes 0, which still picks up data already waiting.
    if (left < 0) left = 0;
    pollfd pfd{fd, POLLIN, 0};
    int ready = poll(&pfd, 1, int(left * 1000));
    if (ready <= 0) return false;
    char chunk[65536];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    into->append(chunk, size_t(n));
    return true;
}

// Storing -1 makes a second close of the same descriptor do nothing, so process_stop can follow
// process_close_input.
void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

}  // namespace

bool process_start(engine_process_t* process, const std::string& binary, const std::vector<std::string>& args,
                   bool default_sigpipe) {
    // With SIGPIPE ignored, writing to a child that has exited fails with an error that
    // process_write reports, instead of killing the caller.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return false;
    int pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // An ignored signal stays ignored across execv, so the default action must be restored
        // here for a child that should have it.
        if (default_sigpipe) signal(SIGPIPE, SIG_DFL);
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child must not keep its copy of in_pipe[1], or its standard input would never reach
        // end of file.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held the write ends of the output pipes, its reads could not see end of
    // stream.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    process->pid = pid;
    process->to_child = in_pipe[1];
    process->from_child = out_pipe[0];
    process->err_child = err_pipe[0];
    process->pending.clear();
    return true;
}

bool engine_start(engine_process_t* process) { return process_start(process, VARN_ENGINE_BINARY); }

// write may accept only part of the bytes, so the loop continues from done and retries after an
// interrupting signal.
bool process_write(engine_process_t* process, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(process->to_child, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool process_send(engine_process_t* process, const std::string& line) { return process_write(process, line + "\n"); }

void process_close_input(engine_process_t* process) { close_fd(&process->to_child); }

// Returns the line without its newline. With "a\nb" pending it yields "a" and keeps "b"; on a
// time-out the partial line stays pending for the next call.
bool process_read_line(engine_process_t* process, std::string* line, double timeout_seconds) {
    double deadline = seconds_now() + timeout_seconds;
    for (;;) {
        size_t end = process->pending.find('\n');
        if (end != std::string::npos) {
            *line = process->pending.substr(0, end);
            process->pending.erase(0, end + 1);
            return true;
        }
        if (!read_some(process->from_child, &process->pending, deadline)) return false;
    }
}

bool process_read_until(engine_process_t* process, const std::string& wanted, std::vector<std::string>* before,
                        double timeout_seconds) {
    double deadline = seconds_now() + timeout_seconds;
    std::string line;
    // Each read gets only the time left, so the limit covers the whole search and does not restart
    // with every line.
    while (process_read_line(process, &line, deadline - seconds_now())) {
        if (line == wanted) return true;
        if (before != nullptr) before->push_back(line);
    }
    return false;
}

std::string process_read_all(engine_process_t* process, double timeout_seconds) {
    double deadline = seconds_now() + timeout_seconds;
    // Earlier line reads may have taken more from the pipe than they returned, so that text comes
    // first.
    std::string all = process->pending;
    process->pending.clear();
    while (read_some(process->from_child, &all, deadline)) {
    }
    return all;
}

std::string process_read_stderr(engine_process_t* process, double timeout_seconds) {
    double deadline = seconds_now() + timeout_seconds;
    std::string all;
    while (read_some(process->err_child, &all, deadline)) {
    }
    return all;
}

// Polls every 2 ms, checking at least once even with no time left. A false result means time-out
// or no child left to reap.
bool process_wait_status(engine_process_t* process, double timeout_seconds, int* wait_status) {
    if (process->pid < 0) return false;
    double deadline = seconds_now() + timeout_seconds;
    for (;;) {
        pid_t r = waitpid(process->pid, wait_status, WNOHANG);
        if (r == process->pid) {
            // Once reaped, the pid may be reused by the system; -1 keeps process_stop from killing
            // an unrelated process.
            process->pid = -1;
            return true;
        }
        if (seconds_now() > deadline) return false;
        usleep(2000);
    }
}

int process_wait(engine_process_t* process, double timeout_seconds) {
    int status = 0;
    if (!process_wait_status(process, timeout_seconds, &status)) return -1;
    // A child ended by a signal gives -1, the same as a time-out; process_wait_status hands out
    // the raw status that tells them apart.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int process_thread_count(const engine_process_t* process) {
    if (process->pid < 0) return -1;
    const std::string path = "/proc/" + std::to_string(process->pid) + "/task";
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        // The task directory has one numeric entry per thread; the test skips "." and "..".
        if (entry->d_name[0] != '.') count++;
    }
    closedir(dir);
    return count;
}

void process_stop(engine_process_t* process) {
    if (process->pid > 0) {
        kill(process->pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie behind.
        waitpid(process->pid, nullptr, 0);
        process->pid = -1;
    }
    close_fd(&process->to_child);
    close_fd(&process->from_child);
    close_fd(&process->err_child);
}

process_result_t process_run(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                             double timeout_seconds) {
    process_result_t result;
    engine_process_t process;
    if (!process_start(&process, binary, args)) return result;
    process_write(&process, input);
    // Gives the child end of file, which a program reading its input to the end needs before it
    // can finish.
    process_close_input(&process);
    // Drain both pipes together so a child that fills one of them never blocks.
    double deadline = seconds_now() + timeout_seconds;
    bool out_open = true, err_open = true;
    while ((out_open || err_open) && seconds_now() < deadline) {
        pollfd fds[2] = {{process.from_child, short(out_open ? POLLIN : 0), 0},
                         {process.err_child, short(err_open ? POLLIN : 0), 0}};
        if (poll(fds, 2, 100) <= 0) continue;
        char chunk[65536];
        // poll reports POLLHUP even when no events are requested, so the open flag is checked
        // again. On a hang-up, reading goes on until read returns 0, so buffered output is not
        // lost.
        if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(process.from_child, chunk, sizeof chunk);
            if (n <= 0)
                out_open = false;
            else
                result.out.append(chunk, size_t(n));
        }
        if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(process.err_child, chunk, sizeof chunk);
            if (n <= 0)
                err_open = false;
            else
                result.err.append(chunk, size_t(n));
        }
    }
    // The exit may lag behind the closing of the pipes, hence the extra second: with a 10 s limit
    // and pipes drained after 4 s, this waits up to 7 s.
    result.status = process_wait(&process, deadline - seconds_now() + 1.0);
    process_stop(&process);
    return result;
}
