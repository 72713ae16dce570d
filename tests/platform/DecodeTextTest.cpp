#include "platform/TextFileReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string ascii(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// ASCII runs are checked several bytes at a time: one byte that is not ASCII decides the encoding
// wherever it stands, before, across or after such a run.
TEST(DecodeText, OneByteDecidesTheEncodingAtAnyPosition)
{
    for (std::size_t at = 0; at <= 20; ++at) {
        const std::string before(at, 'a');
        const std::string after(20 - at, 'z');
        EXPECT_EQ(platform::decodeText(before + "\xE9" + after), ascii(before) + u"\u00e9" + ascii(after))
            << "Windows-1252 byte at " << at;
        EXPECT_EQ(platform::decodeText(before + "\xC3\xA9" + after), ascii(before) + u"\u00e9" + ascii(after))
            << "UTF-8 sequence at " << at;
        EXPECT_EQ(platform::decodeText(before + "\x80" + after), ascii(before) + u"\u20ac" + ascii(after))
            << "Windows-1252 euro at " << at;
    }
}

} // namespace
