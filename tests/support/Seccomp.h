#pragma once

#include <functional>
#include <string>
#include <vector>

// The numbers of the two calls that read an extended attribute: relative to a folder (Linux 6.13)
// and by path.
[[nodiscard]] long getxattratCall();
[[nodiscard]] long getxattrCall();

// Runs `work` in a child process in which a seccomp filter answers `error` to each of `refused`, as
// a sandbox (systemd's SystemCallFilter=, snap, a container runtime) does. Returns what `work`
// returned, or a text that says why the child gave nothing back.
[[nodiscard]] std::string runWithCallsRefused(const std::vector<long> &refused, int error,
                                              const std::function<std::string()> &work);
