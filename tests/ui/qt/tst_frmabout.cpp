/*
 * Tests the About box opened through frmAbout::showAbout: one box at a time that deletes itself on
 * close, is modeless, has no parent and has a fixed size. It also checks the controls' texts,
 * twip-based geometry, title font, icon, focus and the engraved line it paints. Sizes are written
 * in twips and turned into pixels with the primary screen's logical DPI, separately for X and Y,
 * so the expected rectangles follow the screen the tests run on. cleanup deletes every open box,
 * because showAbout returns a box that is already open, and a box left open would carry over into
 * the next test.
 */
#include "ui/qt/Twips.h"
#include "ui/qt/frmAbout.h"

#include "Controls.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_frmAbout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void openingTwiceGivesOneBox();
    void closes_data();
    void closes();
    void isModelessOwnerlessFixedAndWithoutTitleBarButtons();
    void showsTexts_data();
    void showsTexts();
    void placesControls_data();
    void placesControls();
    void titleIsBold975();
    void picIconShowsTheIcon();
    void centredWithFocusOnOk();
    void drawsEngravedLine();

private:
    [[nodiscard]] static int twips(int value);
    [[nodiscard]] static int twipsY(int value);
    [[nodiscard]] static QRect twipsRect(int left, int top, int width, int height);
    static void flushDeletes();
    // The About boxes among the program's windows.
    [[nodiscard]] static QList<frmAbout *> openBoxes();
};

// Horizontal twips to pixels at the screen's rounded logical X DPI; at 96 DPI, 1440 twips make one
// inch, so 5730 twips come to about 382 pixels.
int tst_frmAbout::twips(int value)
{
    return Twips::toPixels(value, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
}

// The same conversion for vertical values, using the Y DPI, which can differ from X.
int tst_frmAbout::twipsY(int value)
{
    return Twips::toPixels(value, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

QRect tst_frmAbout::twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twipsY(top), twips(width), twipsY(height)};
}

// A box closed with WA_DeleteOnClose is deleted through deleteLater, so pending DeferredDelete
// events are delivered here to destroy it before the checks.
void tst_frmAbout::flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<frmAbout *> tst_frmAbout::openBoxes()
{
    QList<frmAbout *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<frmAbout *>(window))
            boxes << box;
    return boxes;
}

void tst_frmAbout::cleanup()
{
    // qDeleteAll deletes the boxes at once instead of closing them, so no deferred deletion is
    // left to fire later.
    qDeleteAll(openBoxes());
    QVERIFY(openBoxes().isEmpty());
}

void tst_frmAbout::openingTwiceGivesOneBox()
{
    QVERIFY(openBoxes().isEmpty());
    frmAbout *first = frmAbout::showAbout();
    frmAbout *second = frmAbout::showAbout();
    QVERIFY(first != nullptr);
    QCOMPARE(second, first);
    QCOMPARE(openBoxes(), QList<frmAbout *>{first});
    QVERIFY(first->isVisible());
}

void tst_frmAbout::closes_data()
{
    // Zero is not a Qt key code, so it marks the mouse-click row.
    QTest::addColumn<int>("key"); // 0: a mouse click on OK
    QTest::newRow("click OK") << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
}

void tst_frmAbout::closes()
{
    QFETCH(int, key);
    // A QPointer, so the test can see it turn null once the box is really deleted.
    QPointer<frmAbout> box = frmAbout::showAbout();
    auto *cmdOK = box->findChild<QPushButton *>(u"cmdOK"_s);
    QVERIFY(cmdOK != nullptr);
    if (key == 0)
        QTest::mouseClick(cmdOK, Qt::LeftButton);
    else
        QTest::keyClick(box.data(), Qt::Key(key));
    // Closing only hides the box at first; it is destroyed when flushDeletes delivers the deferred
    // delete.
    QVERIFY(!box->isVisible());
    flushDeletes();
    QVERIFY(box.isNull());
    QVERIFY(openBoxes().isEmpty());

    // A closed box opens again as a fresh one.
    frmAbout *again = frmAbout::showAbout();
    QCOMPARE(openBoxes(), QList<frmAbout *>{again});
    QVERIFY(again->isVisible());
}

void tst_frmAbout::isModelessOwnerlessFixedAndWithoutTitleBarButtons()
{
    frmAbout *box = frmAbout::showAbout();
    QCOMPARE(box->windowTitle(), u"About Dialtrim"_s);
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(box->parentWidget() == nullptr);
    // With WA_QuitOnClose set, the box counts as a window that keeps the application open.
    QVERIFY(box->testAttribute(Qt::WA_QuitOnClose)); // keeps the program running on its own
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));

    const Qt::WindowFlags flags = box->windowFlags();
    // The window type must be Dialog, with a title bar but none of the system menu, close,
    // minimize or maximize buttons.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    QCOMPARE(box->size(), QSize(twips(5730), twipsY(3150)));
    // Minimum and maximum equal the size, so the box cannot be resized.
    QCOMPARE(box->minimumSize(), box->size());
    QCOMPARE(box->maximumSize(), box->size());
}

