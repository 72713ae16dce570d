// Any pattern against any name. The input is a mode byte, the pattern, a 0xFF byte, the name: as
// UTF-8 (0xFF never occurs in it) or, with the mode's low bit set, as raw UTF-16 code units, so
// that unpaired surrogates are reached too. What must hold:
// - the matcher agrees with a plain table-filling matcher of '*' and '?' on the upper-case forms;
// - "*", "*.*" and the empty pattern match every name; every name matches itself;
// - a pattern without wildcards (not empty) matches exactly the names whose upper-case form equals its own.
#include "FuzzCheck.h"

#include "platform/Wildcard.h"
#include "platform/WinNames.h"

#include <QString>

#include <cstdint>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// matched[j]: the pattern read so far matches the first j code units of the name.
bool referenceMatch(QStringView pattern, QStringView name)
{
    if (pattern.isEmpty() || pattern == u"*.*")
        return true;
    std::vector<bool> matched(static_cast<std::size_t>(name.size()) + 1, false);
    matched[0] = true;
    for (const QChar p : pattern) {
        std::vector<bool> next(matched.size(), false);
        bool anyBefore = false;
        for (std::size_t j = 0; j < matched.size(); ++j) {
            if (p == u'*') {
                anyBefore = anyBefore || matched[j];
                next[j] = anyBefore;
            } else if (j > 0) {
                next[j] = matched[j - 1] && (p == u'?' || p == name[static_cast<qsizetype>(j - 1)]);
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
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    const bool utf16 = (data[0] & 1) != 0;
    const qsizetype split = rest.indexOf('\xFF');
    const QString pattern = fuzzcheck::decode(split < 0 ? rest : rest.first(split), utf16);
    const QString name = split < 0 ? QString() : fuzzcheck::decode(rest.sliced(split + 1), utf16);

    const QString upperPattern = platform::upperName(pattern);
    const QString upperName = platform::upperName(name);
    const bool matches = platform::wildcardMatch(pattern, name);
    FUZZ_CHECK(matches == referenceMatch(upperPattern, upperName));
    FUZZ_CHECK(matches == platform::wildcardMatchUpper(upperPattern, upperName));

    FUZZ_CHECK(platform::wildcardMatch(u"*"_s, name));
    FUZZ_CHECK(platform::wildcardMatch(u"*.*"_s, name));
    FUZZ_CHECK(platform::wildcardMatch(QString(), name));
    FUZZ_CHECK(platform::wildcardMatch(name, name));
    if (!pattern.isEmpty() && !pattern.contains(u'*') && !pattern.contains(u'?'))
        FUZZ_CHECK(matches == (upperPattern == upperName));
    return 0;
}
