/*
 * Reads the perft files line by line, cutting each at the first " ;": the part before is the FEN,
 * the part after holds the counts.
 */
#include "support/suite.h"

#include <fstream>
#include <sstream>

std::vector<std::string> suite_fens() {
    std::vector<std::string> fens;
    std::ifstream file(VARN_TEST_DATA "/perft.epd");
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty()) fens.push_back(line.substr(0, line.find(" ;")));
    }
    return fens;
}

std::vector<perft_case_t> perft_cases(const char file_name[]) {
    std::vector<perft_case_t> cases;
    std::ifstream file(std::string(VARN_TEST_DATA "/") + file_name);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Counted before the skip, so blank and '#' lines keep the numbers true to the file.
        number++;
        if (line.empty() || line[0] == '#') continue;
        perft_case_t c;
        c.line = number;
        size_t cut = line.find(" ;");
        c.fen = line.substr(0, cut);
        std::stringstream fields(line.substr(cut));
        std::string field;
        // The blank before the first ';' yields no count and is dropped; " ;D1 20 ;D2 400" gives
        // {20, 400}. The depth label is not checked, so depths must run from 1 without gaps.
        while (std::getline(fields, field, ';')) {
            std::stringstream words(field);
            std::string depth;
            uint64 count;
            if (words >> depth >> count) c.counts.push_back(count);
        }
        cases.push_back(c);
    }
    return cases;
}

void PrintTo(const perft_case_t& c, std::ostream* out) { *out << "line" << c.line; }
