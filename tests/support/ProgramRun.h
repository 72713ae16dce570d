#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a program run ended and what it wrote.
struct ProgramRun
{
    int exitCode = -1; // also when the program did not start, did not finish or was killed
    int signal = 0;    // the signal that ended it, if one did
    bool timedOut = false; // it ran past the launch's timeout and was killed
    std::string out;
    std::string err;
};

// A program run with the parts of its surroundings that the command-line tests vary.
struct Launch
{
    std::string program{};
    std::vector<std::string> arguments{};
    std::optional<std::string> home{};       // HOME; the tests' own when unset
    std::optional<std::string> winePrefix{}; // WINEPREFIX; removed when unset
    std::string goneFolder{}; // when set: the program starts in this folder, deleted just before it runs
    std::string stdoutFile{}; // when set: standard output goes to this file (such as /dev/full)
    std::optional<std::string> input{};      // when set: standard input gives these bytes
    bool closeStdoutFirst = false; // standard output is a pipe whose reader has gone before it starts
    std::uint64_t memoryLimit = 0; // the address space the program may take, in bytes; 0: no limit
    int timeoutSeconds = -1;       // a program still running then is killed (SIGKILL); -1: none
    std::vector<std::pair<std::string, std::string>> environment{}; // further variables
};

// Runs it to the end, output collected. A window the program should not have opened fails at once
// instead of waiting for a user: the window system named does not exist. The timeout is a guard
// against a program that would never end, not a measure: a test never asserts a duration.
[[nodiscard]] ProgramRun run(const Launch &launch);

// Runs `program` to its end with WINEPREFIX set to `prefix`, in the environment of the tests otherwise.
[[nodiscard]] ProgramRun runInPrefix(const std::string &program, const std::string &prefix,
                                     const std::vector<std::string> &arguments);
