#pragma once

#include "TempTree.h"

#include "platform/DriveMap.h"
#include "platform/WinFileSystem.h"

#include <QFile>

#include <memory>

using namespace Qt::StringLiterals;

// An installation C:\FS98 in a Wine-style prefix in a temporary folder, with a file system over it.
// Entries are relative to the installation folder: {"AIRCRAFT/A/panel.cfg", "gauge00=Compass,1"}.
class FixtureInstallation
{
public:
    explicit FixtureInstallation(const std::vector<TempTree::Entry> &entries = {})
    {
        m_prefix = m_tree.makeWinePrefix();
        m_tree.makeFolder(relative(QString()));
        add(entries);
        m_fs = std::make_unique<platform::WinFileSystem>(platform::DriveMap::fromPrefix(m_prefix));
    }

    void add(const std::vector<TempTree::Entry> &entries)
    {
        for (const auto &[name, content] : entries)
            m_tree.add({{relative(name), content}});
    }
    // The host path of a name inside the installation.
    [[nodiscard]] QString host(const QString &name) const { return m_tree.path(relative(name)); }
    [[nodiscard]] TempTree &tree() { return m_tree; }
    [[nodiscard]] const QString &prefix() const { return m_prefix; }
    [[nodiscard]] platform::WinFileSystem &fs() { return *m_fs; }

    // A file of the given length without writing its bytes.
    void sparseFile(const QString &name, qint64 length)
    {
        m_tree.writeFile(relative(name), {});
        QFile(host(name)).resize(length);
    }
    void link(const QString &target, const QString &name) { QFile::link(target, host(name)); }
    // A file (or with a final '/' a folder) named by the host's bytes; returns its host path.
    QByteArray addRaw(const QByteArray &name, const QByteArray &content = {})
    {
        return m_tree.addRaw(QFile::encodeName(relative(QString())) + name, content);
    }
    [[nodiscard]] bool storeAttributes(const QString &name, const QByteArray &word)
    {
        return m_tree.storeAttributes(relative(name), word);
    }

    static inline const QString root = u"C:\\FS98\\"_s;

private:
    [[nodiscard]] static QString relative(const QString &name) { return u"prefix/drive_c/FS98/"_s + name; }

    TempTree m_tree;
    QString m_prefix;
    std::unique_ptr<platform::WinFileSystem> m_fs;
};
