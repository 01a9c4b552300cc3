// System layer over POSIX and the C runtime.

#include "system/util.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Both streams unbuffered: output lines leave at once, and no input waits in a
// library buffer where input_available() (which asks the descriptor) cannot see it.
void util_init() {
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
}

double now_real() {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) == -1) my_fatal("now_real(): gettimeofday(): %s\n", strerror(errno));
    return double(tv.tv_sec) + double(tv.tv_usec) * 1E-6;
}

double now_cpu() {
    struct rusage ru;
    if (getrusage(RUSAGE_SELF, &ru) == -1) my_fatal("now_cpu(): getrusage(): %s\n", strerror(errno));
    return double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) * 1E-6;
}

bool input_available() { return input_wait(0.0); }

bool input_wait(double seconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    if (seconds < 0.0) seconds = 0.0;
    const long whole = long(seconds);
    struct timeval tv = {whole, long((seconds - double(whole)) * 1E6)};
    int ready = select(1, &set, nullptr, nullptr, &tv);
    if (ready == -1) {
        if (errno == EINTR) return false;
        my_fatal("input_available(): select(): %s\n", strerror(errno));
    }
    return ready > 0;
}

bool my_file_read_line(FILE* file, char string[], int size) {
    ASSERT(file != nullptr);
    ASSERT(string != nullptr);
    ASSERT(size > 1);
    if (fgets(string, size, file) == nullptr) {
        if (feof(file)) return false;
        my_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
    }
    char* end = strchr(string, '\n');
    if (end != nullptr) *end = '\0';
    return true;
}

void* my_malloc(size_t size) {
    void* address = malloc(size);
    if (address == nullptr) my_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
    return address;
}

void my_free(void* address) { free(address); }

void* my_malloc_large(size_t size) {
    const size_t huge_page = size_t(2) << 20;
    if (size < huge_page) return my_malloc(size);
    const size_t rounded = (size + huge_page - 1) / huge_page * huge_page;  // aligned_alloc's rule
    void* address = aligned_alloc(huge_page, rounded);
    if (address == nullptr) my_fatal("my_malloc_large(): aligned_alloc(): %s\n", strerror(errno));
#ifdef MADV_HUGEPAGE
    madvise(address, rounded, MADV_HUGEPAGE);  // only advice: without huge pages the table works the same
#endif
    return address;
}

char* my_strdup(const char string[]) {
    ASSERT(string != nullptr);
    size_t size = strlen(string) + 1;
    char* copy = static_cast<char*>(my_malloc(size));
    memcpy(copy, string, size);
    return copy;
}

void my_string_set(const char** variable, const char string[]) {
    ASSERT(variable != nullptr);
    ASSERT(string != nullptr);
    char* copy = my_strdup(string);  // copy first: string may be the old value itself
    my_string_clear(variable);
    *variable = copy;
}

void my_string_clear(const char** variable) {
    ASSERT(variable != nullptr);
    if (*variable != nullptr) {
        my_free(const_cast<char*>(*variable));
        *variable = nullptr;
    }
}

bool my_string_empty(const char string[]) { return string == nullptr || string[0] == '\0'; }

bool my_string_equal(const char string_1[], const char string_2[]) {
    ASSERT(string_1 != nullptr);
    ASSERT(string_2 != nullptr);
    for (;;) {
        int c1 = std::tolower(static_cast<unsigned char>(*string_1++));
        int c2 = std::tolower(static_cast<unsigned char>(*string_2++));
        if (c1 != c2) return false;
        if (c1 == '\0') return true;
    }
}

int my_round(double x) { return int(std::floor(x + 0.5)); }

sint64 my_atoll(const char string[]) {
    ASSERT(string != nullptr);
    sint64 n = 0;
    sscanf(string, "%" SCNd64, &n);
    return n;
}

void my_random_init() { srand(unsigned(time(nullptr))); }

