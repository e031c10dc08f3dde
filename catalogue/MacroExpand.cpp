// Macro expansion: one macro kind per round, every occurrence of it at once, until none is left.
#include "catalogue/MacroExpand.h"

#include "app/support/MessageBox.h"
#include "catalogue/CatalogueContext.h"
#include "app/support/VrxCommon.h"

namespace {

const wchar_t kDownload[] = L"%DOWNLOAD%";
const wchar_t kInstallDir[] = L"%INSTDIR%";
const wchar_t kLangPara[] = L"%LANGPARA";
// "%LANGPARA" + two characters + "%"; the section name is the ten characters after the "%".
constexpr int kLangParaMacroLength = 12;
constexpr int kLangParaSectionLength = 10;

// The value of the LANGPARA macro starting at iPos: the language's key, else "Default".
// Near the end of the text the macro and the section name are what remains.
BOOL LangParaValue(const MacroValues& values, const CString& strText, int iPos, CString& strMacro,
                   CString& strValue) {
    strMacro = strText.Mid(iPos, kLangParaMacroLength);
    const CString strSection = strText.Mid(iPos + 1, kLangParaSectionLength);
    CString strKey;
    strKey.Format(L"%04x", values.wLanguage);
    ReadIniString(strSection, strKey, values.strIniFile, strValue);
    if (strValue.IsEmpty()) ReadIniString(strSection, L"Default", values.strIniFile, strValue);
    return !strValue.IsEmpty();
}

}  // namespace

BOOL ExpandMacroText(const MacroValues& values, CString& strText) {
    CString strWork = strText;
    for (int nRound = 0; nRound < MACRO_MAX_ROUNDS && strWork.GetLength() <= MACRO_MAX_LENGTH; ++nRound) {
        if (strWork.Find(kDownload) >= 0) {
            strWork.Replace(kDownload, values.strDownloadFolder);
            continue;
        }
        const int iLangPara = strWork.Find(kLangPara);
        if (iLangPara >= 0) {
            CString strMacro, strValue;
            if (!LangParaValue(values, strWork, iLangPara, strMacro, strValue)) return FALSE;
            strWork.Replace(strMacro, strValue);
            continue;
        }
        if (strWork.Find(kInstallDir) >= 0) {
            strWork.Replace(kInstallDir, values.strInstallFolder);
            continue;
        }
        strText = strWork;
        return TRUE;
    }
    return FALSE;
}

BOOL CCatalogueContext::ExpandMacros(const CString& strIniFile, CString& strText) {
    const MacroValues values{m_strSavePath, m_strInstallDir, strIniFile, GetMessageLanguage()};
    return ExpandMacroText(values, strText);
}
