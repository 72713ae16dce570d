#include "frmAbout.h"

#include "DialogLoop.h"
#include "Twips.h"
#include "WindowSetup.h"
#include "resource.h"


std::unique_ptr<frmAbout> frmAbout::s_current;

namespace {

constexpr int kClientWidth = 5730;
constexpr int kClientHeight = 3150;

// Line1: an engraved separator, a grey line with a white one just below it.
constexpr COLORREF kEngraveShadow = RGB(128, 128, 128);
constexpr COLORREF kEngraveLight = RGB(255, 255, 255);
constexpr int kLightWidth = 2; // pixels

} // namespace

void frmAbout::showAbout()
{
    if (!s_current)
        s_current.reset(new frmAbout);
    if (s_current->m_window == nullptr)
        s_current->create(IDD_FRMABOUT, WindowSetup::hiddenOwner());
    const HWND window = s_current->m_window;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

INT_PTR frmAbout::handleMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        onInitDialog();
        return TRUE; // the focus goes to the first control that takes it: cmdOK
    case WM_COMMAND:
        // OK, Enter (the default command) and Escape (the cancel command) close the box.
        if (LOWORD(wParam) == IDC_ABOUT_CMDOK || LOWORD(wParam) == IDCANCEL)
            cmdOK_Click();
        return TRUE;
    case WM_CTLCOLORSTATIC: {
        // Every label has black text.
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_PAINT:
        paintLines();
        return TRUE;
    case WM_CLOSE:
        cmdOK_Click();
        return TRUE;
    case WM_DESTROY:
        DialogLoop::removeDialog(m_window);
        DialogLoop::programWindowClosed(m_window);
        return FALSE;
    default:
        return FALSE;
    }
}

void frmAbout::onInitDialog()
{
    DialogLoop::addDialog(m_window);
    DialogLoop::programWindowOpened(m_window);
    WindowSetup::useDialogFont(m_window);
    Twips::setClientSize(m_window, kClientWidth, kClientHeight);

    placeIcon();
    const HWND lblTitle = control(IDC_ABOUT_LBLTITLE);
    Twips::place(lblTitle, 1050, 240, 4245, 600);
    WindowSetup::setFont(lblTitle, WindowSetup::Font::TitleBold);
    Twips::place(control(IDC_ABOUT_LBLDESCRIPTION), 1050, 1125, 3885, 210);
    Twips::place(control(IDC_ABOUT_LABEL1), 1050, 1440, 3885, 450);
    Twips::place(control(IDC_ABOUT_LABEL2), 1050, 1920, 3885, 450);
    Twips::place(control(IDC_ABOUT_LBLDISCLAIMER), 255, 2625, 3870, 465);
    Twips::place(control(IDC_ABOUT_CMDOK), 4320, 2640, 1260, 345);
    WindowSetup::centreOnScreen(m_window);
}

// The picture box sizes itself to its picture: the icon at the system's icon size, inside the
// box's sunken border.
void frmAbout::placeIcon()
{
    const HWND picIcon = control(IDC_ABOUT_PICICON);
    const int side = GetSystemMetrics(SM_CXICON);
    SendMessageW(picIcon, STM_SETICON, reinterpret_cast<WPARAM>(WindowSetup::programIcon(side)), 0);
    const int border = 2 * GetSystemMetrics(SM_CXEDGE);
    const POINT corner = Twips::point(240, 240);
    SetWindowPos(picIcon, nullptr, corner.x, corner.y, side + border, side + border, SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmAbout::paintLines() const
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    const POINT shadowFrom = Twips::point(90, 2445);
    const POINT shadowTo = Twips::point(5654, 2445);
    HPEN shadow = CreatePen(PS_SOLID, 1, kEngraveShadow);
    const HGDIOBJ previous = SelectObject(dc, shadow);
    MoveToEx(dc, shadowFrom.x, shadowFrom.y, nullptr);
    LineTo(dc, shadowTo.x + 1, shadowTo.y); // both ends drawn
    SelectObject(dc, previous);
    DeleteObject(shadow);

    const POINT lightFrom = Twips::point(105, 2460);
    const POINT lightTo = Twips::point(5654, 2460);
    HBRUSH light = CreateSolidBrush(kEngraveLight);
    const RECT lightLine{lightFrom.x, lightFrom.y, lightTo.x + 1, lightFrom.y + kLightWidth};
    FillRect(dc, &lightLine, light);
    DeleteObject(light);
    EndPaint(m_window, &paint);
}

// --- handlers --------------------------------------------------------------------------------------

void frmAbout::cmdOK_Click()
{
    DestroyWindow(m_window); // the next "&About" makes a new one
}
