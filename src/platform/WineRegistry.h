#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// HKEY_LOCAL_MACHINE as Wine keeps it in <prefix>/system.reg. Only text values are read:
// "Name"="text", str(2):"text", hex(1):/hex(2): (UTF-16LE, '\' continuation lines).
// Key and value names compare without regard to case. The reader is a 32-bit program's view: in a
// prefix marked "#arch=win64", "SOFTWARE\X" is looked for as "Software\Wow6432Node\X" first, then
// as the plain key.
// Anything missing, damaged or not text gives the empty text; nothing throws.
class WineRegistry
{
public:
    // Reads <prefixFolder>/system.reg. An empty prefixFolder gives an empty registry.
    [[nodiscard]] static WineRegistry load(const QString &prefixFolder);
    [[nodiscard]] static WineRegistry fromBytes(QByteArray systemReg);

    // keyPath as "SOFTWARE\Microsoft\..." below HKEY_LOCAL_MACHINE.
    [[nodiscard]] QString localMachineValue(const QString &keyPath, const QString &valueName) const;

private:
    QByteArray m_text;
};

} // namespace platform
