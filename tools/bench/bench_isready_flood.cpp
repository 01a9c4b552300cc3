// bench_isready_flood: how fast the engine answers "isready" while it thinks. The real
// engine binary is started on pipes, set to analyse a middlegame ("go infinite"), and sent
// "isready" every millisecond for SECONDS seconds while a second thread reads its output;
// then "stop". Once on one search thread and once on four. Printed per run: the isready
// lines sent and the readyok lines received (equal unless answers were lost), the answer
// latency (median, 99th percentile and worst, in milliseconds, from the write of an
// "isready" to the read of its "readyok"), and the number of bestmove lines (one: the
// answer to "stop", none before it).
//
//   bench_isready_flood [ENGINE [SECONDS]]
//
// ENGINE defaults to the engine binary beside this program (build/release/varn).
// The engine's main thread reads its input only when it polls, every 10000 nodes, so
// the latency is about half that poll's interval plus the pipes' and the scheduler's.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double SecondsDefault = 10.0;
constexpr double AnswerTimeout = 10.0;  // longest wait for any one awaited line
const int ThreadCounts[] = {1, 4};
const char* const Middlegame = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

double seconds_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The engine child with its input and output on pipes (its standard error is ours).
struct child_t {
    int pid = -1;
    int to_child = -1;
    int from_child = -1;
    std::string pending;  // bytes read but not yet returned as lines
};

bool child_start(child_t* child, const std::string& binary) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return false;
    const int pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    child->pid = pid;
    child->to_child = in_pipe[1];
    child->from_child = out_pipe[0];
    return true;
}

