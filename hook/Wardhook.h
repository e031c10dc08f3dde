// The exports of Wardhook.dll, the window-hook library that watches the setup manager.
// The main program hands each hook what it watches through the Inform_ function, then
// installs the matching Hook_ procedure as a WH_CALLWNDPROC hook on a setup-manager thread;
// the hook reports what it saw by setting one of the named events below.
#pragma once

#include <windows.h>

// Events the main program creates (auto-reset) and the hooks set.
#define WARDHOOK_EVENT_SHOW_FINISHBTN L"zorv_Dralvex_event_show_finishbtn"
#define WARDHOOK_EVENT_SEL_RADIO L"zorv_Dralvex_event_sel_radio"
#define WARDHOOK_EVENT_CLICK_ENDBTN L"zorv_Dralvex_event_click_endbtn"
#define WARDHOOK_EVENT_CLICK_BACKBTN L"zorv_Dralvex_event_click_backbtn"
#define WARDHOOK_EVENT_WNDCLOSE L"zorv_Dralvex_event_wndclose"
#define WARDHOOK_EVENT_REDRAW L"zorv_Dralvex_event_redraw"

// Controls of the setup manager's last page.
enum : int {
    SETUPMAN_ID_NEXTBUTTON = 1002,  // next / end button ("IDNEXTBUTTON")
    SETUPMAN_ID_RADIO_RESTART = 1011,
    SETUPMAN_ID_RADIO_LATER = 1012,
    SETUPMAN_ID_BACKBUTTON = 1056,
};

// Function types for GetProcAddress.
using PFN_INFORM_REBOOTCHECK = HHOOK(WINAPI*)(HWND hButton, HHOOK hHook);
using PFN_INFORM_WNDCLOSECHECK = HHOOK(WINAPI*)(HWND hWatched, HHOOK hHook);
using PFN_INFORM_REDRAWCHECK = int(WINAPI*)(HWND hListView, HHOOK hHook, int iExpectedUpdates);

#ifdef WARDHOOK_BUILD
#define WARDHOOK_API extern "C" __declspec(dllexport)
#else
#define WARDHOOK_API extern "C" __declspec(dllimport)
#endif

WARDHOOK_API HHOOK WINAPI Inform_RebootCheck(HWND hButton, HHOOK hHook);
WARDHOOK_API HHOOK WINAPI Inform_WndCloseCheck(HWND hWatched, HHOOK hHook);
WARDHOOK_API int WINAPI Inform_RedrawCheck(HWND hListView, HHOOK hHook, int iExpectedUpdates);
WARDHOOK_API LRESULT CALLBACK Hook_RebootCheck(int nCode, WPARAM wParam, LPARAM lParam);
WARDHOOK_API LRESULT CALLBACK Hook_WndCloseCheck(int nCode, WPARAM wParam, LPARAM lParam);
WARDHOOK_API LRESULT CALLBACK Hook_RedrawCheck(int nCode, WPARAM wParam, LPARAM lParam);
