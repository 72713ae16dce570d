#include "MainForm.h"

#include "platform/DriveMap.h"
#include "platform/WinFileSystem.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dialtrim"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/dialtrim.png")));

    platform::WinFileSystem fs(platform::DriveMap::fromEnvironment());
    MainForm mainForm(fs);
    mainForm.load();
    mainForm.show();
    // The program ends when its last window closes; an open About box keeps it running.
    return QApplication::exec();
}