bool child_send(child_t* child, const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(child->to_child, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// One line of the child's output, without its line feed; false at the deadline or its end.
bool child_read_line(child_t* child, std::string* line, double deadline) {
    for (;;) {
        const size_t end = child->pending.find('\n');
        if (end != std::string::npos) {
            *line = child->pending.substr(0, end);
            child->pending.erase(0, end + 1);
            return true;
        }
        const double left = deadline - seconds_now();
        pollfd pfd{child->from_child, POLLIN, 0};
        if (left <= 0 || poll(&pfd, 1, int(left * 1000) + 1) <= 0) return false;
        char chunk[65536];
        const ssize_t n = read(child->from_child, chunk, sizeof chunk);
        if (n <= 0) return false;
        child->pending.append(chunk, size_t(n));
    }
}

// Reads until the wanted line; false when it does not come in time.
bool child_read_until(child_t* child, const std::string& wanted) {
    const double deadline = seconds_now() + AnswerTimeout;
    std::string line;
    while (child_read_line(child, &line, deadline)) {
        if (line == wanted) return true;
    }
    return false;
}

// "quit", then the exit status (or -1 when the engine has to be killed).
int child_end(child_t* child) {
    child_send(child, "quit");
    close(child->to_child);
    const double deadline = seconds_now() + AnswerTimeout;
    int status = 0;
    while (waitpid(child->pid, &status, WNOHANG) == 0) {
        if (seconds_now() > deadline) {
            kill(child->pid, SIGKILL);
            waitpid(child->pid, &status, 0);
            status = -1;
            break;
        }
        usleep(2000);
    }
    close(child->from_child);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The figures of one run.
struct flood_t {
    int sent = 0;
    int received = 0;
    int bestmoves_before_stop = 0;
    int bestmoves = 0;
    std::vector<double> latencies;  // milliseconds, in the order of the answers
    int exit_status = -1;
};

// The value below which the given fraction of the sorted values lies.
double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0.0;
    size_t index = size_t(fraction * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// One run: the analysis, the isready lines every millisecond, the answers read by this
// thread while the writer thread sends.
bool flood_run(const std::string& binary, int threads, double seconds, flood_t* flood) {
    child_t child;
    if (!child_start(&child, binary)) return false;
    child_send(&child, "setoption name OwnBook value false");
    child_send(&child, "setoption name Number of Threads value " + std::to_string(threads));
    child_send(&child, "isready");
    if (!child_read_until(&child, "readyok")) return false;
    child_send(&child, std::string("position fen ") + Middlegame);
    child_send(&child, "go infinite");
    if (!child_read_until(&child, "info depth 2")) return false;

    // The writer keeps to a schedule of one line a millisecond (it does not drift when a
    // write is late) and records each line's time before writing it, so an answer never
    // arrives before its time is known.
    const int total = int(seconds * 1000.0);
    std::vector<double> sent_at(size_t(total), 0.0);
    std::atomic<int> sent{0};
    std::thread writer([&] {
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (int i = 0; i < total; i++) {
            sent_at[size_t(i)] = seconds_now();
            sent.store(i + 1, std::memory_order_release);
            if (!child_send(&child, "isready")) break;
            next.tv_nsec += 1000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                next.tv_sec++;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    });

    // The answers come in the order of the questions: the n-th readyok answers the n-th isready.
    std::string line;
    double deadline = seconds_now() + seconds + AnswerTimeout;
    while (flood->received < total && child_read_line(&child, &line, deadline)) {
        if (line == "readyok") {
            const int n = flood->received++;
            if (n < sent.load(std::memory_order_acquire)) {
                flood->latencies.push_back((seconds_now() - sent_at[size_t(n)]) * 1000.0);
            }
        } else if (line.rfind("bestmove", 0) == 0) {
            flood->bestmoves_before_stop++;
        }
    }
    writer.join();
    flood->sent = sent.load();

    // "stop" brings the one best move; "isready" after it shows that no second one follows.
    child_send(&child, "stop");
    child_send(&child, "isready");
    deadline = seconds_now() + AnswerTimeout;
    while (child_read_line(&child, &line, deadline)) {
        if (line.rfind("bestmove", 0) == 0) flood->bestmoves++;
        if (line == "readyok") break;
    }
    flood->bestmoves += flood->bestmoves_before_stop;
    flood->exit_status = child_end(&child);
    return true;
}

std::string default_engine(const char* self) {
    const std::string path = self;
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/varn";
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string binary = argc > 1 ? argv[1] : default_engine(argv[0]);
    double seconds = SecondsDefault;
    if (argc > 3 || (argc > 2 && ((seconds = atof(argv[2])) < 0.1 || seconds > 600.0))) {
        fprintf(stderr, "usage: bench_isready_flood [ENGINE [SECONDS (0.1-600)]]\n");
        return 2;
    }
    if (access(binary.c_str(), X_OK) != 0) {
        fprintf(stderr, "bench_isready_flood: no engine at %s\n", binary.c_str());
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);  // an engine that dies must not end the benchmark

    double load[3] = {0.0, 0.0, 0.0};
    getloadavg(load, 3);
    printf("isready every millisecond for %.1f s during \"go infinite\" on a middlegame, then \"stop\"\n", seconds);
    printf("engine %s, load average %.1f at the start\n", binary.c_str(), load[0]);
    printf("latency: from writing an isready to reading its readyok, milliseconds\n\n");
    printf("%-8s %8s %8s %8s %8s %8s %10s %6s\n", "threads", "sent", "readyok", "median", "p99", "worst", "bestmoves",
           "exit");
    bool sound = true;
    for (int threads : ThreadCounts) {
        flood_t flood;
        if (!flood_run(binary, threads, seconds, &flood)) {
            printf("%-8d the engine did not start its search\n", threads);
            sound = false;
            continue;
        }
        std::vector<double> sorted = flood.latencies;
        std::sort(sorted.begin(), sorted.end());
        printf("%-8d %8d %8d %8.2f %8.2f %8.2f %10d %6d\n", threads, flood.sent, flood.received,
               percentile(sorted, 0.5), percentile(sorted, 0.99), sorted.empty() ? 0.0 : sorted.back(), flood.bestmoves,
               flood.exit_status);
        if (flood.received != flood.sent) {
            printf("         %d isready lines were not answered\n", flood.sent - flood.received);
        }
        if (flood.bestmoves_before_stop > 0) {
            printf("         %d bestmove lines came before \"stop\"\n", flood.bestmoves_before_stop);
        }
        sound = sound && flood.received == flood.sent && flood.bestmoves == 1 && flood.exit_status == 0;
    }
    if (getloadavg(load, 3) > 0) printf("\nload average %.1f at the end\n", load[0]);
    printf("%s\n", sound ? "every isready answered, exactly one bestmove per run" : "FAULT: see above");
    return sound ? 0 : 1;
}
