// In-process start-up of the board modules for tests.

#include "support/board_tables.h"

#include <mutex>

#include "board/pst.h"
#include "interface/startup.h"
#include "system/option.h"

void board_tables_init() {
    static std::once_flag once;
    std::call_once(once, [] {
        option_init();
        startup_tables_init();
        pst_init();
    });
}
