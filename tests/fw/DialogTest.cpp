// A modeless dialog shown while a modal dialog's loop runs gets its keyboard handling:
// Enter presses its default button and Esc its Cancel, as in the program's licence and
// download pages over the hidden main dialog.
#include "fw/Dialog.h"
#include "tests/common/Wait.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_TEST_MODAL = 100;
constexpr UINT IDD_TEST_PAGE = 101;
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr INT_PTR kGaveUp = 99;

// The page ends the modal dialog with the command its keyboard handling produced.
class CPage : public CDialog {
public:
    explicit CPage(CDialog& modal) : CDialog(IDD_TEST_PAGE), m_modal(modal) {}

protected:
    void OnOK() override { m_modal.EndDialog(IDOK); }
    void OnCancel() override { m_modal.EndDialog(IDCANCEL); }

private:
    CDialog& m_modal;
};

// Hides itself, shows the page and sends the key to the page's focused button the way the
// keyboard does (posted to the thread's queue, ahead of any timer message); gives up after the
// tests' bound, which only a broken case reaches.
class CModal : public CDialog {
public:
    explicit CModal(WPARAM nKey) : CDialog(IDD_TEST_MODAL), m_nKey(nKey), m_page(*this) {}

protected:
    BOOL OnInitDialog() override {
        ::ShowWindow(m_hWnd, SW_HIDE);
        EXPECT_TRUE(m_page.Create(IDD_TEST_PAGE));
        const HWND hButton = ::GetDlgItem(m_page.m_hWnd, IDOK);
        ::SetFocus(hButton);
        ::PostMessageW(hButton, WM_KEYDOWN, m_nKey, 1);
        ::SetTimer(m_hWnd, kGiveUpTimer, kWaitBoundMs, nullptr);
        return FALSE;
    }
    void OnTimer(UINT_PTR) override { EndDialog(kGaveUp); }

private:
    WPARAM m_nKey;
    CPage m_page;
};

}  // namespace

TEST(ModelessDialogUnderModalLoop, EnterAndEscapeReachThePage) {
    const struct {
        const char* pszKey;
        WPARAM nKey;
        INT_PTR nExpected;
    } cases[] = {
        {"Esc", VK_ESCAPE, IDCANCEL},
        {"Enter", VK_RETURN, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszKey);
        CModal modal(c.nKey);
        EXPECT_EQ(c.nExpected, modal.DoModal());
    }
}
