#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A real folder tree in a temporary directory, laid out from a short description:
//   TempTree t{{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass, 1, 1\r\n"}, {"GAUGES/", {}}};
// A name ending in '/' makes a folder; anything else a file with the given bytes. Names are the
// host's: bytes on Linux (they need not be UTF-8), UTF-8 on Windows; '/' separates folders.
class TempTree
{
public:
    using Entry = std::pair<std::string, std::string>;

    TempTree();
    explicit TempTree(const std::vector<Entry> &entries);
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    // The host path of the tree's folder, and of an entry below it.
    [[nodiscard]] const std::string &root() const noexcept { return m_root; }
    [[nodiscard]] std::string path(std::string_view relative) const;

    // An entry whose name ends in "/" is a folder.
    void add(const std::vector<Entry> &entries)
    {
        for (const auto &[name, content] : entries) {
            if (name.ends_with('/'))
                makeFolder(name);
            else
                writeFile(name, content);
        }
    }
    std::string writeFile(std::string_view relative, std::string_view content);
    std::string makeFolder(std::string_view relative);
    [[nodiscard]] std::string read(std::string_view relative) const;
    [[nodiscard]] bool exists(std::string_view relative) const;

    // Stores the hidden and system bits of a Windows attribute word ("0x2"): on Linux as Wine does,
    // in user.DOSATTRIB (false where the file system refuses extended attributes), on Windows in the
    // file's own attributes.
    [[nodiscard]] bool storeAttributes(std::string_view relative, std::string_view word);

    // --- Linux only ------------------------------------------------------------------------------
    // Lets every user read the tree, as a home folder usually does; for tests that run as another user.
    void openToEveryone();
    // A Wine-style prefix inside this tree: "prefix/dosdevices/c:" -> "../drive_c".
    // Returns the prefix folder; files of drive C: go under path("prefix/drive_c/...").
    std::string makeWinePrefix();
    // Adds a drive letter to the prefix made above, pointing at the given host target.
    void addDrive(char letter, std::string_view target);

private:
    std::string m_root;
};
