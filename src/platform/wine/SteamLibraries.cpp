/*
 * Lists Steam's library folders below a home folder. VdfTokens splits libraryfolders.vdf into
 * texts and braces, libraryFoldersFromVdf pairs them as key and value while keeping a stack of the
 * open block keys, and FolderList keeps each absolute path once in first-met order. steamLibraries
 * starts from the two fixed Steam roots, reads the list of each distinct root, and keeps only
 * folders that exist, comparing them by canonical path.
 */
#include "SteamLibraries.h"

#include "HostFileReader.h"
#include "HostPath.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace platform::wine {

namespace {

// More than any real libraryfolders.vdf: a bigger file is passed over.
constexpr std::uint64_t kMaxVdfBytes = 4 * 1024 * 1024;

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
        // Any other character starts a bare text; since braces, quotes and spaces were ruled out,
        // a bare text holds at least one byte.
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
                // A comment runs to the end of its line, or to the end of the text when no LF
                // follows.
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
    // Only `text` is folded to lower case, so `lower` must already be all lower case:
    // "LibraryFolders" matches "libraryfolders".
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return ((a >= 'A' && a <= 'Z') ? char(a - 'A' + 'a') : a) == b;
           });
}

// The folders in the order first met; a file may list hundreds of thousands.
class FolderList
{
public:
    void add(const std::string &folder)
    {
        // Relative paths are dropped; the set keeps the duplicate check quick for very long files.
        if (folder.starts_with('/') && m_seen.insert(folder).second)
            m_folders.push_back(folder);
    }
    // Moves the list out, so a second call returns an empty list.
    [[nodiscard]] std::vector<std::string> take() { return std::move(m_folders); }

private:
    std::vector<std::string> m_folders;
    std::unordered_set<std::string> m_seen;
};

std::optional<std::string> existingFolder(const std::string &path)
{
    if (!isHostFolder(path))
        return std::nullopt;
    return canonicalHostPath(path);
}

} // namespace

std::vector<std::string> libraryFoldersFromVdf(std::string_view text)
{
    FolderList folders;
    VdfTokens tokens(text);
    // The keys of the open blocks, outermost first.
    std::vector<std::string> open;
    while (const std::optional<Token> key = tokens.next()) {
        if (key->kind == TokenKind::Close) {
            // A closing brace with no block open is not expected and ends the reading.
            if (open.empty())
                break;
            open.pop_back();
            continue;
        }
        // A key must be a text; a brace where a key should be ends the reading.
        if (key->kind != TokenKind::Text)
            break;
        const std::optional<Token> value = tokens.next();
        if (!value || value->kind == TokenKind::Close)
            break;
        if (value->kind == TokenKind::Open) {
            // Only a root block named libraryfolders is read. For "libraryfolders" { "0" { "path"
            // "/x" } }, open becomes [libraryfolders, 0], and the key "path" adds /x.
            if (open.empty() && !equalsIgnoringCase(key->text, "libraryfolders"))
                break;
            open.push_back(key->text);
            continue;
        }
        if (open.size() == 2 && isNumber(open[1]) && equalsIgnoringCase(key->text, "path"))
            folders.add(value->text);
        else if (open.size() == 1 && isNumber(key->text))
            folders.add(value->text);
    }
    return folders.take();
}

std::vector<std::string> steamLibraries(const std::string &home, std::vector<std::u16string> &passedOver)
{
    std::vector<std::string> libraries;
    std::unordered_set<std::string> seen;
    // Returns true only when the folder exists and its canonical path is new; the path is stored
    // as given, not as resolved.
    const auto add = [&](const std::string &folder) {
        const std::optional<std::string> real = existingFolder(folder);
        if (!real || !seen.insert(*real).second)
            return false;
        libraries.push_back(folder);
        return true;
    };
    // A root reached twice through a link has one list.
    std::vector<std::string> roots;
    for (const std::string &root : {home + "/.steam/steam", home + "/.local/share/Steam"}) {
        // A root that resolves to one already added is not added to roots, so its list is not read
        // a second time.
        if (add(root))
            roots.push_back(root);
    }
    for (const std::string &root : roots) {
        std::optional<std::string> vdf;
        try {
            // After a throw the note is added and vdf stays empty, so the root's list is skipped
            // the same way as when nothing is read.
            vdf = readHostFileIfPresent(root + "/steamapps/libraryfolders.vdf", kMaxVdfBytes);
        } catch (const PlatformError &error) {
            passedOver.push_back(u"passed over Steam's list of library folders: " + error.message());
        }
        if (!vdf)
            continue;
        // Listed folders go through the same check as the roots, so a library that is also a root,
        // or is listed by both roots, appears once.
        for (const std::string &folder : libraryFoldersFromVdf(*vdf))
            add(folder);
    }
    return libraries;
}

} // namespace platform::wine
