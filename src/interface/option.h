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
