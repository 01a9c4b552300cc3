// The parameter table as one vector of named ints, and its C++ source form.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "eval/eval_cache.h"
#include "tune_fit.h"

namespace {

// Every parameter: its name, whether it is a piece-square number, its offset in that record.
struct param_info_t {
    const char* name;
    bool pst;
    size_t offset;
};

const param_info_t ParamInfo[] = {
#define VARN_TUNE_EVAL(name, value) {#name, false, offsetof(eval_param_t, name)},
    VARN_EVAL_PARAMS(VARN_TUNE_EVAL)
#undef VARN_TUNE_EVAL
#define VARN_TUNE_PST(name, value) {#name, true, offsetof(pst_param_t, name)},
        VARN_PST_PARAMS(VARN_TUNE_PST)
#undef VARN_TUNE_PST
};

const int ParamCount = int(sizeof(ParamInfo) / sizeof(ParamInfo[0]));

// One source file: the list of the record's numbers, one {"name", value} line a parameter,
// the check that it names every term once, and the record filled from it by name.
std::string source_text(const tune_table_t& table, bool pst, const std::string& note) {
    std::ostringstream out;
    out << "// " << (pst ? "The piece-square numbers" : "The evaluation numbers")
        << " fitted to game results by varn-tune (tools/tune/README.md).\n";
    // The note (the fit's command line and figures) on comment lines of at most 120
    // columns, broken between words.
    std::istringstream words(note);
    std::string word, line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > 117) {
            out << "// " << line << "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out << "// " << line << "\n";
    out << "// clang-format off\n\n";
    out << (pst ? "#include \"board/pst.h\"\n" : "#include \"eval/eval_param.h\"\n");
    out << "\n// Each number under the name of its term, read by name: the order does not matter.\n";
    out << "constexpr param_named_t Tuned[] = {\n";
    for (int i = 0; i < ParamCount; i++) {
        if (ParamInfo[i].pst != pst) continue;
        out << "    {\"" << ParamInfo[i].name << "\", " << tune_param_value(table, i) << "},\n";
    }
    out << "};\n";
    const char* const terms = pst ? "PstParamTerms" : "EvalParamTerms";
    out << "static_assert(param_list_ok(" << terms
        << ", Tuned), \"the list names every term once and nothing else\");\n";
    out << (pst ? "constexpr pst_param_t PstParamTuned" : "constexpr eval_param_t EvalParamTuned")
        << " = param_record_from_list(" << terms << ", Tuned);\n";
    return out.str();
}

std::string eval_path(const std::string& dir) { return dir + "/eval/eval_tuned.cpp"; }
std::string pst_path(const std::string& dir) { return dir + "/board/pst_tuned.cpp"; }

}  // namespace

tune_table_t tune_table_default() {
    tune_table_t table;
    table.eval = EvalParamDefault;
    table.pst = PstParamDefault;
    return table;
}

int tune_param_count() { return ParamCount; }

const char* tune_param_name(int index) { return ParamInfo[index].name; }

int* tune_param_slot(tune_table_t* table, int index) {
    char* base = ParamInfo[index].pst ? reinterpret_cast<char*>(&table->pst) : reinterpret_cast<char*>(&table->eval);
    return reinterpret_cast<int*>(base + ParamInfo[index].offset);
}

int tune_param_value(const tune_table_t& table, int index) {
    return *tune_param_slot(const_cast<tune_table_t*>(&table), index);
}

int tune_param_find(const std::string& name) {
    for (int i = 0; i < ParamCount; i++) {
        if (name == ParamInfo[i].name) return i;
    }
    return -1;
}

void tune_param_range(int index, int* low, int* high) {
    const std::string name = ParamInfo[index].name;
    const int hand_set = tune_param_value(tune_table_default(), index);
    if (name.compare(0, 6, "scale_") == 0) {
        *low = 0;
        *high = 16;
    } else if (name.compare(0, 9, "material_") == 0) {
        // Imbalances the games rarely show (a queen for a rook in the middlegame) could
        // drive a piece's value where the search would give the piece away.
        *low = hand_set * 2 / 3;
        *high = hand_set * 3 / 2;
    } else if (hand_set == 0) {
        *low = -100;  // a bonus the hand-set table does not give may turn out a penalty
        *high = 100;
    } else {
        *low = 0;
        *high = 3 * hand_set + 20;
    }
}

void tune_table_apply(const tune_table_t& table) {
    EvalParam = table.eval;
    PstParam = table.pst;
    pst_build(PstActivityWeight, PstKingSafetyWeight, PstPawnWeight);
    eval_cache_clear_all();
}

bool tune_write_table(const tune_table_t& table, const std::string& dir, const std::string& note, std::string* error) {
    // The folders the two files go in, made when missing (a fresh --write DIR).
    for (const std::string& folder : {dir, dir + "/eval", dir + "/board"}) {
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = "cannot make the folder " + folder;
            return false;
        }
    }
    for (const bool pst : {false, true}) {
        const std::string path = pst ? pst_path(dir) : eval_path(dir);
        const std::string temp = path + ".new";
        std::ofstream out(temp);
        out << source_text(table, pst, note);
        out.close();
        if (!out || rename(temp.c_str(), path.c_str()) != 0) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

bool tune_read_table(const std::string& dir, tune_table_t* table, std::string* error) {
    std::vector<bool> found(size_t(ParamCount), false);
    for (const std::string& path : {eval_path(dir), pst_path(dir)}) {
        std::ifstream in(path);
        if (!in) {
            *error = "cannot read " + path;
            return false;
        }
        std::string line;
        while (std::getline(in, line)) {
            char name[80];
            int value = 0;
            if (sscanf(line.c_str(), " {\"%79[^\"]\", %d},", name, &value) != 2) continue;
            const int index = tune_param_find(name);
            if (index < 0) continue;
            *tune_param_slot(table, index) = value;
            found[size_t(index)] = true;
        }
    }
    for (int i = 0; i < ParamCount; i++) {
        if (!found[size_t(i)]) {
            *error = std::string("no value for ") + ParamInfo[i].name + " in " + dir;
            return false;
        }
    }
    return true;
}
