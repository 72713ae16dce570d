#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace GauModule {

// The text without its leading and trailing space characters; a tab or any other blank stays.
[[nodiscard]] std::u16string_view trimSpaces(std::u16string_view text);

// Whether a panel line refers to a gauge: after its leading spaces it starts with "gauge" (any
// case), or with an apostrophe when "GAUGE" stands anywhere in the line after its first character.
[[nodiscard]] bool isGaugeLine(std::u16string_view line);

// The gauge name of a gauge line: the text between the first "=" and the first ",", or everything
// before the first "," when there is no "=", without its outer spaces. No name when the line has no
// comma or its first comma comes before its first "=". The name may be empty.
[[nodiscard]] std::optional<std::u16string> gaugeNameOfLine(std::u16string_view line);

// Both steps: the name a panel line contributes, if any.
[[nodiscard]] std::optional<std::u16string> panelLineGauge(std::u16string_view line);

// The same examination of a line as the panel file's bytes, where they lie, in pieces: feed() the
// pieces in order, then finish() for the bytes of the line's name, if any; decode only those. Every
// character the examination looks at is ASCII, and in UTF-8 and Windows-1252 alike an ASCII byte is
// that character and nothing else, so the bytes decide as the text would.
//
// A name longer than kLongestName code units names no file (no Windows path is that long); it is
// kept cut to kLongestName units (cutName), which still matches no gauge file.
class PanelLineScanner
{
public:
    static constexpr std::size_t kLongestName = 261;
    // Enough bytes for kLongestName code units in either encoding, and one character more.
    static constexpr std::size_t kNameBytes = 3 * kLongestName + 4;

    struct Name
    {
        std::string_view bytes; // without its outer spaces; valid until the next feed()
        bool ascii = true;      // every byte below 0x80: the bytes are the text
    };

    // Returns false once the rest of the line can no longer change the outcome.
    bool feed(std::string_view piece);
    // The name the line yields; the scanner is then ready for the next line.
    [[nodiscard]] std::optional<Name> finish();

private:
    [[nodiscard]] bool settleAtOnce(std::string_view piece);
    void take(char c);
    void collect(char c);
    [[nodiscard]] bool decided() const;
    [[nodiscard]] bool headIsGaugeWord() const;
    void reset();

    // The line's opening: its leading spaces, then the first five characters after them.
    bool m_inLeadingSpaces = true;
    std::array<char, 5> m_head{};
    std::size_t m_headSize = 0;
    // "GAUGE" in the upper-case line after its first character, for a line opened by an apostrophe.
    int m_gaugeMatched = 0;
    bool m_gaugeFound = false;
    // The first "=" and the first ",".
    bool m_equals = false;
    bool m_comma = false;
    bool m_equalsAfterComma = false;
    // The name so far, without its leading spaces; trailing spaces wait until something follows.
    std::array<char, kNameBytes> m_name{};
    std::size_t m_nameSize = 0;
    std::size_t m_pendingSpaces = 0;
    bool m_nameAscii = true;
};

// A decoded name cut to PanelLineScanner::kLongestName code units, never between the two halves of
// a surrogate pair.
[[nodiscard]] std::u16string_view cutName(std::u16string_view name);

} // namespace GauModule
