/*
 * Turns a drive or folder text into the rows of a directory list. `open` and `openCurrentDrive`
 * resolve the text through the file system to a canonical folder and read its subfolders. Only
 * then does `show` rebuild the rows: the drive's root, one row per path name down to the open
 * folder, then the subfolders. Because every read happens before `show`, a failed read leaves
 * `m_path`, `m_rows` and `m_openRow` as they were.
 */
#include "DirChain.h"

#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

namespace GauModule {

namespace {

bool isDriveText(std::u16string_view text)
{
    // True for "D:" alone and for a drive list's "d: [...]", where a space follows the colon.
    return platform::startsWithDrive(text) && (text.size() == 2 || text[2] == u' ');
}

std::u16string joined(std::u16string_view folder, std::u16string_view name)
{
    return platform::withTrailingBackslash(folder) + std::u16string(name);
}

} // namespace

void DirChain::openCurrentDrive()
{
    try {
        // The drive letter becomes "X:", which `folderOf` turns into that drive's current folder.
        const std::u16string folder = m_fs.canonicalFolder(folderOf(std::u16string{m_fs.currentDrive(), u':'}));
        show(folder, m_fs.subfolders(folder));
    } catch (const platform::PlatformError &) {
        // A current drive that cannot be read leaves the list empty until a folder is opened.
    }
}

bool DirChain::open(std::u16string_view text)
{
    std::u16string folder = m_fs.canonicalFolder(folderOf(text));
    // Compared after canonicalising, so another spelling of the open folder also returns false.
    if (folder == m_path)
        return false;
    // Read before `show`, so a throw here leaves the rows unchanged.
    const std::vector<std::u16string> subfolders = m_fs.subfolders(folder);
    show(std::move(folder), subfolders);
    return true;
}

std::u16string DirChain::folderOf(std::u16string_view text) const
{
    return isDriveText(text) ? m_fs.currentFolder(platform::upperDriveLetter(text[0])) : std::u16string(text);
}

void DirChain::show(std::u16string folder, const std::vector<std::u16string> &subfolders)
{
    // "C:\FS98\AIRCRAFT": the root "C:\", then one row per name down to the open folder.
    std::vector<Row> rows;
    // Keeps the first three characters, the root "C:\".
    std::u16string current = folder.substr(0, 3);
    rows.push_back({current, current, 0, true});
    std::u16string_view rest = std::u16string_view(folder).substr(current.size());
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\\');
        // An empty name between two backslashes adds no row. For "C:\FS98\AIRCRAFT", FS98 gets
        // level 1 and folder "C:\FS98", and AIRCRAFT gets level 2.
        if (end != 0) {
            const std::u16string_view name = rest.substr(0, end);
            current = joined(current, name);
            rows.push_back({std::u16string(name), current, static_cast<int>(rows.size()), true});
        }
        if (end == std::u16string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    m_openRow = rows.size() - 1;
    // Subfolders sit one level below the open folder; for "C:\FS98" that is level 2.
    const int subLevel = static_cast<int>(rows.size());
    for (const std::u16string &name : subfolders)
        rows.push_back({name, joined(folder, name), subLevel, false});
    m_path = std::move(folder);
    m_rows = std::move(rows);
}

} // namespace GauModule