// floor(r * 2^-31 * n) with r uniform in 0 .. 2^31 - 1; RAND_MAX is 2^31 - 1 on glibc.
int my_random(int n) {
    ASSERT(n >= 0);
    if (n <= 0) return 0;
    double r = double(rand()) / (double(RAND_MAX) + 1.0);
    int result = int(std::floor(r * double(n)));
    return result < n ? result : n - 1;
}

void my_timer_reset(my_timer_t* timer) {
    timer->real_mark = 0.0;
    timer->cpu_mark = 0.0;
    timer->real_total = 0.0;
    timer->cpu_total = 0.0;
    timer->is_running = false;
}

void my_timer_start(my_timer_t* timer) {
    timer->is_running = true;
    timer->real_mark = now_real();
    timer->cpu_mark = now_cpu();
}

void my_timer_stop(my_timer_t* timer) {
    timer->real_total += now_real() - timer->real_mark;
    timer->cpu_total += now_cpu() - timer->cpu_mark;
    timer->real_mark = 0.0;
    timer->cpu_mark = 0.0;
    timer->is_running = false;
}

double my_timer_elapsed_real(const my_timer_t* timer) {
    double elapsed = timer->real_total;
    if (timer->is_running) elapsed += now_real() - timer->real_mark;
    return elapsed < 0.0 ? 0.0 : elapsed;
}

double my_timer_elapsed_cpu(const my_timer_t* timer) {
    double elapsed = timer->cpu_total;
    if (timer->is_running) elapsed += now_cpu() - timer->cpu_mark;
    return elapsed < 0.0 ? 0.0 : elapsed;
}

// The processor clock counts every thread of the process, so the fraction is capped at 1.
double my_timer_cpu_usage(const my_timer_t* timer) {
    double real = my_timer_elapsed_real(timer);
    double cpu = my_timer_elapsed_cpu(timer);
    if (real <= 0.0 || cpu <= 0.0) return 0.0;
    double usage = cpu / real;
    return usage > 1.0 ? 1.0 : usage;
}

void my_sem_init(my_sem_t* sem, int count) {
    sem->count = count;
    int error = pthread_mutex_init(&sem->guard, nullptr);
    if (error != 0) my_fatal("my_sem_init(): pthread_mutex_init(): %s\n", strerror(error));
    error = pthread_cond_init(&sem->wakeup, nullptr);
    if (error != 0) my_fatal("my_sem_init(): pthread_cond_init(): %s\n", strerror(error));
}

void my_sem_wait(my_sem_t* sem) {
    pthread_mutex_lock(&sem->guard);
    while (sem->count == 0) pthread_cond_wait(&sem->wakeup, &sem->guard);
    sem->count--;
    pthread_mutex_unlock(&sem->guard);
}

void my_sem_post(my_sem_t* sem) {
    pthread_mutex_lock(&sem->guard);
    sem->count++;
    pthread_cond_signal(&sem->wakeup);
    pthread_mutex_unlock(&sem->guard);
}

// Lines the engine writes through send are shorter than this; a longer one (a very
// long option value) is formatted on the heap.
static constexpr int SendSize = 4096;

// Writes the whole text, retrying after interruptions and short writes.
static void write_all(const char text[], size_t size) {
    while (size > 0) {
        ssize_t written = write(STDOUT_FILENO, text, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // the GUI has gone; nothing left to tell it
        }
        text += written;
        size -= size_t(written);
    }
}

// Formats one line and writes it with its line feed in a single write. A line that
// does not fit the usual buffer (a very long option value, say) is formatted on the heap.
void send(const char format[], ...) {
    char buffer[SendSize];
    va_list ap;
    va_start(ap, format);
    int size = vsnprintf(buffer, SendSize - 1, format, ap);
    va_end(ap);
    if (size < 0) return;
    if (size < SendSize - 1) {
        buffer[size] = '\n';
        write_all(buffer, size_t(size) + 1);
        return;
    }
    char* text = static_cast<char*>(my_malloc(size_t(size) + 2));
    va_start(ap, format);
    vsnprintf(text, size_t(size) + 1, format, ap);
    va_end(ap);
    text[size] = '\n';
    write_all(text, size_t(size) + 1);
    my_free(text);
}
