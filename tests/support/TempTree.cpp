#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TempTree::TempTree()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

TempTree::TempTree(const std::vector<Entry> &entries) : TempTree()
{
    add(entries);
}

QString TempTree::root() const
{
    return m_dir.path();
}

QString TempTree::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

void TempTree::add(const std::vector<Entry> &entries)
{
    for (const auto &[name, content] : entries) {
        if (name.endsWith(QLatin1Char('/')))
            makeFolder(name);
        else
            writeFile(name, content);
    }
}

QString TempTree::writeFile(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + full.toStdString());
    return full;
}

QString TempTree::makeFolder(const QString &relative)
{
    const QString full = path(relative);
    if (!QDir().mkpath(full))
        throw std::runtime_error("cannot make " + full.toStdString());
    return full;
}

QByteArray TempTree::read(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempTree::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QString TempTree::makeWinePrefix()
{
    makeFolder(QStringLiteral("prefix/drive_c"));
    makeFolder(QStringLiteral("prefix/dosdevices"));
    addDrive(QLatin1Char('c'), QStringLiteral("../drive_c"));
    return path(QStringLiteral("prefix"));
}

void TempTree::addDrive(QChar letter, const QString &target)
{
    const QString link = path(QStringLiteral("prefix/dosdevices/") + letter.toLower() + QLatin1Char(':'));
    if (!QFile::link(target, link))
        throw std::runtime_error("cannot link " + link.toStdString());
}
