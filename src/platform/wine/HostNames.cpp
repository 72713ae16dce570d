#include "HostNames.h"

#include "platform/Utf8.h"

namespace platform::wine {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

// Wine's decoding of a name that is not all UTF-8 (checked with Wine 8): a lead byte takes in the
// continuation bytes that still fit it, and a sequence that goes wrong is one U+FFFD, the byte that
// showed it wrong included when it was a continuation byte. A sequence cut off by the end of the
// name takes in the rest of the name. Any other stray byte is one U+FFFD.
std::size_t listedNameInto(std::string_view hostName, char16_t *out) noexcept
{
    char16_t *const start = out;
    const auto *p = reinterpret_cast<const unsigned char *>(hostName.data());
    const auto *end = p + hostName.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++p;
            continue;
        }
        const std::ptrdiff_t following = (lead >= 0xC2 && lead <= 0xDF) ? 1 : (lead >= 0xE0 && lead <= 0xEF) ? 2
                                         : (lead >= 0xF0 && lead <= 0xF4) ? 3 : 0;
        if (following == 0 || end - p - 1 < following) {
            *out++ = kReplacement;
            p = following == 0 ? p + 1 : end;
            continue;
        }
        const std::size_t length = utf8SequenceLength(p, end);
        if (length > 0) {
            putUtf16(out, decodeUtf8Sequence(p, length));
            p += length;
            continue;
        }
        // Take in continuation bytes while they fit; the second byte may itself show the value wrong.
        const unsigned char second = p[1];
        ++p;
        if ((second & 0xC0) == 0x80) {
            ++p;
            const bool wrongAtSecond = (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)
                                       || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90);
            for (std::ptrdiff_t k = 2; !wrongAtSecond && k <= following && (*p & 0xC0) == 0x80; ++k)
                ++p;
        }
        *out++ = kReplacement;
    }
    return std::size_t(out - start);
}

std::u16string listedName(std::string_view hostName)
{
    std::u16string name(hostName.size(), u'\0');
    name.resize(listedNameInto(hostName, name.data()));
    return name;
}

} // namespace platform::wine
