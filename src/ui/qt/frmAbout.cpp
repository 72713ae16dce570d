#include "frmAbout.h"

#include "Twips.h"
#include "WindowSetup.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

QPointer<frmAbout> frmAbout::s_current;

namespace {

constexpr int kClientWidth = 5730;
constexpr int kClientHeight = 3150;
// The sunken border of a picture box, on each side, in pixels.
constexpr int kPictureBorder = 2;

const QColor kEngraveShadow(128, 128, 128);
const QColor kEngraveLight(255, 255, 255);

} // namespace

frmAbout *frmAbout::showAbout()
{
    if (s_current.isNull()) {
        s_current = new frmAbout; // deletes itself on close (WA_DeleteOnClose)
        s_current->show();        // a new window opens in front
    } else {
        s_current->show();
        s_current->raise();
    }
    s_current->activateWindow();
    return s_current.data();
}

// A dialog without an owner: the window manager keeps it out of the task bar as a transient of the
// program, and it still counts as one of the program's windows, so it keeps the program running.
frmAbout::frmAbout()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(u"About Dialtrim"_s);
    WindowSetup::useDialogFont(this);
    setFixedSize(Twips::size(this, kClientWidth, kClientHeight));
    createIcon();
    createLabels();
    createButton();
    WindowSetup::centreOnScreen(this);
}

QPoint frmAbout::twipsPoint(int x, int y) const
{
    return {Twips::toPixels(x, logicalDpiX()), Twips::toPixels(y, logicalDpiY())};
}

QLabel *frmAbout::addLabel(const QString &name, const QString &text, const QRect &twips)
{
    QLabel *label = WindowSetup::makeLabel(this, name, text, twips);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// The icon drawn at the platform's standard icon size, inside a picture box that fits it exactly.
void frmAbout::createIcon()
{
    const QRect place = Twips::rect(this, 240, 240, 540, 540);
    const int side = place.width() - 2 * kPictureBorder;
    auto *picIcon = new QLabel(this);
    picIcon->setObjectName(u"picIcon"_s);
    picIcon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picIcon->setAlignment(Qt::AlignCenter);
    picIcon->setPixmap(WindowSetup::programIcon().pixmap(QSize(side, side)));
    picIcon->setGeometry(place.x(), place.y(), side + 2 * kPictureBorder, side + 2 * kPictureBorder);
}

void frmAbout::createLabels()
{
    QLabel *lblTitle = addLabel(u"lblTitle"_s, u"Dialtrim v1.3"_s, {1050, 240, 4245, 600});
    QFont bold = font();
    bold.setPointSizeF(9.75);
    bold.setWeight(QFont::Bold);
    lblTitle->setFont(bold);

    addLabel(u"lblDescription"_s, u"Contact the author: "_s, {1050, 1125, 3885, 210});
    addLabel(u"Label1"_s, u"The Dialtrim developers,\nthrough the project's issue tracker"_s,
             {1050, 1440, 3885, 450});
    addLabel(u"Label2"_s, u"Home page: the repository Dialtrim\ncomes from (see its README)"_s, {1050, 1920, 3885, 450});
    addLabel(u"lblDisclaimer"_s, u"No warranty: use it at your own risk, and keep a backup of your gauges."_s,
             {255, 2625, 3870, 465});
}

void frmAbout::createButton()
{
    cmdOK = WindowSetup::makeButton(this, u"cmdOK"_s, u"OK"_s, QString(), {4320, 2640, 1260, 345},
                                    WindowSetup::EnterKey::PressesButton);
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::cmdOK_Click()
{
    close();
}

// Line1: the engraved separator, a grey line with a white one just below it.
void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(kEngraveShadow, 1, Qt::SolidLine));
    painter.drawLine(twipsPoint(90, 2445), twipsPoint(5654, 2445));
    const QPoint light = twipsPoint(105, 2460);
    painter.fillRect(QRect(light, twipsPoint(5654, 2460) + QPoint(0, 1)), kEngraveLight);
}
