// Running the reference host and the renderer as a user does, from a shell.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace end_to_end {

struct RunResult {
    int exitCode;
    std::string out, err;
};

// A scratch folder of its own for each test; the test removes it when it ends.
inline std::filesystem::path ScratchFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("orvex_e2e_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command line in `folder`, capturing standard output and error.
inline RunResult RunIn(const std::filesystem::path& folder, const std::string& command) {
    const std::string line =
        "cd '" + folder.string() + "' && { " + command + "; } >run.out 2>run.err";
    const int status = std::system(line.c_str());
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(folder / "run.out"),
                     ReadText(folder / "run.err")};
    return result;
}

inline const std::string kHost = ORVEX_HOST_PROGRAM;
inline const std::string kRender = ROAD_RENDER_PROGRAM;

}  // namespace end_to_end
