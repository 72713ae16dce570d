/*
 * Fills a combo box with the file system's drives, each row's data holding its drive letter, and
 * finds rows by that letter.
 */
#include "DriveListBox.h"

#include "QtText.h"

#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

using QtText::qt;

DriveListBox::DriveListBox(const platform::WinFileSystem &fs, QWidget *parent) : QComboBox(parent)
{
    for (const platform::DriveEntry &drive : fs.driveList())
        addItem(qt(platform::driveEntryText(drive)), QChar(drive.letter));
    const int current = findData(QChar(fs.currentDrive()));
    // A current drive that is not in the list falls back to the first row.
    setCurrentIndex(current >= 0 ? current : 0);
    // Connected after the initial selection, so building the list raises no changed().
    connect(this, &QComboBox::currentIndexChanged, this, &DriveListBox::changed);
}

QString DriveListBox::drive() const
{
    return currentText();
}

void DriveListBox::setDrive(const QString &text)
{
    const int row = rowOf(text);
    if (row < 0)
        throw platform::PlatformError(u"select drive", QtText::view(text), u"No such drive");
    setCurrentIndex(row);
}

int DriveListBox::rowOf(const QString &text) const
{
    if (!platform::startsWithDrive(QtText::view(text)))
        return -1;
    // Only the first character counts, uppercased: "d: [/mnt]" looks for the row whose stored
    // letter equals 'D'.
    return findData(text.at(0).toUpper());
}
