// Reading the scanner-information file QmetaInfo.xml into the two serial lists: each
// scanner element ("scanner", "scanner2" … "scanner8") gives one scanner when its model
// text comes before its serial number.
#include "app/support/FileStream.h"
#include "app/support/Log.h"
#include "scanner/ScannerContext.h"
#include "app/support/XmlReaderLimits.h"

#include <wrl/client.h>

namespace {

const wchar_t kSource[] = L"VelorixUpdater";
// The names run "scanner", then "scanner2" to "scanner8".
const int kScannerElements = 8;

// The text of an error line of GetScannerInfoList.
CString ErrorText(const CString& strText) { return L"Error:CVelorixUpdaterApp::GetScannerInfoList: " + strText; }

// What the reader has seen so far: which scanner elements it is inside, whether the next
// text is a model or a serial number, and the model of the scanner being read.
struct ScannerFileState {
    CString arrNames[kScannerElements];
    bool arrInside[kScannerElements] = {};
    bool bModel = false;
    bool bSerial = false;
    CString strModel;

    ScannerFileState() {
        arrNames[0] = L"scanner";
        for (int i = 1; i < kScannerElements; ++i) arrNames[i].Format(L"scanner%d", i + 1);
    }
    // A "model" or "n_serial" start counts only while the reader is inside at least one scanner
    // element. Outside them these names set nothing, and any other name is checked against the
    // scanner names.
    void OnStart(const CString& strName) {
        for (int i = 0; i < kScannerElements; ++i) {
            if (arrInside[i] && strName == L"n_serial") {
                bSerial = true;
                return;
            }
            if (arrInside[i] && strName == L"model") {
                bModel = true;
                return;
            }
            if (strName == arrNames[i]) {
                arrInside[i] = true;
                return;
            }
        }
    }
    // Both flags are cleared on their end tag too, in case no text node came between the tags.
    void OnEnd(const CString& strName) {
        for (int i = 0; i < kScannerElements; ++i) {
            if (strName == arrNames[i]) {
                arrInside[i] = false;
                break;
            }
        }
        if (strName == L"model") bModel = false;
        if (strName == L"n_serial") bSerial = false;
    }
};

}  // namespace

int CScannerContext::GetScannerInfoList(const CString& strPath) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::GetScannerInfoList");
    // The lists are emptied on entry, so a read that fails partway leaves only the scanners
    // recorded before the failure.
    m_arrSerial10.RemoveAll();
    m_arrSerial6.RemoveAll();
    if (strPath.IsEmpty()) {
        DLV_LOG_ERROR(kSource, ErrorText(L"XML Path is BLANK."));
        return 0;
    }
    if (!FileExists(strPath)) {
        DLV_LOG_ERROR(kSource, ErrorText(L"XML[" + strPath + L"] doesn't exist."));
        return 0;
    }

    CLimitedXmlReader reader;
    if (FAILED(reader.Create())) {
        DLV_LOG_ERROR(kSource, ErrorText(L"CreateXmlReader Error."));
        return 0;
    }
    Microsoft::WRL::ComPtr<IStream> pStream;
    if (FAILED(FileStream::OpenFile(strPath, pStream.GetAddressOf()))) {
        DLV_LOG_ERROR(kSource, ErrorText(L"SHCreateStreamOnFile Error."));
        return 0;
    }
    // Creating the UTF-8 input and handing it to the reader are one step here; a file
    // above the size limit fails it as well.
    if (FAILED(reader.SetInput(pStream.Get()))) {
        DLV_LOG_ERROR(kSource, ErrorText(L"CreateXmlReaderInputWithEncodingName Error."));
        return 0;
    }

    ScannerFileState state;
    // The result becomes 1 only once a serial with a model has been added, whatever the log at the
    // end says.
    int nResult = 0;
    for (;;) {
        XmlNodeType nodeType = XmlNodeType_None;
        const HRESULT hr = reader.Read(&nodeType);
        // S_FALSE marks the end of the input and is the only normal way out of the loop.
        if (hr == S_FALSE) break;
        if (FAILED(hr)) {
            DLV_LOG_ERROR(kSource, ErrorText(L"XML Read Error."));
            return 0;
        }
        const wchar_t* pszText = nullptr;
        switch (nodeType) {
        case XmlNodeType_Element:
            if (FAILED(reader->GetLocalName(&pszText, nullptr))) {
                DLV_LOG_ERROR(kSource, ErrorText(L"XmlNodeType_Element GetLocalName Error."));
                return 0;
            }
            state.OnStart(pszText);
            // An empty element ("<n_serial/>") has no end node of its own.
            if (reader->IsEmptyElement()) state.OnEnd(pszText);
            break;
        case XmlNodeType_EndElement:
            if (FAILED(reader->GetLocalName(&pszText, nullptr))) {
                DLV_LOG_ERROR(kSource, ErrorText(L"XmlNodeType_EndElement GetLocalName Error."));
                return 0;
            }
            state.OnEnd(pszText);
            break;
        case XmlNodeType_Text:
        // Whitespace nodes are read as well, so "<model> </model>" gives a model that trims to
        // empty, and the serial after it is checked but not added.
        case XmlNodeType_Whitespace: {
            if (FAILED(reader->GetValue(&pszText, nullptr))) {
                DLV_LOG_ERROR(kSource, ErrorText(L"XmlNodeType_Text GetValue Error."));
                return 0;
            }
            CString strValue(pszText);
            if (state.bModel) {
                // An empty model text ends the whole read with 0.
                if (strValue.IsEmpty()) {
                    DLV_LOG_ERROR(kSource, ErrorText(L"model is BLANK."));
                    return 0;
                }
                state.strModel = strValue.Trim();
                // Clearing the flag at once means only the first text node of a model element is
                // taken as the model.
                state.bModel = false;
            } else if (state.bSerial) {
                const CString strSerial = strValue.Trim();
                const int nForm = ClassifySerialNo(strSerial);
                // For example, "12345" classifies as -2 and aborts the whole read with 0, though
                // earlier scanners stay in the lists.
                if (nForm != 6 && nForm != 10) {
                    DLV_LOG_ERROR(kSource, ErrorText(L"[" + strSerial + L"] is Error Serial Number."));
                    return 0;
                }
                // A serial with no model before it is still checked and consumed but not recorded.
                if (!state.strModel.IsEmpty()) {
                    _ScannerInfo info{state.strModel, strSerial};
                    (nForm == 6 ? m_arrSerial6 : m_arrSerial10).Add(info);
                    nResult = 1;
                    OutputDebugStringW((nForm == 6 ? L"S/N6 : " : L"S/N10: ") + strSerial + L" / " + state.strModel +
                                       L"\n");
                }
                state.bSerial = false;
                // The model is cleared after each serial, so each serial must have its own model
                // before it.
                state.strModel.Empty();
            }
            break;
        }
        default:
            break;
        }
    }

    // This only writes to the log; the return value is still nResult.
    if (m_arrSerial10.IsEmpty() && m_arrSerial6.IsEmpty()) {
        DLV_LOG_ERROR(kSource, ErrorText(L"Serial Number doesn't exist."));
    } else {
        const wchar_t* pszState = m_arrSerial6.IsEmpty()    ? L"Only New Serial exist."
                                  : m_arrSerial10.IsEmpty() ? L"Only Old Serial exist."
                                                            : L"Mix Serial Number exist.";
        DLV_LOG_TRACE(kSource, CString(L"Info :CVelorixUpdaterApp::GetScannerInfoList: ") + pszState);
    }
    OutputDebugStringW(L"\n");
    return nResult;
}
