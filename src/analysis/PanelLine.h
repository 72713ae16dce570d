#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace GauModule {

// The text without its leading and trailing space characters; a tab or any other blank stays.
[[nodiscard]] QString trimSpaces(QStringView text);

// Whether a panel line refers to a gauge: after its leading spaces it starts with "gauge" (any
// case), or with an apostrophe when "GAUGE" stands anywhere in the line after its first character.
[[nodiscard]] bool isGaugeLine(const QString &line);

// The gauge name of a gauge line: the text between the first "=" and the first ",", or everything
// before the first "," when there is no "=", without its outer spaces. No name when the line has no
// comma or its first comma comes before its first "=". The name may be empty.
[[nodiscard]] std::optional<QString> gaugeNameOfLine(const QString &line);

// Both steps: the name a panel line contributes, if any.
[[nodiscard]] std::optional<QString> panelLineGauge(const QString &line);

// The same examination of a line that arrives in pieces, so that a line of any length costs little
// memory: feed() the pieces in order, then finish() for the line's name, if any.
//
// A name longer than kLongestName code units names no file (no Windows path is that long); it is
// kept cut to kLongestName units, or one fewer where the cut would split a surrogate pair, which
// still matches no gauge file.
class PanelLineScanner
{
public:
    static constexpr qsizetype kLongestName = 261;

    // Returns false once the rest of the line can no longer change the outcome.
    bool feed(QStringView piece);
    // The name the line yields; the scanner is then ready for the next line.
    [[nodiscard]] std::optional<QString> finish();
    // The same as a view into the scanner, valid until the next feed().
    [[nodiscard]] std::optional<QStringView> finishView();

private:
    void take(QChar c);
    void collect(QChar c);
    [[nodiscard]] bool decided() const;
    [[nodiscard]] bool headIsGaugeWord() const;
    void reset();

    // The line's opening: its leading spaces, then the first five characters after them.
    bool m_inLeadingSpaces = true;
    std::array<char16_t, 5> m_head{};
    qsizetype m_headSize = 0;
    // "GAUGE" in the upper-case line after its first character, for a line opened by an apostrophe.
    int m_gaugeMatched = 0;
    bool m_gaugeFound = false;
    // The first "=" and the first ",".
    bool m_equals = false;
    bool m_comma = false;
    bool m_equalsAfterComma = false;
    // The name so far, without its leading spaces; trailing spaces wait until something follows.
    std::array<char16_t, kLongestName> m_name{};
    qsizetype m_nameSize = 0;
    qsizetype m_pendingSpaces = 0;
    bool m_nameCut = false; // cut before a pair, one unit short of kLongestName
};

} // namespace GauModule
