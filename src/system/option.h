// The table of UCI options. Values are kept as text and converted by each reader
// when it needs them; names are compared ignoring case.
#pragma once

void option_init();
void option_list();  // one "option name ..." line per listed option, in table order

bool option_set(const char name[], const char value[]);  // false for an unknown name
const char* option_get(const char name[]);
const char* option_get_string(const char name[]);
int option_get_int(const char name[]);
bool option_get_bool(const char name[]);

// The integer of a spin option held to the range it declares ("min A max B"): for readers
// whose arithmetic must stay within int whatever text a GUI sends (weights, margins).
int option_get_int_in_range(const char name[]);
// A percentage option as a weight on a base of 256, (percent * 256 + 50) / 100, with the
// percent held to its declared range so that a weight times a term always fits in an int.
int option_get_weight(const char name[]);
