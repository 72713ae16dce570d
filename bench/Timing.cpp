/*
 * Times a piece of work and summarises the result. timeRuns runs the work untimed for the
 * warm-ups, then times each further run with steady_clock and stores it in milliseconds. median,
 * fastest and slowest read those stored runs and return 0 when there are none.
 */
#include "Timing.h"

#include <algorithm>
#include <chrono>

double Timing::median() const
{
    if (runs.empty())
        return 0;
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // An even count averages the two middle values: runs {1, 4, 2, 3} sort to {1, 2, 3, 4}, which
    // gives (2 + 3) / 2 = 2.5.
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Timing::fastest() const
{
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

double Timing::slowest() const
{
    return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
}

Timing timeRuns(int warmUps, int runs, const std::function<void()> &work)
{
    for (int i = 0; i < warmUps; ++i)
        work();
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        timing.runs.push_back(elapsed.count());
    }
    return timing;
}