void tst_frmAbout::showsTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("lblTitle") << u"lblTitle"_s << u"Dialtrim v1.3"_s;
    QTest::newRow("lblDescription") << u"lblDescription"_s << u"Contact the author: "_s;
    QTest::newRow("Label1") << u"Label1"_s << u"The Dialtrim developers,\nthrough the project's issue tracker"_s;
    QTest::newRow("Label2") << u"Label2"_s << u"Home page: the repository Dialtrim\ncomes from (see its README)"_s;
    QTest::newRow("lblDisclaimer") << u"lblDisclaimer"_s
                                   << u"No warranty: use it at your own risk, and keep a backup of your gauges."_s;
}

// Each label must show its text in black, and the text, wrapped at word breaks, must fit inside
// its contents rectangle, so none of it is cut off.
void tst_frmAbout::showsTexts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    const frmAbout *box = frmAbout::showAbout();
    const auto *label = box->findChild<QLabel *>(control);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));

    // The whole text fits its control.
    const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(),
                                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    QVERIFY2(label->contentsRect().contains(needed),
             qPrintable(u"needs %1 x %2"_s.arg(needed.width()).arg(needed.height())));
}

void tst_frmAbout::placesControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    // The data rows convert twips to pixels when the data is built, using the same screen as the
    // checks.
    QTest::newRow("picIcon") << u"picIcon"_s << twipsRect(240, 240, 540, 540);
    QTest::newRow("lblTitle") << u"lblTitle"_s << twipsRect(1050, 240, 4245, 600);
    QTest::newRow("lblDescription") << u"lblDescription"_s << twipsRect(1050, 1125, 3885, 210);
    QTest::newRow("Label1") << u"Label1"_s << twipsRect(1050, 1440, 3885, 450);
    QTest::newRow("Label2") << u"Label2"_s << twipsRect(1050, 1920, 3885, 450);
    QTest::newRow("lblDisclaimer") << u"lblDisclaimer"_s << twipsRect(255, 2625, 3870, 465);
    QTest::newRow("cmdOK") << u"cmdOK"_s << twipsRect(4320, 2640, 1260, 345);
}

void tst_frmAbout::placesControls()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    const frmAbout *box = frmAbout::showAbout();
    const auto *widget = box->findChild<QWidget *>(control);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(), place);
}

void tst_frmAbout::titleIsBold975()
{
    const frmAbout *box = frmAbout::showAbout();
    const QFont font = box->findChild<QLabel *>(u"lblTitle"_s)->font();
    QCOMPARE(font.pointSizeF(), 9.75);
    QCOMPARE(font.weight(), QFont::Bold);
}

void tst_frmAbout::picIconShowsTheIcon()
{
    const frmAbout *box = frmAbout::showAbout();
    const auto *picIcon = box->findChild<QLabel *>(u"picIcon"_s);
    const QPixmap shown = picIcon->pixmap();
    QVERIFY(!shown.isNull());
    // The pixmap is shown at its own device-independent size, so the label neither stretches nor
    // crops it.
    QVERIFY(picIcon->contentsRect().size() == shown.deviceIndependentSize().toSize());

    // The resource image itself must be 64 by 64 pixels in 8-bit indexed format with no more than
    // 256 colours.
    const QImage source(u":/icons/dialtrim.png"_s);
    QCOMPARE(source.size(), QSize(64, 64));
    QCOMPARE(source.format(), QImage::Format_Indexed8);
    QVERIFY(source.colorCount() <= 256);
}

void tst_frmAbout::centredWithFocusOnOk()
{
    const frmAbout *box = frmAbout::showAbout();
    QVERIFY(centredOnScreen(box));

    const auto *cmdOK = box->findChild<QPushButton *>(u"cmdOK"_s);
    // OK holds the focus and is the default button of the box.
    QCOMPARE(box->focusWidget(), cmdOK);
    QVERIFY(cmdOK->isDefault());
}

void tst_frmAbout::drawsEngravedLine()
{
    frmAbout *box = frmAbout::showAbout();
    const QImage image = box->grab().toImage();
    // A column near the middle of the box: the grey line is at 2445 twips and the white line at
    // 2460 twips, two pixels thick there.
    const int middle = twips(3000);
    QCOMPARE(QColor(image.pixel(middle, twipsY(2445))), QColor(128, 128, 128));
    QCOMPARE(QColor(image.pixel(middle, twipsY(2460))), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(middle, twipsY(2460) + 1)), QColor(Qt::white));
    // The lines start at 90 twips and reach at least 5654 twips, near the box's right edge.
    QCOMPARE(QColor(image.pixel(twips(90), twipsY(2445))), QColor(128, 128, 128));
    QCOMPARE(QColor(image.pixel(twips(5654), twipsY(2460))), QColor(Qt::white));
    // Nothing engraved left of where the lines start.
    QVERIFY(QColor(image.pixel(twips(90) - 2, twipsY(2445))) != QColor(128, 128, 128));
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"
