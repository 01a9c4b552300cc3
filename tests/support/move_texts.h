// Move lists as coordinate texts, for readable expectations in move tests.
#pragma once

#include <string>
#include <vector>

#include "moves/list.h"

std::vector<std::string> move_texts(const list_t* list);
// The legal move with this text in the position (NoMove when there is none).
int legal_move(board_t* board, const std::string& text);
