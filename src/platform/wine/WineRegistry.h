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
// Anything missing, damaged or not text gives the empty text; nothing throws. The file is searched
// in one pass on each lookup, so nothing but its bytes is kept.
class WineRegistry
{
public:
    // Reads <prefixFolder>/system.reg. An empty prefixFolder gives an empty registry. The read asks
    // the fault seam as a text file's does, naming the file by its host path; a failure empties.
    [[nodiscard]] static WineRegistry load(const QString &prefixFolder);
    [[nodiscard]] static WineRegistry fromBytes(QByteArray systemReg);

    // keyPath as "SOFTWARE\Microsoft\..." below HKEY_LOCAL_MACHINE; valueName empty for the
    // key's default value.
    [[nodiscard]] QString localMachineValue(const QString &keyPath, const QString &valueName) const;

private:
    QByteArray m_text;
};

} // namespace platform
