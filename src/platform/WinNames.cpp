#include "WinNames.h"

#include <QStringDecoder>

#include <algorithm>

namespace platform {

namespace {

constexpr bool isForbiddenAscii(char16_t c)
{
    switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?':
    case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return c < 0x20;
    }
}

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF are refused).
qsizetype utf8SequenceLength(QByteArrayView text, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF)
        return 0;
    return length;
}

enum class AsciiName { NotAscii, Forbidden, Valid };

// Most names are ASCII: checked in one pass, and their bytes are their characters.
AsciiName checkAsciiName(QByteArrayView hostName)
{
    for (const char byte : hostName) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80)
            return AsciiName::NotAscii;
        if (isForbiddenAscii(c))
            return AsciiName::Forbidden;
    }
    return AsciiName::Valid;
}

} // namespace

std::optional<QString> windowsNameFromHost(QByteArrayView hostName)
{
    if (hostName.isEmpty())
        return std::nullopt;
    switch (checkAsciiName(hostName)) {
    case AsciiName::Forbidden:
        return std::nullopt;
    case AsciiName::Valid:
        return QString::fromLatin1(hostName);
    case AsciiName::NotAscii:
        break;
    }
    for (qsizetype i = 0; i < hostName.size();) {
        const qsizetype length = utf8SequenceLength(hostName, i);
        if (length == 0 || (length == 1 && isForbiddenAscii(char16_t(hostName[i]))))
            return std::nullopt;
        i += length;
    }
    // A leading U+FEFF is part of the name, not a byte-order mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(hostName));
}

bool isWindowsName(const QByteArray &hostName)
{
    return windowsNameFromHost(hostName).has_value();
}

bool isValidWindowsName(QStringView name)
{
    if (name.isEmpty() || !name.isValidUtf16())
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return isForbiddenAscii(c.unicode()); });
}

namespace {

// Among ASCII characters only a to z change, and into ASCII, so a name of ASCII needs no case
// tables. The position of the first character that changes, the size when none does, or nullopt
// for a name that is not all ASCII.
std::optional<qsizetype> firstAsciiLower(QStringView name)
{
    qsizetype first = name.size();
    for (qsizetype i = name.size(); i-- > 0;) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        if (c >= u'a' && c <= u'z')
            first = i;
    }
    return first;
}

void upperAsciiFrom(QString &name, qsizetype first)
{
    QChar *data = name.data();
    for (qsizetype i = first; i < name.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c >= u'a' && c <= u'z')
            data[i] = QChar(char16_t(c - (u'a' - u'A')));
    }
}

} // namespace

QString upperName(QStringView name)
{
    const auto first = firstAsciiLower(name);
    if (!first)
        return name.toString().toUpper();
    QString upper = name.toString();
    upperAsciiFrom(upper, *first);
    return upper;
}

QString upperName(const QString &name)
{
    const auto first = firstAsciiLower(name);
    if (!first)
        return name.toUpper();
    if (*first == name.size())
        return name;
    QString upper = name;
    upperAsciiFrom(upper, *first);
    return upper;
}

bool codeUnitLess(QStringView a, QStringView b)
{
    // Qt compares UTF-16 code units, not code points.
    return a.compare(b, Qt::CaseSensitive) < 0;
}

bool listingLess(const QString &a, const QString &b)
{
    const QString upperA = upperName(a);
    const QString upperB = upperName(b);
    if (upperA != upperB)
        return codeUnitLess(upperA, upperB);
    return codeUnitLess(a, b);
}

} // namespace platform
