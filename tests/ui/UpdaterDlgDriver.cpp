/*
 * Drives the main update dialog from a helper thread while the test's own thread holds it in its
 * modal loop. RunDialog finds the dialog window by class, owning thread and list control, and
 * hands it to the test's drive function. It then keeps answering leftover message boxes and
 * posting the close request until DoModal has returned. The readers query the list control by
 * messages (cells, check marks, column headings and widths) or by the pixels of a title cell.
 * Clicks find a point on a row by hit testing and send it through a queue probe; message boxes are
 * answered through the dialog probe.
 */
#include "tests/ui/UpdaterDlgDriver.h"

#include "app/support/WindowMessages.h"
#include "fw/Controls.h"
#include "resources/resource.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/QueueProbe.h"
#include "ui/VelorixUpdaterDlg.h"

#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The wrapper is attached to the dialog's live list control, so the readers below see its current
// state.
CListCtrl ListOf(HWND hDlg) {
    CListCtrl list;
    list.Attach(GetDlgItem(hDlg, IDC_UPDATE_LIST));
    return list;
}

// A point of row nRow whose hit test gives exactly nWantedFlags, in screen coordinates.
bool FindRowPoint(HWND hList, int nRow, UINT nWantedFlags, POINT& pt) {
    // LVM_GETITEMRECT reads the kind of rectangle from the left field, so LVIR_BOUNDS is put there
    // to ask for the whole row.
    RECT rcRow = {LVIR_BOUNDS};
    if (!SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rcRow))) return false;
    // Scans the row's middle line from left to right for the first x whose hit test falls on this
    // row with exactly the wanted flags.
    for (int x = rcRow.left; x < rcRow.right; ++x) {
        LVHITTESTINFO hit = {};
        hit.pt = {x, (rcRow.top + rcRow.bottom) / 2};
        if (SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == nRow && hit.flags == nWantedFlags) {
            // The middle of the run of points with these flags.
            int xEnd = x;
            // Widens the run one pixel at a time until the hit test leaves the row or the flags
            // change, so xEnd ends as the last matching x. For example, a run from x=4 to x=16
            // gives the click point x=10, which keeps off the run's edges.
            for (;; ++xEnd) {
                LVHITTESTINFO next = {};
                next.pt = {xEnd + 1, hit.pt.y};
                if (SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&next)) != nRow ||
                    next.flags != nWantedFlags)
                    break;
            }
            pt = {(x + xEnd) / 2, hit.pt.y};
            // LVM_HITTEST works in the list's client coordinates, so the point is converted only
            // after the search.
            ClientToScreen(hList, &pt);
            return true;
        }
    }
    // No pixel on the row's middle line gave these flags.
    return false;
}

bool ClickRow(HWND hDlg, int nRow, UINT nFlags) {
    const HWND hList = GetDlgItem(hDlg, IDC_UPDATE_LIST);
    POINT pt = {};
    // Nothing is clicked when no point was found, and the caller gets false.
    if (!FindRowPoint(hList, nRow, nFlags, pt)) return false;
    // The click goes through the list's input queue, as a real mouse click would.
    CQueueProbe probe(hList);
    return probe.Click(pt);
}

}  // namespace

void PrintTo(const CString& str, std::ostream* os) {
    // Converts in two passes: the first call measures the UTF-8 length and the second fills the
    // buffer. An empty string, or a failed measurement, prints as an empty quoted text.
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, str, str.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string strUtf8(static_cast<size_t>(nBytes > 0 ? nBytes : 0), '\0');
    if (nBytes > 0) WideCharToMultiByte(CP_UTF8, 0, str, str.GetLength(), strUtf8.data(), nBytes, nullptr, nullptr);
    *os << '"' << strUtf8 << '"';
}

void RunDialog(CVelorixUpdaterDlg& dlg, const std::function<void(HWND)>& pDrive) {
    // The dialog is created on this thread, so the search below keeps only windows owned by it.
    const DWORD dwThreadId = GetCurrentThreadId();
    std::atomic<bool> bDone{false};
    std::thread driver([&] {
        HWND hDlg = nullptr;
        // Polls for up to 10 s for a window of the dialog class that is owned by this thread and
        // holds the update list. The wait also stops once DoModal has returned, for example when
        // an empty list ends the dialog before it is found; hDlg then stays null.
        WaitUntil(
            [&] {
                hDlg = nullptr;
                // The empty wide literal before the macro turns the class name into a wide string
                // by concatenation.
                for (HWND h = FindWindowExW(nullptr, nullptr, L"" DRALVEX_WINDOW_CLASS, nullptr); h && !hDlg;
                     h = FindWindowExW(nullptr, h, L"" DRALVEX_WINDOW_CLASS, nullptr)) {
                    if (GetWindowThreadProcessId(h, nullptr) == dwThreadId && GetDlgItem(h, IDC_UPDATE_LIST)) hDlg = h;
                }
                return hDlg != nullptr || bDone;
            },
            10000);
        // Runs even when hDlg is null; the drive functions check for that themselves.
        pDrive(hDlg);
        // Message boxes the test left open are answered (OK, or Yes to the Cancel question).
        const auto CloseWhatIsLeft = [&] {
            if (bDone) return true;
            if (const HWND hBox = WaitForDialog(GetCurrentProcessId(), L"#32770", 0)) {
                // Pressing both buttons covers an OK box as well as the Yes/No Cancel question.
                PressButton(hBox, IDOK);
                PressButton(hBox, IDYES);
            } else if (hDlg && IsWindow(hDlg)) {
                PostMessageW(hDlg, WM_ONLINEUPDATE_CLOSE, 0, 0);
            }
            return false;
        };
        // Every WaitUntil that times out starts another round, until CloseWhatIsLeft sees bDone.
        while (!WaitUntil(CloseWhatIsLeft)) {
        }
    });
    // The modal loop runs here, so the dialog's messages are handled while the driver thread
    // works.
    dlg.DoModal();
    // Set only after DoModal returns, which lets the driver's loop end. The join keeps the
    // thread's references to these locals valid until it finishes.
    bDone = true;
    driver.join();
}

