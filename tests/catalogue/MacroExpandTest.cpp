// Macro expansion: each macro, the language key and its "Default", the short remainder near
// the end of a text, values that bring further macros, and values that would never end.
#include "app/support/MessageBox.h"
#include "app/VelorixUpdater.h"
#include "catalogue/MacroExpand.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

namespace {

const char kLangParaFile[] =
    "[LANGPARA01]\r\n0011=/lang=ja\r\nDefault=/lang=en\r\n"
    "[LANGPARA02]\r\n0011=\r\nDefault=/fallback\r\n"
    "[LANGPARA0]\r\n0011=/short\r\n"
    "[LANGPARA03]\r\n0011=%DOWNLOAD%sub %INSTDIR%\r\n"
    "[LANGPARA04]\r\n0011=again %LANGPARA04%\r\n"
    "[LANGPARA05]\r\n0011=%LANGPARA05%%LANGPARA05%\r\n"
    "[LANGPARA06]\r\n0011=%LANGPARA01%\r\n"
    "[LANGPARA07]\r\nDefault=\r\n";

}  // namespace

TEST(MacroExpand, EachMacroAndTheLanguageValues) {
    const CTempFolder folder;
    const CString strIni = WriteTestFile(folder, L"item.ini", kLangParaFile);
    const struct {
        const wchar_t* pszText;
        WORD wLanguage;
        BOOL bResult;
        const wchar_t* pszExpanded;  // the text afterwards (unchanged after a failure)
    } cases[] = {
        {L"%DOWNLOAD%setup.exe", 0x11, TRUE, L"C:\\dl\\setup.exe"},
        {L"%INSTDIR%\\a %INSTDIR%\\b", 0x11, TRUE, L"D:\\Zorv\\a D:\\Zorv\\b"},
        {L"/q %LANGPARA01%", 0x11, TRUE, L"/q /lang=ja"},
        {L"/q %LANGPARA01% %LANGPARA01%", 0x11, TRUE, L"/q /lang=ja /lang=ja"},
        {L"/q %LANGPARA01%", 0x9, TRUE, L"/q /lang=en"},         // no key 0009: "Default"
        {L"%LANGPARA02%", 0x11, TRUE, L"/fallback"},             // an empty key: "Default"
        {L"x %LANGPARA0", 0x11, TRUE, L"x /short"},              // shorter remainder at the end
        {L"%LANGPARA03%", 0x11, TRUE, L"C:\\dl\\sub D:\\Zorv"},  // values with other macros
        {L"%LANGPARA06%", 0x11, TRUE, L"/lang=ja"},
        {L"%LANGPARA09%", 0x11, FALSE, L"%LANGPARA09%"},         // no such section
        {L"%DOWNLOAD%%LANGPARA07%", 0x11, FALSE, L"%DOWNLOAD%%LANGPARA07%"},
        {L"%LANGPARA04%", 0x11, FALSE, L"%LANGPARA04%"},         // brings itself back
        {L"%LANGPARA05%", 0x11, FALSE, L"%LANGPARA05%"},         // doubles each round
        {L"%download% %Instdir%", 0x11, TRUE, L"%download% %Instdir%"},
        {L"", 0x11, TRUE, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.pszText).ToUtf8() << " language " << c.wLanguage);
        const MacroValues values{L"C:\\dl\\", L"D:\\Zorv", strIni, c.wLanguage};
        CString strText = c.pszText;
        EXPECT_EQ(c.bResult, ExpandMacroText(values, strText));
        EXPECT_STREQ(c.pszExpanded, strText);
    }
}

TEST(MacroExpand, TheApplicationUsesItsFoldersAndTheMessageLanguage) {
    const CTempFolder folder;
    CString strKey;
    strKey.Format(L"%04x", GetMessageLanguage());
    const CString strIni =
        WriteTestFile(folder, L"item.ini", "[LANGPARA01]\r\n" + strKey.ToUtf8() + "=/mine\r\nDefault=/other\r\n");
    CVelorixUpdaterApp app;
    app.m_strSavePath = L"C:\\ProgramData\\zorvSeriesOLU\\";
    app.m_strInstallDir = L"C:\\Zorv";
    CString strText = L"%DOWNLOAD%setup.exe %LANGPARA01% %INSTDIR%";
    EXPECT_TRUE(app.ExpandMacros(strIni, strText));
    EXPECT_STREQ(L"C:\\ProgramData\\zorvSeriesOLU\\setup.exe /mine C:\\Zorv", strText);
}
