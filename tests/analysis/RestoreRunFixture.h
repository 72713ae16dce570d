/*
 * Helpers shared by the restore tests: Skip pairs a skipped name with what it was held as, so a
 * RestoreLog's skipped entries can be compared by value and printed readably on failure.
 */
#pragma once

#include "FixtureInstallation.h"

#include "analysis/RestoreRun.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// What the restore tests of RestoreRunTest.cpp and of its Linux part share.
namespace restorerun {

using Texts = std::vector<std::u16string>;
using Names = std::vector<std::string>;

struct Skip
{
    std::u16string name;
    std::u16string heldAs;
    bool operator==(const Skip &) const = default;
};

// Copies only the name and heldAs of each skipped entry, in log order.
inline std::vector<Skip> skipsOf(const GauModule::RestoreLog &log)
{
    std::vector<Skip> skips;
    for (const auto &skipped : log.skipped)
        skips.push_back({skipped.name, skipped.heldAs});
    return skips;
}

inline void PrintTo(const Skip &skip, std::ostream *os)
{
    *os << platform::toUtf8(skip.name) << " held as " << platform::toUtf8(skip.heldAs);
}

} // namespace restorerun
