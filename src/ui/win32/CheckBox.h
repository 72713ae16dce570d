#pragma once

#include <windows.h>

#include <functional>

// A check box whose click handler runs on every change of its value: after a click of the user
// (mouse, Space or access key) has toggled it, and when the program changes the value, at once and
// inside that change.
class CheckBox
{
public:
    CheckBox(HWND button, std::function<void()> clicked) : m_button(button), m_clicked(std::move(clicked)) {}

    [[nodiscard]] bool checked() const { return SendMessageW(m_button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Runs the click handler when the value changes.
    void setChecked(bool checked)
    {
        if (checked == this->checked())
            return;
        SendMessageW(m_button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        m_clicked();
    }
    // The user clicked it (BN_CLICKED): the check box has toggled already.
    void clicked() { m_clicked(); }

private:
    HWND m_button;
    std::function<void()> m_clicked;
};
