#pragma once

#include <functional>
#include <vector>

// Wall-clock times of repeated runs of one piece of work, in milliseconds.
struct Timing
{
    std::vector<double> runs; // in the order they ran, warm-up runs excluded

    [[nodiscard]] double median() const;
    [[nodiscard]] double fastest() const;
    [[nodiscard]] double slowest() const;
};

// Runs the work `warmUps` times untimed (to fill the caches), then `runs` times timed.
[[nodiscard]] Timing timeRuns(int warmUps, int runs, const std::function<void()> &work);
