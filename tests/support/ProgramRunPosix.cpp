/*
 * Runs a program as a forked child on POSIX, with an environment built from the launch, pipes for
 * its three standard streams and optional limits, then gathers its output and how it ended. run
 * builds argv and the environment list, opens the pipes and ignores SIGPIPE in this process. It
 * then forks and sets up the child, and lets collect drain the output and feed the input until
 * every pipe is closed. Last, it reaps the child with waitpid and restores the previous SIGPIPE
 * handling before returning.
 */
#include "ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Copies this process's variables except WINEPREFIX, QT_QPA_PLATFORM, HOME when the launch sets
// one, and any name among the launch's extra variables, then appends the launch's own values, so a
// launch value replaces the inherited one instead of sitting beside it.
std::vector<std::string> environmentOf(const Launch &launch)
{
    std::vector<std::string> variables;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        // An entry without '=' gives npos here, so the whole entry counts as its name.
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "WINEPREFIX" || name == "QT_QPA_PLATFORM" || (launch.home && name == "HOME"))
            continue;
        bool replaced = false;
        for (const auto &[extra, value] : launch.environment)
            replaced = replaced || extra == name;
        if (!replaced)
            variables.push_back(entry);
    }
    if (launch.winePrefix)
        variables.push_back("WINEPREFIX=" + *launch.winePrefix);
    if (launch.home)
        variables.push_back("HOME=" + *launch.home);
    variables.push_back("QT_QPA_PLATFORM=no-window-expected");
    for (const auto &[name, value] : launch.environment)
        variables.push_back(name + '=' + value);
    return variables;
}

// The pointers point into `texts`, which must outlive them and stay unresized; the list ends with
// the null pointer execve needs.
std::vector<char *> pointersTo(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

using Clock = std::chrono::steady_clock;

// Reads both pipes to their ends, feeding `input` meanwhile, without either side blocking the other.
// At the deadline, when there is one, the child is killed; its pipes then end.
void collect(int outFd, int errFd, int inFd, const std::string &input, pid_t child,
             std::optional<Clock::time_point> deadline, ProgramRun &result)
{
    std::size_t fed = 0;
    // With nothing to feed, standard input is closed at once, so the child reads end of file.
    if (inFd >= 0 && input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        int wait = -1;
        if (deadline) {
            // Rounding up keeps a deadline 0.4 ms away from giving a zero wait and a busy loop; at
            // or past the deadline the child is killed once and the deadline dropped, so poll then
            // waits without limit for the pipes to end.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                ::kill(child, SIGKILL);
                result.timedOut = true;
                deadline.reset();
            } else {
                // The cap keeps the wait within int for long timeouts; the time left is recomputed
                // on each pass.
                wait = int(std::min<long long>(left, 60'000));
            }
        }
        // A closed stream is -1 in its entry, and poll ignores negative descriptors, so the fixed
        // array of three keeps working as streams end.
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            int &fd = i == 0 ? outFd : errFd;
            // Hang-up and error count as readable, so the read below returns 0 or fails and the
            // pipe gets closed.
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // A read of 0 is end of file, and any error but EINTR also closes the pipe; after
            // EINTR the next pass tries again.
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, std::size_t(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fd);
                fd = -1;
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // A child that closed its input makes this write fail with EPIPE instead of a signal,
            // because SIGPIPE is ignored; that failure or a finished feed closes the pipe.
            const ssize_t put = ::write(inFd, input.data() + fed, input.size() - fed);
            if (put > 0)
                fed += std::size_t(put);
            if (put < 0 || fed == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
}

} // namespace

ProgramRun run(const Launch &launch)
{
    std::vector<std::string> arguments;
    if (launch.goneFolder.empty()) {
        arguments.push_back(launch.program);
    } else {
        // The shell leaves the folder it stands in; the program inherits a current folder that is gone.
        arguments = {"/bin/sh", "-c", "cd \"$0\" && rmdir \"$0\" && exec \"$@\"", launch.goneFolder, launch.program};
    }
    // The launch's arguments follow the program in both forms; with the shell they become part of
    // "$@".
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = environmentOf(launch);

    int out[2], err[2], in[2];
    // O_CLOEXEC keeps every pipe end out of the program; the copies dup2 makes on 0, 1 and 2 do
    // not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
        return {};
    // Closing the read end before the fork leaves the child's standard output a pipe with no
    // reader, so its writes fail with EPIPE.
    if (launch.closeStdoutFirst)
        ::close(out[0]);
    // A reader that went away must show as an error in the program, not end this process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);

    // Built before the fork, so the child only hands prepared memory to execve.
    std::vector<char *> argv = pointersTo(arguments);
    std::vector<char *> envp = pointersTo(environment);
    const pid_t child = ::fork();
    if (child == 0) {
        // The program starts with the signal dispositions a shell gives it.
        std::signal(SIGPIPE, SIG_DFL);
        if (launch.memoryLimit > 0) {
            // Soft and hard limits both, so the program cannot raise its own limit.
            const rlimit addressSpace{rlim_t(launch.memoryLimit), rlim_t(launch.memoryLimit)};
            ::setrlimit(RLIMIT_AS, &addressSpace);
        }
        ::dup2(in[0], 0);
        if (!launch.stdoutFile.empty()) {
            const int file = ::open(launch.stdoutFile.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            ::dup2(file, 1);
        } else {
            ::dup2(out[1], 1);
        }
        ::dup2(err[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(in[0]);
    // When fork failed, the result keeps exit code -1 and the parent's pipe ends are closed below.
    ProgramRun result;
    if (child > 0) {
        std::optional<Clock::time_point> deadline;
        if (launch.timeoutSeconds >= 0)
            deadline = Clock::now() + std::chrono::seconds(launch.timeoutSeconds);
        // With the output read end already closed, -1 makes collect skip that stream.
        collect(launch.closeStdoutFirst ? -1 : out[0], err[0], in[1], launch.input.value_or(std::string()), child,
                deadline, result);
        int status = 0;
        // Retries only when a signal interrupted the wait.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal keeps exit code -1 and records the signal, so a timeout shows
        // as SIGKILL with timedOut set.
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    } else {
        ::close(out[0]);
        ::close(err[0]);
        ::close(in[1]);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return result;
}

// All other launch fields keep their defaults: the tests' own HOME, no input, no limits and no
// timeout.
ProgramRun runInPrefix(const std::string &program, const std::string &prefix, const std::vector<std::string> &arguments)
{
    return run(Launch{.program = program, .arguments = arguments, .winePrefix = prefix});
}
