#include "PanelLine.h"

#include "platform/WinNames.h"

#include <algorithm>
#include <cstring>

namespace GauModule {

namespace {

constexpr char16_t kSpace = u' ';

std::size_t leadingSpaces(std::u16string_view text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] == kSpace)
        ++n;
    return n;
}

bool isCommentedGaugeLine(std::u16string_view line, std::u16string_view rest)
{
    if (!rest.starts_with(u'\''))
        return false;
    // The apostrophe sits at or after the first character, and every character before it is a
    // space, which upper-cases to itself: searching the upper-case line from its second character
    // on is the same search whatever the rest upper-cases to.
    return platform::upperName(line).find(u"GAUGE", 1) != std::u16string::npos;
}

// Only the ASCII letters upper-case to the letters of "GAUGE", one character each.
template <typename Char>
char16_t asciiUpper(Char c)
{
    const auto u = char16_t(static_cast<std::make_unsigned_t<Char>>(c));
    return (u >= u'a' && u <= u'z') ? char16_t(u - (u'a' - u'A')) : u;
}

// Whether the first five characters upper-case to "GAUGE", with no upper-case copy of the text.
template <typename Char>
bool startsWithGaugeWord(std::basic_string_view<Char> text)
{
    static constexpr char16_t word[] = u"GAUGE";
    if (text.size() < 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i) {
        if (asciiUpper(text[i]) != word[i])
            return false;
    }
    return true;
}

constexpr char16_t kGaugeWord[] = u"GAUGE";

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

std::u16string_view trimSpaces(std::u16string_view text)
{
    const std::size_t begin = leadingSpaces(text);
    std::size_t end = text.size();
    while (end > begin && text[end - 1] == kSpace)
        --end;
    return text.substr(begin, end - begin);
}

bool isGaugeLine(std::u16string_view line)
{
    const std::u16string_view rest = line.substr(leadingSpaces(line));
    if (isCommentedGaugeLine(line, rest))
        return true;
    return startsWithGaugeWord(rest);
}

std::optional<std::u16string> gaugeNameOfLine(std::u16string_view line)
{
    const std::size_t comma = line.find(u',');
    const std::size_t equals = line.find(u'=');
    if (comma == std::u16string_view::npos || (equals != std::u16string_view::npos && comma <= equals))
        return std::nullopt;
    const std::size_t start = equals == std::u16string_view::npos ? 0 : equals + 1; // the text before the comma
    return std::u16string(trimSpaces(line.substr(start, comma - start)));
}

std::optional<std::u16string> panelLineGauge(std::u16string_view line)
{
    if (!isGaugeLine(line))
        return std::nullopt;
    return gaugeNameOfLine(line);
}

std::u16string_view cutName(std::u16string_view name)
{
    if (name.size() <= PanelLineScanner::kLongestName)
        return name;
    std::size_t cut = PanelLineScanner::kLongestName;
    if (isHighSurrogate(name[cut - 1]))
        --cut;
    return name.substr(0, cut);
}

// --- PanelLineScanner -----------------------------------------------------------------------------

bool PanelLineScanner::feed(std::string_view piece)
{
    if (m_inLeadingSpaces && settleAtOnce(piece))
        return false;
    for (const char c : piece) {
        take(c);
        if (decided())
            return false;
    }
    return true;
}

