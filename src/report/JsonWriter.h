#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report::json {

// JSON strings as the program has always written them (Qt's compact form): UTF-8, with '"' and '\'
// escaped, the control characters as \b \f \n \r \t or else \u00XX (lower-case hex digits), and a
// lone surrogate, which UTF-8 cannot hold, as \uXXXX. '/', DEL and every other character stand as
// they are.

// How many bytes the text takes as a JSON string, quotes included.
[[nodiscard]] std::size_t quotedSize(std::u16string_view text);
// The text as a JSON string, quotes included, appended to `out`.
void appendQuoted(std::string &out, std::u16string_view text);
[[nodiscard]] std::string quoted(std::u16string_view text);

// Texts written once as JSON strings, for output that names them many times: one buffer, each
// text's bytes after the one before.
class QuotedTexts
{
public:
    void reserve(std::size_t texts) { m_ends.reserve(texts); }
    void add(std::u16string_view text);
    [[nodiscard]] std::size_t count() const noexcept { return m_ends.size(); }
    [[nodiscard]] std::string_view operator[](std::size_t i) const noexcept
    {
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }
    [[nodiscard]] std::size_t size(std::size_t i) const noexcept { return m_ends[i] - (i == 0 ? 0 : m_ends[i - 1]); }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

} // namespace report::json
