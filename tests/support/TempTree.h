#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// A real folder tree in a temporary directory, laid out from a short description:
//   TempTree t{{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass, 1, 1\r\n"}, {"GAUGES/", {}}};
// A name ending in '/' makes a folder; anything else a file with the given bytes.
class TempTree
{
public:
    using Entry = std::pair<QString, QByteArray>;

    TempTree();
    explicit TempTree(const std::vector<Entry> &entries);
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    [[nodiscard]] QString root() const;
    [[nodiscard]] QString path(const QString &relative) const;

    void add(const std::vector<Entry> &entries);
    QString writeFile(const QString &relative, const QByteArray &content);
    QString makeFolder(const QString &relative);
    // The same with a name given as the host's bytes (names that are not UTF-8): a file, or with a
    // final '/' a folder. Returns the host path.
    QByteArray addRaw(const QByteArray &relative, const QByteArray &content = {});
    // Stores a Windows attribute word ("0x2") as Wine does, in user.DOSATTRIB; false where the file
    // system refuses extended attributes.
    [[nodiscard]] bool storeAttributes(const QString &relative, const QByteArray &word);
    // Lets every user read the tree, as a home folder usually does; for tests that run as another user.
    void openToEveryone();
    [[nodiscard]] QByteArray read(const QString &relative) const;
    [[nodiscard]] bool exists(const QString &relative) const;

    // A Wine-style prefix inside this tree: "prefix/dosdevices/c:" -> "../drive_c".
    // Returns the prefix folder; files of drive C: go under path("prefix/drive_c/...").
    QString makeWinePrefix();
    // Adds a drive letter to the prefix made above, pointing at the given host target.
    void addDrive(QChar letter, const QString &target);

private:
    QTemporaryDir m_dir;
};
