// Process entry: every module is initialised in a fixed order, then the command loop runs.

#include "interface/util.h"

int main() {
    util_init();
    my_random_init();
    return 0;
}