CString CellText(HWND hDlg, int nRow, int nColumn) {
    return ListOf(hDlg).GetItemText(nRow, nColumn);
}

std::vector<bool> CheckMarks(HWND hDlg) {
    const CListCtrl list = ListOf(hDlg);
    std::vector<bool> arrMarks;
    // One entry per row, in row order; any non-zero check state counts as checked.
    for (int i = 0; i < list.GetItemCount(); ++i) arrMarks.push_back(list.GetCheck(i) != FALSE);
    return arrMarks;
}

std::vector<CString> ColumnHeadings(HWND hDlg) {
    std::vector<CString> arrHeadings;
    // Asks for column i until LVM_GETCOLUMNW fails, which yields the column count. A heading
    // longer than 255 characters is cut to the buffer.
    for (int i = 0;; ++i) {
        wchar_t szText[256] = {};
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT;
        col.pszText = szText;
        col.cchTextMax = 256;
        if (!SendMessageW(GetDlgItem(hDlg, IDC_UPDATE_LIST), LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&col)))
            return arrHeadings;
        arrHeadings.push_back(CString(szText));
    }
}

std::vector<int> ColumnWidths(HWND hDlg) {
    std::vector<int> arrWidths;
    // The column count comes from ColumnHeadings, which is called again on each round of the loop.
    for (size_t i = 0; i < ColumnHeadings(hDlg).size(); ++i)
        arrWidths.push_back(static_cast<int>(SendMessageW(GetDlgItem(hDlg, IDC_UPDATE_LIST), LVM_GETCOLUMNWIDTH, i, 0)));
    return arrWidths;
}

bool ClickCheckBox(HWND hDlg, int nRow) {
    return ClickRow(hDlg, nRow, LVHT_ONITEMSTATEICON);
}

bool ClickRowText(HWND hDlg, int nRow) {
    return ClickRow(hDlg, nRow, LVHT_ONITEMLABEL);
}

CString AnswerMessageBox(int nButton, DWORD dwTimeoutMs) {
    CString strTexts;
    // Joins every text of the answered box without a separator; no box within dwTimeoutMs gives an
    // empty string.
    for (const CString& strText : AnswerNextDialog(GetCurrentProcessId(), nButton, L"#32770", dwTimeoutMs).arrTexts)
        strTexts += strText;
    return strTexts;
}

COLORREF RowTextColour(HWND hDlg, int nRow) {
    const HWND hList = GetDlgItem(hDlg, IDC_UPDATE_LIST);
    // For LVM_GETSUBITEMRECT the kind goes in left, and the column index in top.
    RECT rc = {LVIR_BOUNDS};
    rc.top = 1;  // the sub-item: the title column
    if (!SendMessageW(hList, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rc)))
        return CLR_INVALID;
    // Whatever is still to be painted is painted first (the list's thread does it before this
    // returns), so the pixels read are the row's and not the background before the first paint.
    UpdateWindow(hList);
    const HDC hdc = GetDC(hList);
    COLORREF crDarkest = CLR_INVALID;
    int nDarkest = 3 * 256;
    // Keeps the pixel with the smallest sum of red, green and blue; the start value of 768 lies
    // above the largest sum, 765. For example, black text (sum 0) wins over a white background
    // (765), and grey RGB(192,192,192) text (576) also wins over white.
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF cr = GetPixel(hdc, x, y);
            const int nSum = GetRValue(cr) + GetGValue(cr) + GetBValue(cr);
            // GetPixel returns CLR_INVALID for points it cannot read, and those are skipped.
            if (cr != CLR_INVALID && nSum < nDarkest) {
                nDarkest = nSum;
                crDarkest = cr;
            }
        }
    }
    ReleaseDC(hList, hdc);
    // CLR_INVALID when the cell rectangle could not be read or no pixel was readable.
    return crDarkest;
}
