#pragma once

#include <functional>

// Runs `work` where file permissions hold: as it is for an ordinary user, and for root in a child
// process that has become the user nobody, since permissions do not stop root. Returns what `work`
// returned, or -1 when the child could not drop its privileges or did not end normally.
[[nodiscard]] int runUnprivileged(const std::function<int()> &work);
