// How long the tests that speak to the real engine binary wait for it, in the release
// build and in the sanitizer builds (which slow the engine 5-15 times).
#pragma once

#ifdef VARN_SANITIZED
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// Longest wait for any one answer.
constexpr double AnswerTimeout = Sanitized ? 60.0 : 15.0;
// "stop", "quit" and the end of the input must take effect this fast, even on 16 threads.
// The main thread reads input every 10000 nodes, which the thread sanitizer stretches to
// seconds on 16 threads, and its runtime sleeps a second at exit (atexit_sleep_ms): there
// the limit only tells a slow answer from a hang, and the release build checks the promptness.
constexpr double PromptSeconds = Sanitized ? 15.0 : 2.0;
