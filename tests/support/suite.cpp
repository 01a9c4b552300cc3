#include "support/suite.h"

#include <fstream>

std::vector<std::string> suite_fens() {
    std::vector<std::string> fens;
    std::ifstream file(VARN_TEST_DATA "/perft.epd");
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty()) fens.push_back(line.substr(0, line.find(" ;")));
    }
    return fens;
}
