// Time-control text and the "go" line.

#include "clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// A non-negative decimal number that fills the whole text.
static bool parse_seconds(const std::string& text, double* value) {
    // Keeps out what strtod would accept beyond plain decimals: signs, exponents, hexadecimal,
    // "inf", "nan" and leading blanks.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    *value = strtod(text.c_str(), &end);
    // "1.2.3" passes the character filter but leaves a tail here; a very long run of digits
    // overflows to infinity.
    return end != nullptr && *end == '\0' && std::isfinite(*value);
}

bool tc_parse(const std::string& text, time_control_t* tc) {
    size_t plus = text.find('+');
    std::string base = text.substr(0, plus);
    std::string inc = plus == std::string::npos ? "0" : text.substr(plus + 1);
    double minutes = 0.0, seconds = 0.0, increment = 0.0;
    size_t colon = base.find(':');
    // "1:30+1" gives 1 minute and 30 seconds, so 90000 ms with an increment of 1000 ms. A second
    // colon stays in base and fails in parse_seconds.
    if (colon != std::string::npos) {
        if (!parse_seconds(base.substr(0, colon), &minutes)) return false;
        base = base.substr(colon + 1);
    }
    if (!parse_seconds(base, &seconds) || !parse_seconds(inc, &increment)) return false;
    double total = minutes * 60.0 + seconds;
    // An increment alone is not enough: "0+1" is refused.
    if (total <= 0.0) return false;
    tc->base_ms = total * 1000.0;
    tc->inc_ms = increment * 1000.0;
    return true;
}

// %g keeps "10+0.1" as written for the usual values.
std::string tc_pgn(const time_control_t& tc) {
    char text[64];
    snprintf(text, sizeof(text), "%g+%g", tc.base_ms / 1000.0, tc.inc_ms / 1000.0);
    return text;
}

std::string tc_go_line(const time_control_t& tc, double white_ms, double black_ms) {
    // The cast drops fractions, so an engine is not told more time than it has. A clock can be
    // negative within the time margin and is sent as 0.
    long long white = white_ms > 0 ? (long long)white_ms : 0;
    long long black = black_ms > 0 ? (long long)black_ms : 0;
    long long inc = (long long)std::llround(tc.inc_ms);
    char text[160];
    snprintf(text, sizeof(text), "go wtime %lld btime %lld winc %lld binc %lld", white, black, inc, inc);
    return text;
}
