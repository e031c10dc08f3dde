// The counting service's answer: accepted only when its return_info says exactly "OK".
#include "app/support/FileStream.h"
#include "app/support/Log.h"
#include "app/support/XmlReaderLimits.h"
#include "transfer/TransferContext.h"

namespace {

// Log source for every line written while checking the counting service's answer.
const wchar_t kSource[] = L"VelorixUpdater";

}  // namespace

// Parses the saved answer file, succeeding only when the first text found inside a return_info
// element is exactly "OK".
BOOL CTransferContext::CheckDownloadCountResult(const CString& strPath) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CheckDownloadCountResult");
    CComPtr<IStream> pStream;
    HRESULT hr = FileStream::OpenFile(strPath, pStream.Receive());
    if (FAILED(hr)) {
        // Opening is a system call: its line carries the system's error code, still the
        // thread's last error, not the HRESULT made from it.
        DLV_LOG_LAST_ERROR(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:[FileStream::OpenFile] failed.GetLastError code is:");
        return FALSE;
    }
    // Each setup step, creating the reader, making its input from the stream and attaching it,
    // must succeed in that order, and any failure logs its HRESULT and returns FALSE.
    CLimitedXmlReader reader;
    if (FAILED(hr = reader.Create())) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:CreateXmlReader failed.GetLastError code is:", hr);
        return FALSE;
    }
    CComPtr<IUnknown> pInput;
    if (FAILED(hr = reader.CreateInput(pStream.Get(), pInput))) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:CreateXmlReaderInputWithEncodingName failed."
            L"GetLastError code is:",
            hr);
        return FALSE;
    }
    if (FAILED(hr = reader.AttachInput(pInput.Get()))) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:pReader->SetInput failed.GetLastError code is:", hr);
        return FALSE;
    }

    bool bInside = false;
    XmlNodeType nodeType = XmlNodeType_None;
    // The loop runs while Read gives S_OK; the end of the document or a read error both fall
    // through to the failure after it.
    while ((hr = reader.Read(&nodeType)) == S_OK) {
        const wchar_t* pszText = nullptr;
        switch (nodeType) {
        case XmlNodeType_Element:
        case XmlNodeType_EndElement:
            if (FAILED(hr = reader->GetLocalName(&pszText, nullptr))) {
                DLV_LOG_HRESULT(
                    kSource, LOG_LEVEL_ERROR,
                    L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:pReader->GetLocalName failed,GetLastError "
                    L"code is:",
                    hr);
                return FALSE;
            }
            // An opening return_info tag with content sets bInside, and its closing tag or an
            // empty element clears it; other element names leave it unchanged.
            if (wcscmp(pszText, L"return_info") == 0) bInside = nodeType == XmlNodeType_Element && !reader->IsEmptyElement();
            break;
        case XmlNodeType_Text:
        case XmlNodeType_Whitespace:
            // Text outside return_info is skipped, but whitespace inside it counts, so " OK" with
            // a leading blank is rejected.
            if (!bInside) break;
            if (FAILED(hr = reader->GetValue(&pszText, nullptr))) {
                DLV_LOG_HRESULT(
                    kSource, LOG_LEVEL_ERROR,
                    L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:pReader->GetValue failed,GetLastError code "
                    L"is:",
                    hr);
                return FALSE;
            }
            // The first text node inside return_info decides the result; nothing after it is read.
            if (wcscmp(pszText, L"OK") == 0) return TRUE;
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    CString(L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:The return_info from server is not [OK]. code=") +
                        pszText);
            return FALSE;
        default:
            break;
        }
    }
    // Reaching this line means no text was found inside return_info before Read stopped returning
    // S_OK.
    DLV_LOG_HRESULT(kSource, LOG_LEVEL_ERROR,
                    L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:pReader->Read failed,GetLastError code is:",
                    hr);
    return FALSE;
}
