#include "PanelLine.h"

namespace GauModule {

namespace {

const QChar kSpace = QLatin1Char(' ');

qsizetype leadingSpaces(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == kSpace)
        ++n;
    return n;
}

bool isCommentedGaugeLine(const QString &line, QStringView rest)
{
    if (!rest.startsWith(QLatin1Char('\'')))
        return false;
    // The apostrophe sits at or after the first character, and every character before it is a
    // space, which upper-cases to itself: searching the upper-case line from its second character
    // on is the same search whatever the rest upper-cases to.
    return line.toUpper().indexOf(QLatin1String("GAUGE"), 1) >= 0;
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
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    const qsizetype equals = line.indexOf(QLatin1Char('='));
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

} // namespace GauModule
