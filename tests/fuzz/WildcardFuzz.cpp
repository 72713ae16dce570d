// Any pattern against any name. The input is a mode byte, the pattern, a 0xFF byte, the name: as
// UTF-8 (0xFF never occurs in it) or, with the mode's low bit set, as raw UTF-16 code units, so
// that unpaired surrogates are reached too. What must hold:
// - the matcher agrees with a plain table-filling matcher of '*' and '?' on the upper-case forms;
// - "*", "*.*" and the empty pattern match every name; every name matches itself;
// - a pattern without wildcards (not empty) matches exactly the names whose upper-case form equals its own.
#include "FuzzCheck.h"

#include "platform/Wildcard.h"
#include "platform/WinNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// matched[j]: the pattern read so far matches the first j code units of the name.
bool referenceMatch(std::u16string_view pattern, std::u16string_view name)
{
    if (pattern.empty() || pattern == u"*.*")
        return true;
    std::vector<bool> matched(name.size() + 1, false);
    matched[0] = true;
    for (const char16_t p : pattern) {
        std::vector<bool> next(matched.size(), false);
        bool anyBefore = false;
        for (std::size_t j = 0; j < matched.size(); ++j) {
            if (p == u'*') {
                anyBefore = anyBefore || matched[j];
                next[j] = anyBefore;
            } else if (j > 0) {
                next[j] = matched[j - 1] && (p == u'?' || p == name[j - 1]);
            }
        }
        matched = std::move(next);
    }
    return matched.back();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const bool utf16 = (data[0] & 1) != 0;
    const std::size_t split = rest.find('\xFF');
    const std::u16string pattern = fuzzcheck::decode(split == std::string_view::npos ? rest : rest.substr(0, split), utf16);
    const std::u16string name = split == std::string_view::npos ? std::u16string()
                                                                : fuzzcheck::decode(rest.substr(split + 1), utf16);

    const std::u16string upperPattern = platform::upperName(pattern);
    const std::u16string upperName = platform::upperName(name);
    const bool matches = platform::wildcardMatch(pattern, name);
    FUZZ_CHECK(matches == referenceMatch(upperPattern, upperName));
    FUZZ_CHECK(matches == platform::wildcardMatchUpper(upperPattern, upperName));

    FUZZ_CHECK(platform::wildcardMatch(u"*", name));
    FUZZ_CHECK(platform::wildcardMatch(u"*.*", name));
    FUZZ_CHECK(platform::wildcardMatch(u"", name));
    FUZZ_CHECK(platform::wildcardMatch(name, name));
    if (!pattern.empty() && pattern.find_first_of(u"*?") == std::u16string::npos)
        FUZZ_CHECK(matches == (upperPattern == upperName));
    return 0;
}
