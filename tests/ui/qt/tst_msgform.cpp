/*
 * Tests the progress window MsgForm through the progressWindow, progressShown and progressText
 * helpers. The window does not exist until first used, and any use creates it hidden. showModeless
 * shows it, hide keeps it along with its text, and unload destroys it so the text is lost. Further
 * cases check that every text appears at once, that carriage returns become line breaks, that the
 * window ignores input and has no buttons, and that it is sized in twips and centred.
 */
#include "ui/qt/MsgForm.h"
#include "ui/qt/QtText.h"
#include "ui/qt/Twips.h"

#include "Controls.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

class tst_MsgForm : public QObject
{
    Q_OBJECT

private slots:
    void startsNotLoaded();
    void useWhileNotLoadedCreatesItHidden_data();
    void useWhileNotLoadedCreatesItHidden();
    void showHideUnload();
    void unloadLosesTheText();
    void everyTextIsSetInOrder();
    void carriageReturnBreaksTheLine();
    void windowTakesNoInputAndHasNoButtons();
    void placesAndSizes();
};

void tst_MsgForm::startsNotLoaded()
{
    MsgForm form;
    QVERIFY(!progressWindow());
}

void tst_MsgForm::useWhileNotLoadedCreatesItHidden_data()
{
    QTest::addColumn<int>("use");
    // Each row tries one way to touch the window while it is not loaded.
    QTest::newRow("load") << 0;
    QTest::newRow("setText") << 1;
    QTest::newRow("refresh") << 2;
}

void tst_MsgForm::useWhileNotLoadedCreatesItHidden()
{
    QFETCH(int, use);
    MsgForm form;
    switch (use) {
    case 0:
        form.load();
        break;
    case 1:
        form.setText(u"C:\\FS98\\AIRCRAFT\\");
        QCOMPARE(progressText(), u"C:\\FS98\\AIRCRAFT\\"_s);
        break;
    default:
        form.refresh();
        break;
    }
    QVERIFY(progressWindow());
    QVERIFY(!progressShown());
}

void tst_MsgForm::showHideUnload()
{
    MsgForm form;
    form.setText(u"one");
    form.showModeless();
    QVERIFY(progressShown());
    // A second showModeless leaves the window shown.
    form.showModeless();
    QVERIFY(progressShown());
    form.hide();
    QVERIFY(progressWindow());
    QVERIFY(!progressShown());
    QCOMPARE(progressText(), u"one"_s);
    // load on a window that is loaded but hidden keeps it hidden.
    form.load();
    QVERIFY(!progressShown());
    form.unload();
    QVERIFY(!progressWindow());
    form.hide(); // hiding a window that is not loaded does not load it
    QVERIFY(!progressWindow());
}

void tst_MsgForm::unloadLosesTheText()
{
    MsgForm form;
    form.setText(u"Checking Compass");
    form.showModeless();
    form.unload();
    QVERIFY(!progressWindow());
    form.load();
    QCOMPARE(progressText(), QString());
}

void tst_MsgForm::everyTextIsSetInOrder()
{
    MsgForm form;
    form.showModeless();
    // 200 texts in a row, each read back right after a refresh.
    for (int i = 0; i < 200; ++i) {
        const QString text = u"Checking gauge "_s + QString::number(i);
        form.setText(QtText::view(text));
        form.refresh();
        QCOMPARE(progressText(), text);
    }
}

void tst_MsgForm::carriageReturnBreaksTheLine()
{
    MsgForm form;
    form.setText(u"Retrieving .GAU files information...\rFound Compass");
    QCOMPARE(progressText(), u"Retrieving .GAU files information...\nFound Compass"_s);
}

void tst_MsgForm::windowTakesNoInputAndHasNoButtons()
{
    MsgForm form;
    form.showModeless();
    QWidget *window = progressWindow();
    QCOMPARE(window->windowTitle(), u"Dialtrim"_s);
    QVERIFY(!window->isEnabled());
    const Qt::WindowFlags flags = window->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // no task bar entry
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes fix the window's size.
    QCOMPARE(window->minimumSize(), window->maximumSize());

    form.setText(u"Deleting gauge Clock");
    // A click on the label and an Escape leave the window open with its text unchanged.
    QTest::mouseClick(requireChild<QLabel>(window, u"lblMsg"_s), Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(progressWindow(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(progressText(), u"Deleting gauge Clock"_s);
}

void tst_MsgForm::placesAndSizes()
{
    MsgForm form;
    form.load();
    QWidget *window = progressWindow();
    const int dpiX = window->logicalDpiX();
    const int dpiY = window->logicalDpiY();
    QCOMPARE(window->size(), QSize(Twips::toPixels(6885, dpiX), Twips::toPixels(750, dpiY)));
    const auto *label = requireChild<QLabel>(window, u"lblMsg"_s);
    QCOMPARE(label->geometry(), QRect(Twips::toPixels(120, dpiX), Twips::toPixels(120, dpiY),
                                      Twips::toPixels(6615, dpiX), Twips::toPixels(495, dpiY)));
    // Pixel values are checked only at 96 DPI, where a pixel is 15 twips: 6885 / 15 = 459, 750 /
    // 15 = 50, 6615 / 15 = 441 and 495 / 15 = 33.
    if (dpiX == 96 && dpiY == 96) {
        QCOMPARE(window->size(), QSize(459, 50));
        QCOMPARE(label->geometry(), QRect(8, 8, 441, 33));
    }
    form.showModeless();
    QVERIFY(centredOnScreen(window));
}

QTEST_MAIN(tst_MsgForm)
#include "tst_msgform.moc"
