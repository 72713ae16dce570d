/*
 * Checks MsgBox::show both against a real QMessageBox and against answer hooks. showsAndAnswers
 * queues a zero-delay timer that runs inside the box's own modal loop. It records the title, text,
 * format, icon and buttons, then presses the chosen button or Escape. hookAnswersInstead nests two
 * ScopedHook objects: only the inner one answers while both exist, and the outer one answers again
 * once the inner leaves scope.
 */
#include "analysis/Views.h"
#include "ui/qt/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Msg = GauModule::Msg;

class tst_MsgBox : public QObject
{
    Q_OBJECT

private slots:
    void showsAndAnswers_data();
    void showsAndAnswers();
    void hookAnswersInstead();
};

void tst_MsgBox::showsAndAnswers_data()
{
    // flags are passed to show; icon and buttons are what the box must display. press is the
    // button to click, or -1 for Escape, and answer is what show must return.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    const QList<int> yesNo{QMessageBox::Yes, QMessageBox::No};
    const QList<int> ok{QMessageBox::Ok};
    QTest::newRow("36 yes") << 36 << int(QMessageBox::Question) << yesNo << int(QMessageBox::Yes) << Msg::AnswerYes;
    QTest::newRow("36 no") << 36 << int(QMessageBox::Question) << yesNo << int(QMessageBox::No) << Msg::AnswerNo;
    // Escape on a Yes/No box answers No.
    QTest::newRow("36 escape") << 36 << int(QMessageBox::Question) << yesNo << -1 << Msg::AnswerNo;
    QTest::newRow("64") << 64 << int(QMessageBox::Information) << ok << int(QMessageBox::Ok) << Msg::AnswerOk;
    QTest::newRow("16") << 16 << int(QMessageBox::Critical) << ok << int(QMessageBox::Ok) << Msg::AnswerOk;
}

void tst_MsgBox::showsAndAnswers()
{
    QFETCH(int, flags);
    QFETCH(int, icon);
    QFETCH(QList<int>, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);

    // Looked at inside the box's own event loop, once the box is up; compared after it has gone.
    struct Seen
    {
        bool found = false;
        QString title, text;
        Qt::TextFormat format = Qt::AutoText;
        int icon = -1;
        QList<int> buttons;
    } seen;
    // A zero delay makes the timer fire only once show is running the box's event loop. If no
    // message box is the active modal widget, seen.found stays false and the check after show
    // fails.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {true, box->windowTitle(), box->text(), box->textFormat(), int(box->icon()), {}};
        for (QAbstractButton *button : box->buttons())
            seen.buttons << int(box->standardButton(button));
        // Sorted so the result does not depend on the box's button order; the data lists are
        // already in ascending enum order.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        if (press < 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else if (QAbstractButton *button = box->button(QMessageBox::StandardButton(press)))
            button->click();
        else
            box->done(0);
    });
    const int result = MsgBox::show(nullptr, u"There aren't gauges to remove...\rAnyway"_s, flags,
                                    u"Dialtrim"_s);
    QVERIFY(seen.found);
    QCOMPARE(seen.title, u"Dialtrim"_s);
    // The \r in the prompt is shown as a line break, in plain text.
    QCOMPARE(seen.text, u"There aren't gauges to remove...\nAnyway"_s);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(result, answer);
}

void tst_MsgBox::hookAnswersInstead()
{
    QStringList seen;
    {
        MsgBox::ScopedHook outer([&](const QString &prompt, int flags, const QString &title) {
            seen << u"outer %1 %2 %3"_s.arg(prompt).arg(flags).arg(title);
            return Msg::AnswerYes;
        });
        {
            MsgBox::ScopedHook inner([&](const QString &prompt, int, const QString &) {
                seen << u"inner "_s + prompt;
                return Msg::AnswerNo;
            });
            QCOMPARE(MsgBox::show(nullptr, u"Are you sure?"_s, 36, u"Dialtrim"_s),
                     Msg::AnswerNo);
        }
        QCOMPARE(MsgBox::show(nullptr, u"Are you sure?"_s, 36, u"Dialtrim"_s),
                 Msg::AnswerYes);
    }
    // While the hooks exist, no box is shown; each call reaches only the innermost hook.
    QCOMPARE(seen, (QStringList{u"inner Are you sure?"_s, u"outer Are you sure? 36 Dialtrim"_s}));
}

QTEST_MAIN(tst_MsgBox)
#include "tst_msgbox.moc"
