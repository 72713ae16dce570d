/*
 * Runs a function in a forked child in which a seccomp filter makes the listed system calls fail
 * with a chosen errno, and returns the text the function produced through a pipe. The filter goes
 * into the child only, so the test process keeps all its calls.
 */
#include "Seccomp.h"

#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

long getxattratCall()
{
#ifdef SYS_getxattrat
    return SYS_getxattrat;
#else
    return 464; // the same on every architecture that has it
#endif
}

long getxattrCall()
{
    return SYS_getxattr;
}

namespace {

bool refuseCalls(const std::vector<long> &refused, int error)
{
    // The program loads the call number, then holds a pair per refused call: when the number
    // differs, jump over the return, else return the error; a call matching none is allowed.
    std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : refused) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 1));
        // SECCOMP_RET_DATA keeps only the low 16 bits of the error.
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (__u32(error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // No-new-privileges must be set first: without it an unprivileged process may not install a
    // filter.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

void writeAll(int fd, const std::string &text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        // A failed or zero-length write stops here, leaving the text cut short.
        if (put <= 0)
            return;
        done += std::size_t(put);
    }
}

} // namespace

std::string runWithCallsRefused(const std::vector<long> &refused, int error, const std::function<std::string()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        ::close(channel[0]);
        // The child leaves through _exit, so no exit handlers or test framework teardown run in
        // it.
        writeAll(channel[1], refuseCalls(refused, error) ? work() : "no seccomp filter");
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        answer.append(buffer, std::size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The text counts only when the child exited with status 0; a child killed by a signal gives
    // the fixed message.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "the child did not end normally";
}
