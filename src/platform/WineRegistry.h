#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// HKEY_LOCAL_MACHINE as Wine keeps it in <prefix>/system.reg. Only text values are read:
// "Name"="text", str(2):"text", hex(1):/hex(2): (UTF-16LE, '\' continuation lines), with Wine's
// escapes (\\ \" \n \r \t \0, octal, \xNNNN). A text ends at its first NUL character, as it does
// for whoever uses it as a path. Key and value names compare without regard to case.
// The reader is a 32-bit program's view: in a prefix marked "#arch=win64", "SOFTWARE\X" is looked
// for as "Software\Wow6432Node\X" first, then as the plain key; the first of them that holds the
// value gives it.
// A key that appears twice is one key, as Wine loads it: its values are merged, and of a value
// given twice the later one wins.
// Anything missing, damaged or not text gives the empty text.
//
// Each lookup reads the file anew, line by line in one pass, so memory stays bounded whatever the
// file holds: a line is kept up to kMaxLineBytes (a longer one is read as far as that, and a value
// that runs past it counts as damaged), and one value's hex bytes, continuation lines and all, up to
// kMaxLineBytes as well. A system.reg of more than kMaxFileBytes, far beyond any prefix's, is not
// read at all.
class WineRegistry
{
public:
    static constexpr qsizetype kMaxLineBytes = qsizetype(4) << 20;
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;

    // Names <prefixFolder>/system.reg, which each lookup reads through the careful reader of
    // outside files (HostFileReader.h): the fault seam is asked as for a text file, naming the file
    // by its host path. An empty prefixFolder gives an empty registry.
    [[nodiscard]] static WineRegistry load(const QString &prefixFolder);
    [[nodiscard]] static WineRegistry fromBytes(QByteArray systemReg);

    // keyPath as "SOFTWARE\Microsoft\..." below HKEY_LOCAL_MACHINE; valueName empty for the
    // key's default value. A file that cannot be read gives the empty text, as a missing one does;
    // nothing throws but a failure to allocate memory.
    [[nodiscard]] QString localMachineValue(const QString &keyPath, const QString &valueName) const;
    // The same, except that a system.reg that is there but cannot be read (no regular file, more
    // than kMaxFileBytes, a failed read) throws PlatformError, for a caller that says why.
    [[nodiscard]] QString checkedLocalMachineValue(const QString &keyPath, const QString &valueName) const;

private:
    QString m_hostPath; // load(): the file each lookup reads
    QByteArray m_text;  // fromBytes()
};

} // namespace platform
