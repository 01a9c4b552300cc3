// Lists of named numbers, for tables that must name their terms: a record filled from such
// a list takes each value by its name, so the order of the list (or of the record) cannot
// give a value to the wrong term. Everything here runs at compile time: a table checks its
// list against the record's terms (every term once, nothing else) in a static_assert.
#pragma once

#include <cstddef>

struct param_named_t {
    const char* name;
    int value;
};

constexpr bool param_name_equal(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// How many entries of the list carry the name.
template <std::size_t N>
constexpr int param_name_count(const param_named_t (&list)[N], const char* name) {
    int count = 0;
    for (const param_named_t& entry : list) count += param_name_equal(entry.name, name) ? 1 : 0;
    return count;
}

// The value under the name (the first entry that has it; 0 when none does).
template <std::size_t N>
constexpr int param_value(const param_named_t (&list)[N], const char* name) {
    for (const param_named_t& entry : list) {
        if (param_name_equal(entry.name, name)) return entry.value;
    }
    return 0;
}

// A term of a record of named ints: its name and its field.
template <typename Record>
struct param_term_t {
    const char* name;
    int Record::*field;
};

// Every one of the record's terms stands in the list exactly once, and the list has
// nothing else.
template <typename Record, std::size_t M, std::size_t N>
constexpr bool param_list_ok(const param_term_t<Record> (&terms)[M], const param_named_t (&list)[N]) {
    if (N != M) return false;
    for (const param_term_t<Record>& term : terms) {
        if (param_name_count(list, term.name) != 1) return false;
    }
    return true;
}

// The record of a list that param_list_ok accepts, each term's value taken by its name.
template <typename Record, std::size_t M, std::size_t N>
constexpr Record param_record_from_list(const param_term_t<Record> (&terms)[M], const param_named_t (&list)[N]) {
    Record record = {};
    for (const param_term_t<Record>& term : terms) record.*term.field = param_value(list, term.name);
    return record;
}
