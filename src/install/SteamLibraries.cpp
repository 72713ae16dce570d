/*
 * Finds the Steam library folders under a home folder, for the Proton prefix search. The roots
 * ~/.steam/steam and ~/.local/share/Steam are kept when they exist, once per real folder. Each
 * root's steamapps/libraryfolders.vdf is read, up to `kMaxVdfBytes`. `VdfTokens` splits that
 * KeyValues text into tokens, and `libraryFoldersFromVdf` picks the paths out of its
 * libraryfolders block. Every folder listed goes through the same existence and duplicate check as
 * the roots, so the result is the roots first, then the listed folders in file order.
 */
#include "SteamLibraries.h"

#include "platform/HostFileReader.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace install {

namespace {

// More than any real libraryfolders.vdf: a bigger file is passed over.
constexpr qint64 kMaxVdfBytes = 4 * 1024 * 1024;

// `Text` covers both quoted and bare texts, and `Open` and `Close` are the braces.
enum class TokenKind { Text, Open, Close };

struct Token
{
    TokenKind kind;
    // Empty for braces.
    QByteArray text;
};

// Valve's KeyValues text: quoted or bare texts, braces, and // comments. Reading stops (nullopt) at
// the end of the text and at anything it cannot make sense of.
class VdfTokens
{
public:
    // Holds a reference: the text must outlive the tokenizer.
    explicit VdfTokens(const QByteArray &text) : m_text(text) {}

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
        // Anything that is not a brace or a quote starts a bare text.
        return c == '"' ? quoted() : bare();
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skipSpaceAndComments()
    {
        while (m_at < m_text.size()) {
            if (isSpace(m_text[m_at])) {
                ++m_at;
            } else if (m_text.mid(m_at, 2) == "//") {
                // A comment runs to the end of its line; with no newline after it, to the end of
                // the text.
                const qsizetype end = m_text.indexOf('\n', m_at);
                m_at = end < 0 ? m_text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    std::optional<Token> quoted()
    {
        QByteArray value;
        for (qsizetype i = m_at + 1; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '"') {
                m_at = i + 1;
                return Token{TokenKind::Text, value};
            }
            // Only \n and \t are translated; any other escaped character is kept as itself, so
            // "C:\\Games" gives C:\Games.
            if (c == '\\' && i + 1 < m_text.size()) {
                const char escaped = m_text[++i];
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else {
                value += c;
            }
        }
        // A text whose closing quote never comes ends the reading.
        return std::nullopt; // unterminated
    }

    std::optional<Token> bare()
    {
        const qsizetype start = m_at;
        // A bare text stops at a space, a brace or a quote; since `next` skipped spaces and
        // handled braces and quotes, it holds at least one character.
        while (m_at < m_text.size() && !isSpace(m_text[m_at]) && m_text[m_at] != '{' && m_text[m_at] != '}'
               && m_text[m_at] != '"')
            ++m_at;
        return Token{TokenKind::Text, m_text.mid(start, m_at - start)};
    }

    // A reference, not a copy: the text is owned by the caller of `libraryFoldersFromVdf`.
    const QByteArray &m_text;
    qsizetype m_at = 0;
};

bool isNumber(const QByteArray &key)
{
    // ASCII digits only; the empty key is no number.
    if (key.isEmpty())
        return false;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The folders in the order first met; a file may list hundreds of thousands.
class FolderList
{
public:
    void add(const QByteArray &value)
    {
        const QString folder = QString::fromUtf8(value);
        // Relative paths are dropped. Duplicates are caught by exact text here; real-folder
        // duplicates are caught later by `steamLibraries`.
        if (!QDir::isAbsolutePath(folder) || m_seen.contains(folder))
            return;
        m_seen.insert(folder);
        m_folders.append(folder);
    }
    // Moves the list out, leaving it empty.
    [[nodiscard]] QStringList take() { return std::move(m_folders); }

private:
    QStringList m_folders;
    // A set alongside the list keeps each lookup quick even for very long files.
    QSet<QString> m_seen;
};

std::optional<QString> existingFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return std::nullopt;
    // Used only to compare real folders; callers keep the path as written.
    return info.canonicalFilePath();
}

} // namespace

// Each step reads a key and then its value. Here `open` is the stack of open blocks, outermost
// first. For "libraryfolders" { "0" { "path" "/mnt/games" } } the stack is [libraryfolders, 0]
// when "path" arrives. For the older "libraryfolders" { "1" "/mnt/games" } the key "1" arrives
// with one block open. Anything malformed ends the reading, keeping the folders found so far.
QStringList libraryFoldersFromVdf(const QByteArray &text)
{
    FolderList folders;
    VdfTokens tokens(text);
    // The keys of the open blocks, outermost first.
    QList<QByteArray> open;
    while (const std::optional<Token> key = tokens.next()) {
        if (key->kind == TokenKind::Close) {
            // A closing brace with no open block ends the reading.
            if (open.isEmpty())
                break;
            open.removeLast();
            continue;
        }
        // A brace where a key belongs ends the reading.
        if (key->kind != TokenKind::Text)
            break;
        const std::optional<Token> value = tokens.next();
        if (!value || value->kind == TokenKind::Close)
            break;
        if (value->kind == TokenKind::Open) {
            // Only a libraryfolders block is accepted at the outermost level, whatever its case;
            // any other block ends the reading.
            if (open.isEmpty() && key->text.toLower() != "libraryfolders")
                break;
            open.append(key->text);
            continue;
        }
        // Key names are compared in lower case, so "Path" counts too; other keys such as "label"
        // are ignored.
        if (open.size() == 2 && isNumber(open[1]) && key->text.toLower() == "path")
            folders.add(value->text);
        else if (open.size() == 1 && isNumber(key->text))
            folders.add(value->text);
    }
    return folders.take();
}

QStringList steamLibraries(const QString &home, QStringList &passedOver)
{
    QStringList libraries;
    QSet<QString> seen;
    // Returns whether the folder was added: false when it is not an existing folder or its real
    // folder is already listed.
    const auto add = [&](const QString &folder) {
        const std::optional<QString> real = existingFolder(folder);
        if (!real || seen.contains(*real))
            return false;
        seen.insert(*real);
        libraries.append(folder);
        return true;
    };
    // A root reached twice through a link has one list.
    QStringList roots;
    // If one root is a link to the other, only the first is kept, so its list is read once.
    for (const QString &root : {home + u"/.steam/steam"_s, home + u"/.local/share/Steam"_s}) {
        if (add(root))
            roots.append(root);
    }
    for (const QString &root : std::as_const(roots)) {
        std::optional<QByteArray> vdf;
        try {
            vdf = platform::readHostFileIfPresent(root + u"/steamapps/libraryfolders.vdf"_s, kMaxVdfBytes);
        } catch (const platform::PlatformError &error) {
            passedOver.append(u"passed over Steam's list of library folders: "_s + error.message());
        }
        if (!vdf)
            continue;
        // Listed folders must exist too, and a root that lists itself is not added twice.
        for (const QString &folder : libraryFoldersFromVdf(*vdf))
            add(folder);
    }
    return libraries;
}

} // namespace install
