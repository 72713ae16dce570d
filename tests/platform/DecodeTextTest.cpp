#include "platform/TextFileReader.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// ASCII runs are checked several bytes at a time: one byte that is not ASCII decides the encoding
// wherever it stands, before, across or after such a run.
TEST(DecodeText, OneByteDecidesTheEncodingAtAnyPosition)
{
    for (qsizetype at = 0; at <= 20; ++at) {
        const QByteArray before(at, 'a');
        const QByteArray after(20 - at, 'z');
        EXPECT_EQ(platform::decodeText(before + "\xE9" + after), QString::fromLatin1(before) + u"\u00e9"_s + QString::fromLatin1(after))
            << "Windows-1252 byte at " << at;
        EXPECT_EQ(platform::decodeText(before + "\xC3\xA9" + after), QString::fromLatin1(before) + u"\u00e9"_s + QString::fromLatin1(after))
            << "UTF-8 sequence at " << at;
        EXPECT_EQ(platform::decodeText(before + "\x80" + after), QString::fromLatin1(before) + u"\u20ac"_s + QString::fromLatin1(after))
            << "Windows-1252 euro at " << at;
    }
}

} // namespace
