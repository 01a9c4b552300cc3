// varn-datagen with several workers, for the thread-sanitizer run: four games on two
// worker threads with their engines, every game appended under the output lock. Under
// the sanitizer a race in the generator ends it with a report instead of status 0.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "support/engine_process.h"

#ifndef VARN_DATAGEN_BINARY
#error "VARN_DATAGEN_BINARY comes from the varn-datagen block of the top-level CMakeLists.txt"
#endif

TEST(ThreadsDatagen, TwoWorkersWriteWholeGames) {
    char pattern[] = "/tmp/varn-datagen-threads-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    const std::string path = std::string(dir) + "/positions.bin";
    const process_result_t run = process_run(VARN_DATAGEN_BINARY,
                                             {"--engine", VARN_ENGINE_BINARY, "--output", path, "--nodes", "300",
                                              "--opening-nodes", "300", "--workers", "2", "--games", "4"},
                                             "", 600.0);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("done: 4 games"), std::string::npos) << run.out;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0);
    EXPECT_EQ(info.st_size % 32, 0);
    // The summary counts exactly the records the file holds.
    EXPECT_NE(run.out.find("(file " + std::to_string(info.st_size / 32) + ")"), std::string::npos) << run.out;
    unlink(path.c_str());
    rmdir(dir);
}
