#include "PanelLine.h"

#include "platform/WinNames.h"

using namespace Qt::StringLiterals;

namespace GauModule {

namespace {

const QChar kSpace = u' ';

qsizetype leadingSpaces(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == kSpace)
        ++n;
    return n;
}

bool isCommentedGaugeLine(const QString &line, QStringView rest)
{
    if (!rest.startsWith(u'\''))
        return false;
    // The apostrophe sits at or after the first character, and every character before it is a
    // space, which upper-cases to itself: searching the upper-case line from its second character
    // on is the same search whatever the rest upper-cases to.
    return platform::upperName(line).indexOf(u"GAUGE"_s, 1) >= 0;
}

// Whether the first five characters upper-case to "GAUGE". Only the ASCII letters upper-case to
// these, one character each, so no upper-case copy of the text is needed.
bool startsWithGaugeWord(QStringView text)
{
    static constexpr char16_t word[] = u"GAUGE";
    if (text.size() < 5)
        return false;
    for (qsizetype i = 0; i < 5; ++i) {
        const char16_t c = text[i].unicode();
        if (c != word[i] && c != word[i] + (u'a' - u'A'))
            return false;
    }
    return true;
}

} // namespace

QString trimSpaces(QStringView text)
{
    qsizetype begin = leadingSpaces(text);
    qsizetype end = text.size();
    while (end > begin && text[end - 1] == kSpace)
        --end;
    return text.mid(begin, end - begin).toString();
}

bool isGaugeLine(const QString &line)
{
    const QStringView rest = QStringView(line).mid(leadingSpaces(line));
    if (isCommentedGaugeLine(line, rest))
        return true;
    return startsWithGaugeWord(rest);
}

std::optional<QString> gaugeNameOfLine(const QString &line)
{
    const qsizetype comma = line.indexOf(u',');
    const qsizetype equals = line.indexOf(u'=');
    if (comma < 0 || comma <= equals)
        return std::nullopt;
    const qsizetype start = equals + 1; // 0 without "=": the text before the comma
    return trimSpaces(QStringView(line).mid(start, comma - start));
}

std::optional<QString> panelLineGauge(const QString &line)
{
    if (!isGaugeLine(line))
        return std::nullopt;
    return gaugeNameOfLine(line);
}

// --- PanelLineScanner -----------------------------------------------------------------------------

namespace {

constexpr char16_t kGaugeWord[] = u"GAUGE";

// Only the ASCII letters upper-case to the letters of "GAUGE", one character each.
char16_t asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - (u'a' - u'A')) : u;
}

} // namespace

bool PanelLineScanner::feed(QStringView piece)
{
    for (const QChar c : piece) {
        take(c);
        if (decided())
            return false;
    }
    return true;
}

void PanelLineScanner::take(QChar c)
{
    if (m_inLeadingSpaces && c == kSpace)
        return;
    const bool first = m_inLeadingSpaces;
    m_inLeadingSpaces = false;
    if (m_headSize < qsizetype(m_head.size()))
        m_head[std::size_t(m_headSize++)] = c.unicode();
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

void PanelLineScanner::collect(QChar c)
{
    if (m_comma) {
        m_equalsAfterComma = m_equalsAfterComma || c == u'=';
        return;
    }
    if (c == u',') {
        m_comma = true;
        return;
    }
    if (c == u'=' && !m_equals) {
        m_equals = true; // the name starts after the first "="
        m_nameSize = 0;
        m_pendingSpaces = 0;
        m_nameCut = false;
        return;
    }
    if (c == kSpace) {
        if (m_nameSize > 0)
            ++m_pendingSpaces;
        return;
    }
    if (m_nameCut) {
        m_pendingSpaces = 0;
        return;
    }
    for (; m_pendingSpaces > 0 && m_nameSize < kLongestName; --m_pendingSpaces)
        m_name[std::size_t(m_nameSize++)] = u' ';
    m_pendingSpaces = 0;
    if (m_nameSize == kLongestName)
        return;
    // The cut goes before a pair whose second half would not fit: half a pair is no character.
    if (c.isHighSurrogate() && m_nameSize == kLongestName - 1) {
        m_nameCut = true;
        return;
    }
    m_name[std::size_t(m_nameSize++)] = c.unicode();
}

bool PanelLineScanner::headIsGaugeWord() const
{
    return startsWithGaugeWord(QStringView(m_head.data(), m_headSize));
}

bool PanelLineScanner::decided() const
{
    const bool apostrophe = m_headSize > 0 && m_head[0] == u'\'';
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
    m_nameCut = false;
}

std::optional<QStringView> PanelLineScanner::finishView()
{
    const bool apostrophe = m_headSize > 0 && m_head[0] == u'\'';
    const bool gaugeLine = apostrophe ? m_gaugeFound : headIsGaugeWord();
    // An "=" after the first comma undoes the name only of a line that had none before the comma.
    const bool named = m_comma && (m_equals || !m_equalsAfterComma);
    const QStringView name(m_name.data(), m_nameSize);
    reset(); // the characters stay until the next line overwrites them
    if (gaugeLine && named)
        return name;
    return std::nullopt;
}

std::optional<QString> PanelLineScanner::finish()
{
    const auto name = finishView();
    return name ? std::optional(name->toString()) : std::nullopt;
}

} // namespace GauModule
