#include "WinNames.h"

#include "Utf8.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isUnreachableCharacter(char16_t c)
{
    switch (c) {
    case u'\\': case u'/': case u'*': case u'?':
    case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return c < 0x20;
    }
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

void appendCodePoint(QString &out, char32_t code)
{
    if (code < 0x10000) {
        out.append(QChar(char16_t(code)));
    } else {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    }
}

char32_t decodeSequence(const uchar *p, qsizetype length)
{
    static constexpr uchar leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = p[0] & leadMask[length];
    for (qsizetype i = 1; i < length; ++i)
        code = (code << 6) | (p[i] & 0x3F);
    return code;
}

// Among ASCII characters only a to z change, and into ASCII, so a name of ASCII needs no case
// tables. The position of the first character that changes, or the size when none does.
qsizetype firstToUpper(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if ((c >= u'a' && c <= u'z') || (c >= 0x80 && !QChar::isSurrogate(c) && QChar::toUpper(c) != c))
            return i;
    }
    return name.size();
}

void upperFrom(QString &name, qsizetype first)
{
    QChar *data = name.data();
    for (qsizetype i = first; i < name.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z')
                data[i] = QChar(char16_t(c - (u'a' - u'A')));
        } else if (!QChar::isSurrogate(c)) {
            // QChar::toUpper maps one code unit to one: Unicode's simple mapping.
            data[i] = QChar(char16_t(QChar::toUpper(char32_t(c))));
        }
    }
}

} // namespace

// Wine's decoding of a name that is not all UTF-8 (checked with Wine 8): a lead byte takes in the
// continuation bytes that still fit it, and a sequence that goes wrong is one U+FFFD, the byte that
// showed it wrong included when it was a continuation byte. A sequence cut off by the end of the
// name takes in the rest of the name. Any other stray byte is one U+FFFD.
QString listedName(QByteArrayView hostName)
{
    if (isAscii(hostName))
        return QString::fromLatin1(hostName);
    QString name;
    name.reserve(hostName.size());
    const auto *p = reinterpret_cast<const uchar *>(hostName.data());
    const auto *end = p + hostName.size();
    while (p < end) {
        const uchar lead = *p;
        if (lead < 0x80) {
            name.append(QChar(char16_t(lead)));
            ++p;
            continue;
        }
        const qsizetype following = (lead >= 0xC2 && lead <= 0xDF) ? 1 : (lead >= 0xE0 && lead <= 0xEF) ? 2
                                    : (lead >= 0xF0 && lead <= 0xF4) ? 3 : 0;
        if (following == 0 || end - p - 1 < following) {
            name.append(QChar(kReplacement));
            p = following == 0 ? p + 1 : end;
            continue;
        }
        const qsizetype length = utf8SequenceLength(p, end);
        if (length > 0) {
            appendCodePoint(name, decodeSequence(p, length));
            p += length;
            continue;
        }
        // Take in continuation bytes while they fit; the second byte may itself show the value wrong.
        const uchar second = p[1];
        ++p;
        if ((second & 0xC0) == 0x80) {
            ++p;
            const bool wrongAtSecond = (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)
                                       || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90);
            for (qsizetype k = 2; !wrongAtSecond && k <= following && (*p & 0xC0) == 0x80; ++k)
                ++p;
        }
        name.append(QChar(kReplacement));
    }
    return name;
}

bool isReachableName(QStringView name)
{
    if (name.isEmpty() || name.endsWith(u'.'))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return isUnreachableCharacter(c.unicode()); });
}

QString upperName(QStringView name)
{
    QString upper = name.toString();
    upperFrom(upper, firstToUpper(name));
    return upper;
}

QString upperName(const QString &name)
{
    const qsizetype first = firstToUpper(name);
    if (first == name.size())
        return name;
    QString upper = name;
    upperFrom(upper, first);
    return upper;
}

void upperNameInto(QStringView name, QString &out)
{
    out.resize(name.size());
    QChar *data = out.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80)
            data[i] = QChar(char16_t((c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c));
        else
            data[i] = QChar(QChar::isSurrogate(c) ? c : char16_t(QChar::toUpper(char32_t(c))));
    }
}

bool codeUnitLess(QStringView a, QStringView b)
{
    // Qt compares UTF-16 code units, not code points.
    return a.compare(b, Qt::CaseSensitive) < 0;
}

bool listingLess(const QString &a, const QString &b)
{
    return listingLessWithUpper(upperName(a), a, upperName(b), b);
}

bool listingLessWithUpper(QStringView upperA, QStringView a, QStringView upperB, QStringView b)
{
    const int upper = upperA.compare(upperB, Qt::CaseSensitive); // code units
    return upper != 0 ? upper < 0 : codeUnitLess(a, b);
}

bool isDotName(QStringView name)
{
    return name.startsWith(u'.') && name != u"." && name != u"..";
}

} // namespace platform
