#include "DriveListBox.h"

#include "platform/DriveMap.h"
#include "platform/PlatformError.h"
#include "platform/WinPaths.h"

using namespace Qt::StringLiterals;

namespace {

QString entryText(const platform::Drive &drive)
{
    return drive.letter.toLower() + u": ["_s + drive.hostRoot + u']';
}

} // namespace

DriveListBox::DriveListBox(const platform::DriveMap &drives, QWidget *parent) : QComboBox(parent)
{
    for (const platform::Drive &drive : drives.drives())
        addItem(entryText(drive), drive.letter);
    const int current = findData(drives.currentDrive());
    setCurrentIndex(current >= 0 ? current : 0);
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
        throw platform::PlatformError(u"select drive"_s, text, u"No such drive"_s);
    setCurrentIndex(row);
}

int DriveListBox::rowOf(const QString &text) const
{
    if (!platform::startsWithDrive(text))
        return -1;
    return findData(text.at(0).toUpper());
}
