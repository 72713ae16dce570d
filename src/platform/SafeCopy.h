#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// One file copied into a folder under a new name without ever replacing a file there: the bytes go
// to a temporary name in the destination folder, are flushed to disk, and only then take the final
// name, which must still be free. On any failure the temporary file is removed; the source is only
// read. Failures are PlatformErrors ("copy") naming the source or the destination, as fits.
class SafeCopy
{
public:
    struct End
    {
        QByteArray hostPath;
        QString windowsPath;
    };

    SafeCopy(End source, QByteArray destinationFolder, QByteArray destinationName, QString destinationWindowsPath);

    void run() const;

private:
    [[noreturn]] void failSource(int error) const;
    [[noreturn]] void failDestination(int error) const;

    End m_source;
    QByteArray m_folder;
    QByteArray m_name;
    QString m_destination;
};

} // namespace platform
