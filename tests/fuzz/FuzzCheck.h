#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken invariant aborts at once: libFuzzer then keeps the input as a crash, and a corpus
// replay under ctest fails.
#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : fuzzcheck::fail(#condition, __FILE__, __LINE__))

namespace fuzzcheck {

[[noreturn]] inline void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

inline QByteArray bytesOf(const unsigned char *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace fuzzcheck
