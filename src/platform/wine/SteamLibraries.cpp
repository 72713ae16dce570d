#include "SteamLibraries.h"

#include "HostPath.h"
#include "UniqueFd.h"

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

namespace {

// More than any real libraryfolders.vdf: a bigger file is not read at all.
constexpr std::int64_t kMaxVdfBytes = 4 * 1024 * 1024;

enum class TokenKind { Text, Open, Close };

struct Token
{
    TokenKind kind;
    std::string text;
};

// Valve's KeyValues text: quoted or bare texts, braces, and // comments. Reading stops (nullopt) at
// the end of the text and at anything it cannot make sense of.
class VdfTokens
{
public:
    explicit VdfTokens(std::string_view text) : m_text(text) {}

    std::optional<Token> next()
    {
        skipSpaceAndComments();
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at];
        if (c == '{' || c == '}') {
            ++m_at;
            return Token{c == '{' ? TokenKind::Open : TokenKind::Close, {}};
        }
        return c == '"' ? quoted() : bare();
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skipSpaceAndComments()
    {
        while (m_at < m_text.size()) {
            if (isSpace(m_text[m_at])) {
                ++m_at;
            } else if (m_text.substr(m_at, 2) == "//") {
                const std::size_t end = m_text.find('\n', m_at);
                m_at = end == std::string_view::npos ? m_text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    std::optional<Token> quoted()
    {
        std::string value;
        for (std::size_t i = m_at + 1; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '"') {
                m_at = i + 1;
                return Token{TokenKind::Text, value};
            }
            if (c == '\\' && i + 1 < m_text.size()) {
                const char escaped = m_text[++i];
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else {
                value += c;
            }
        }
        return std::nullopt; // unterminated
    }

    std::optional<Token> bare()
    {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && !isSpace(m_text[m_at]) && m_text[m_at] != '{' && m_text[m_at] != '}'
               && m_text[m_at] != '"')
            ++m_at;
        return Token{TokenKind::Text, std::string(m_text.substr(start, m_at - start))};
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

bool isNumber(std::string_view key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ASCII only, as Valve's keys are.
bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return ((a >= 'A' && a <= 'Z') ? char(a - 'A' + 'a') : a) == b;
           });
}

void addFolder(std::vector<std::string> &folders, const std::string &folder)
{
    if (folder.starts_with('/') && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

std::optional<std::string> existingFolder(const std::string &path)
{
    if (!isHostFolder(path))
        return std::nullopt;
    return canonicalHostPath(path);
}

// The file's bytes when it is a regular file no bigger than `most`; never blocks on anything else.
std::optional<std::string> smallFile(const std::string &path, std::int64_t most)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > most)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, std::size_t(got));
    }
}

} // namespace

std::vector<std::string> libraryFoldersFromVdf(std::string_view text)
{
    std::vector<std::string> folders;
    VdfTokens tokens(text);
    // The keys of the open blocks, outermost first.
    std::vector<std::string> open;
    while (const std::optional<Token> key = tokens.next()) {
        if (key->kind == TokenKind::Close) {
            if (open.empty())
                break;
            open.pop_back();
            continue;
        }
        if (key->kind != TokenKind::Text)
            break;
        const std::optional<Token> value = tokens.next();
        if (!value || value->kind == TokenKind::Close)
            break;
        if (value->kind == TokenKind::Open) {
            if (open.empty() && !equalsIgnoringCase(key->text, "libraryfolders"))
                break;
            open.push_back(key->text);
            continue;
        }
        if (open.size() == 2 && isNumber(open[1]) && equalsIgnoringCase(key->text, "path"))
            addFolder(folders, value->text);
        else if (open.size() == 1 && isNumber(key->text))
            addFolder(folders, value->text);
    }
    return folders;
}

std::vector<std::string> steamLibraries(const std::string &home)
{
    std::vector<std::string> libraries;
    std::vector<std::string> seen;
    const auto add = [&](const std::string &folder) {
        const std::optional<std::string> real = existingFolder(folder);
        if (!real || std::find(seen.begin(), seen.end(), *real) != seen.end())
            return;
        seen.push_back(*real);
        libraries.push_back(folder);
    };
    const std::string roots[] = {home + "/.steam/steam", home + "/.local/share/Steam"};
    for (const std::string &root : roots)
        add(root);
    for (const std::string &root : roots) {
        if (!existingFolder(root))
            continue;
        if (const auto vdf = smallFile(root + "/steamapps/libraryfolders.vdf", kMaxVdfBytes)) {
            for (const std::string &folder : libraryFoldersFromVdf(*vdf))
                add(folder);
        }
    }
    return libraries;
}

} // namespace platform::wine
