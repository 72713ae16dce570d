#pragma once

#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

// The input as text: UTF-8, or raw UTF-16LE code units so that unpaired surrogates are reached too.
inline std::u16string decode(std::string_view bytes, bool utf16)
{
    if (!utf16)
        return platform::fromUtf8(bytes);
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                        | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return text;
}

inline std::string bytesOf(const unsigned char *data, std::size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}

} // namespace fuzzcheck