// The usual line, settled by the piece that starts it without a look at each byte: one that is no
// gauge line by its first five characters, or a gauge line with an "=" before its first ",". Any
// other line is left to the examination byte by byte, untouched.
bool PanelLineScanner::settleAtOnce(std::string_view piece)
{
    const char *p = piece.data();
    const char *const end = p + piece.size();
    while (p < end && *p == ' ')
        ++p;
    if (end - p < std::ptrdiff_t(m_head.size()) || *p == '\'')
        return false;
    const std::string_view head(p, m_head.size());
    const bool gaugeWord = startsWithGaugeWord(head);
    const char *const rest = p + m_head.size();
    const char *comma = nullptr;
    const char *equals = nullptr;
    if (gaugeWord) {
        comma = static_cast<const char *>(std::memchr(rest, ',', std::size_t(end - rest)));
        equals = comma ? static_cast<const char *>(std::memchr(rest, '=', std::size_t(comma - rest))) : nullptr;
        if (!equals)
            return false;
    }
    std::copy(head.begin(), head.end(), m_head.begin());
    m_headSize = m_head.size();
    m_inLeadingSpaces = false;
    if (!gaugeWord)
        return true;
    // What collecting byte by byte keeps: the name without its outer spaces, cut at the same length.
    const char *first = equals + 1;
    const char *last = comma;
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    m_nameSize = std::min(std::size_t(last - first), kNameBytes);
    std::copy(first, first + m_nameSize, m_name.begin());
    m_nameAscii = std::all_of(first, first + m_nameSize, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    m_equals = true;
    m_comma = true;
    return true;
}

void PanelLineScanner::take(char c)
{
    if (m_inLeadingSpaces && c == ' ')
        return;
    const bool first = m_inLeadingSpaces;
    m_inLeadingSpaces = false;
    if (m_headSize < m_head.size())
        m_head[m_headSize++] = c;
    // Knuth-Morris-Pratt over the five letters: only "G" is both a prefix and a suffix of "GAUG".
    if (!first && !m_gaugeFound) {
        const char16_t u = asciiUpper(c);
        while (m_gaugeMatched > 0 && u != kGaugeWord[m_gaugeMatched])
            m_gaugeMatched = m_gaugeMatched == 4 ? 1 : 0;
        if (u == kGaugeWord[m_gaugeMatched])
            ++m_gaugeMatched;
        m_gaugeFound = m_gaugeMatched == 5;
    }
    collect(c);
}

void PanelLineScanner::collect(char c)
{
    if (m_comma) {
        m_equalsAfterComma = m_equalsAfterComma || c == '=';
        return;
    }
    if (c == ',') {
        m_comma = true;
        return;
    }
    if (c == '=' && !m_equals) {
        m_equals = true; // the name starts after the first "="
        m_nameSize = 0;
        m_pendingSpaces = 0;
        m_nameAscii = true;
        return;
    }
    if (c == ' ') {
        if (m_nameSize > 0)
            ++m_pendingSpaces;
        return;
    }
    for (; m_pendingSpaces > 0 && m_nameSize < kNameBytes; --m_pendingSpaces)
        m_name[m_nameSize++] = ' ';
    m_pendingSpaces = 0;
    if (m_nameSize < kNameBytes) {
        m_name[m_nameSize++] = c;
        m_nameAscii = m_nameAscii && static_cast<unsigned char>(c) < 0x80;
    }
}

bool PanelLineScanner::headIsGaugeWord() const
{
    return startsWithGaugeWord(std::string_view(m_head.data(), m_headSize));
}

bool PanelLineScanner::decided() const
{
    const bool apostrophe = m_headSize > 0 && m_head[0] == '\'';
    if (m_headSize == 5 && !apostrophe && !headIsGaugeWord())
        return true; // no gauge line
    if (apostrophe && !m_gaugeFound)
        return false;
    // A gauge line: its name is settled by the first comma, unless an "=" may still follow it.
    return m_comma && m_equals;
}

void PanelLineScanner::reset()
{
    m_inLeadingSpaces = true;
    m_headSize = 0;
    m_gaugeMatched = 0;
    m_gaugeFound = false;
    m_equals = false;
    m_comma = false;
    m_equalsAfterComma = false;
    m_nameSize = 0;
    m_pendingSpaces = 0;
    m_nameAscii = true;
}

std::optional<PanelLineScanner::Name> PanelLineScanner::finish()
{
    const bool apostrophe = m_headSize > 0 && m_head[0] == '\'';
    const bool gaugeLine = apostrophe ? m_gaugeFound : headIsGaugeWord();
    // An "=" after the first comma undoes the name only of a line that had none before the comma.
    const bool named = m_comma && (m_equals || !m_equalsAfterComma);
    const Name name{std::string_view(m_name.data(), m_nameSize), m_nameAscii};
    reset(); // the bytes stay until the next line overwrites them
    if (gaugeLine && named)
        return name;
    return std::nullopt;
}

} // namespace GauModule
