/*
 * Measures peak resident memory, both of this process and of a child program. runChild runs this
 * program again through /proc/self/exe with kChildHelperOption. In that second process,
 * runChildHelper starts the real program, waits for it with wait4 to get its peak, and prints four
 * numbers. runChild reads those numbers through a pipe and parses them into a ChildRun. The extra
 * environment setting reaches the program because the helper passes its own environ on.
 */
#include "PeakMemory.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// ru_maxrss is in kilobytes on Linux and never decreases, so a later call returns at least the
// value of an earlier one.
long selfPeakKilobytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace {

// The current environment with one setting added (replacing one of the same name).
std::vector<QByteArray> environmentWith(const QByteArray &setting)
{
    // name keeps the '=', so FOO=1 replaces FOO but not FOOBAR. A setting without '=' gives
    // indexOf -1, so name is empty, every entry matches it and all are dropped.
    const QByteArray name = setting.left(setting.indexOf('=') + 1);
    std::vector<QByteArray> entries;
    for (char **entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith(name))
            entries.emplace_back(*entry);
    }
    entries.push_back(setting);
    return entries;
}

// The pointers point into texts, which must outlive them and stay unchanged; the final nullptr
// ends the array, as exec-style calls require.
std::vector<char *> pointers(std::vector<QByteArray> &texts)
{
    std::vector<char *> result;
    for (QByteArray &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Starts argv[0] with its standard output sent to `outputFd`; 0 or an errno value.
int spawn(char *const *argv, char *const *envp, int outputFd, pid_t &pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; standard input and error are inherited.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

std::optional<ChildRun> parseHelperOutput(const QByteArray &output)
{
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    return ChildRun{fields[0].toInt(), fields[1].toDouble(), fields[2].toLong(), fields[3].toLongLong()};
}

} // namespace

std::optional<ChildRun> runChild(const QString &program, const QStringList &arguments, const QString &environmentSetting)
{
    std::vector<QByteArray> argv{QByteArrayLiteral("/proc/self/exe"), QByteArray(kChildHelperOption),
                                 QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argv.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> envp = environmentWith(QFile::encodeName(environmentSetting));
    std::vector<char *> argvPointers = pointers(argv);
    std::vector<char *> envpPointers = pointers(envp);

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the helper; the dup2 in spawn gives it the write end
    // as standard output, without the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    pid_t pid = 0;
    const int error = spawn(argvPointers.data(), envpPointers.data(), pipeFds[1], pid);
    ::close(pipeFds[1]);
    const QByteArray output = error == 0 ? readAll(pipeFds[0]) : QByteArray();
    ::close(pipeFds[0]);
    int status = 0;
    // Waiting after reading means the helper cannot block on a full pipe.
    if (error != 0 || ::waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    // The helper's 127 exits print nothing; empty output splits into one field, so parsing yields
    // nullopt.
    return parseHelperOutput(output);
}

int runChildHelper(char **argv)
{
    // Unnamed, so nothing is left behind; a real file, so the output costs what it costs a script.
    const int output = ::open("/tmp", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // The clock starts before spawning, so the time includes starting the program.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Exit status 127 with no output marks a helper that could not open the file, start the
    // program or wait for it.
    if (output < 0 || spawn(argv, environ, output, pid) != 0)
        return 127;
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return 127;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // Seeking to the end returns the file's size, which is everything the program wrote to its
    // standard output.
    const long long written = ::lseek(output, 0, SEEK_END);
    ::close(output);
    // Four fields in the order parseHelperOutput reads them: exit status (-1 unless it exited
    // normally), milliseconds, peak kilobytes, bytes written.
    std::printf("%d %.1f %ld %lld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, elapsed.count(), usage.ru_maxrss,
                written);
    return 0;
}
