// System layer: clocks, input polling, the fatal exit, line reading, memory and
// string helpers, the random source, a stopwatch and a counting semaphore.
// Every failure of the operating system ends the process through my_fatal
// (message on standard error, exit status 1); nothing here returns an error.
#pragma once

#include <pthread.h>
#include <cstdint>
#include <cstdio>

typedef std::int8_t sint8;
typedef std::uint8_t uint8;
typedef std::int16_t sint16;
typedef std::uint16_t uint16;
typedef std::int32_t sint32;
typedef std::uint32_t uint32;
typedef std::int64_t sint64;
typedef std::uint64_t uint64;

// Consistency checks of the *_is_ok predicates, active in debug builds only.
#ifdef NDEBUG
#define ASSERT(a) ((void)0)
#else
#define ASSERT(a) ((a) ? (void)0 : my_fatal("%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #a))
#endif

// A stopwatch of wall-clock and processor time together.
struct my_timer_t {
    double real_mark;   // wall-clock seconds when last started
    double cpu_mark;    // processor seconds when last started
    double real_total;  // wall-clock seconds of earlier start/stop periods
    double cpu_total;   // processor seconds of earlier start/stop periods
    bool is_running;
};

// A counting semaphore; lives as long as the process (no destroy).
struct my_sem_t {
    int count;
    pthread_mutex_t guard;
    pthread_cond_t wakeup;
};

void util_init();

double now_real();  // wall-clock seconds
double now_cpu();   // user processor seconds of the whole process
bool input_available();
// Waits up to the given seconds for input on standard input; true as soon as there is some.
bool input_wait(double seconds);

// The one way to write a protocol line: printf-style, one line and its line feed in a
// single write to standard output (unbuffered, so it leaves at once).
void send(const char format[], ...) __attribute__((format(printf, 1, 2)));

// The process's two ways out, alone in process_exit.cpp so that a program which runs the
// engine in-process (the fuzz targets) can link its own versions in their place.
// my_fatal: the message on standard error, exit status 1. my_exit: exit with the status.
[[noreturn]] void my_fatal(const char format[], ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void my_exit(int status);

// Reads one line of at most size - 1 characters; the line feed is removed (a
// carriage return is kept). A longer line comes back in pieces. False at end of file.
bool my_file_read_line(FILE* file, char string[], int size);

void* my_malloc(size_t size);
void my_free(void* address);
// A large table that the search reads at random (the transposition table): aligned
// to 2 MiB and offered to the kernel for transparent huge pages, so that its reads
// miss the address-translation cache far less often. Freed with my_free.
void* my_malloc_large(size_t size);

char* my_strdup(const char string[]);
void my_string_set(const char** variable, const char string[]);
void my_string_clear(const char** variable);
bool my_string_empty(const char string[]);
bool my_string_equal(const char string_1[], const char string_2[]);

int my_round(double x);
sint64 my_atoll(const char string[]);

void my_random_init();
int my_random(int n);

void my_timer_reset(my_timer_t* timer);
void my_timer_start(my_timer_t* timer);
void my_timer_stop(my_timer_t* timer);
double my_timer_elapsed_real(const my_timer_t* timer);
double my_timer_elapsed_cpu(const my_timer_t* timer);
double my_timer_cpu_usage(const my_timer_t* timer);

void my_sem_init(my_sem_t* sem, int count);
void my_sem_wait(my_sem_t* sem);
void my_sem_post(my_sem_t* sem);
