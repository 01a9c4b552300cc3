// The chess clock: a base time and an increment per move, kept in milliseconds.
#pragma once

#include <string>

struct time_control_t {
    double base_ms = 10000.0;  // each side's time at the start
    double inc_ms = 100.0;     // added to the mover's clock after each of its moves
};

// Reads "BASE[+INC]" in seconds, BASE also as "M:SS" ("10+0.1", "60", "1:30+1").
bool tc_parse(const std::string& text, time_control_t* tc);

// The PGN TimeControl value, seconds "BASE+INC" ("10+0.1").
std::string tc_pgn(const time_control_t& tc);

// The "go" line for the two clocks (whole milliseconds, never below zero).
std::string tc_go_line(const time_control_t& tc, double white_ms, double black_ms);
