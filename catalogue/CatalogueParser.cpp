// The catalogue parser: reads the update server's catalogue file into the application's
// catalogue list (one CUpdateInfo per item, texts in the user's language where the file
// offers it) and stores the licence URL, the credential and the return codes; and the
// completeness check of one catalogue item.
#include "catalogue/CatalogueContext.h"

#include "app/support/FileStream.h"
#include "app/support/Log.h"
#include "app/support/XmlReaderLimits.h"
#include "app/support/VrxCommon.h"
#include "fw/Sha256.h"
#include "resources/resource.h"


#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

namespace {

// Source name given to every log entry of this file.
const wchar_t kSource[] = L"VelorixUpdater";
// Stored as the target minimum version when the attribute is empty or not a version string.
const wchar_t kNoTargetMinVersion[] = L"-1.-1.-1.-1";

// Flags of the open recognised elements, in the order in which a text node goes to them:
// the text belongs to the first open one.
enum Flag : unsigned {
    // Each value is a bit index: FLAG_ID is bit 0 and FLAG_AUTH, the twentieth, is 1u << 19, so
    // every flag fits in the unsigned mask.
    FLAG_ID,
    FLAG_TITLE_DEFAULT,
    FLAG_TITLE_LANG,
    FLAG_VERSION,
    FLAG_LINK_DEFAULT,
    FLAG_LINK_LANG,
    FLAG_DESCRIPTION_DEFAULT,
    FLAG_DESCRIPTION_LANG,
    FLAG_PUBDATE,
    FLAG_DELDATE,
    FLAG_LICENSE_DEFAULT,
    FLAG_LICENSE_LANG,
    FLAG_ISS,
    FLAG_MODULE_DEFAULT,
    FLAG_MODULE_LANG,
    FLAG_EXCLUDE,
    FLAG_RETURN_INFO,
    FLAG_INSTCHKKEY,
    FLAG_INSTCHKPATH,
    FLAG_AUTH,
};

// For example, Bit(FLAG_VERSION) is 1u << 3, which is 8.
constexpr unsigned Bit(Flag flag) {
    return 1u << flag;
}

enum class Element {
    Other,
    Velorix,
    Item,
    Plain,  // no attributes read: its start opens its one flag
    Title,
    Version,
    Link,
    Description,
    License,
    Module,
    ReturnInfo,
};

struct ElementName {
    const wchar_t* pszName;
    UINT nLength;
    Element element;
    unsigned nFlags;  // the flags the element's end tag clears (and a plain element's start opens)
};

// sizeof on the narrow literal counts its terminator, so subtracting 1 gives the name's length,
// which is the same for the wide form.
#define DLV_ELEMENT(name, element, flags) {L##name, sizeof(name) - 1, element, flags}
// Names are compared case-sensitively against local names, so a namespace prefix does not matter.
// A language element's end clears both of its flags, whichever one its start opened.
const ElementName kElements[] = {
    DLV_ELEMENT("velorix", Element::Velorix, 0),
    DLV_ELEMENT("item", Element::Item, 0),
    DLV_ELEMENT("id", Element::Plain, Bit(FLAG_ID)),
    DLV_ELEMENT("title", Element::Title, Bit(FLAG_TITLE_DEFAULT) | Bit(FLAG_TITLE_LANG)),
    DLV_ELEMENT("version", Element::Version, Bit(FLAG_VERSION)),
    DLV_ELEMENT("link", Element::Link, Bit(FLAG_LINK_DEFAULT) | Bit(FLAG_LINK_LANG)),
    DLV_ELEMENT("description", Element::Description, Bit(FLAG_DESCRIPTION_DEFAULT) | Bit(FLAG_DESCRIPTION_LANG)),
    DLV_ELEMENT("gmt_pubDate", Element::Plain, Bit(FLAG_PUBDATE)),
    DLV_ELEMENT("gmt_delDate", Element::Plain, Bit(FLAG_DELDATE)),
    DLV_ELEMENT("license", Element::License, Bit(FLAG_LICENSE_DEFAULT) | Bit(FLAG_LICENSE_LANG)),
    DLV_ELEMENT("iss", Element::Plain, Bit(FLAG_ISS)),
    DLV_ELEMENT("module", Element::Module, Bit(FLAG_MODULE_DEFAULT) | Bit(FLAG_MODULE_LANG)),
    DLV_ELEMENT("exclude", Element::Plain, Bit(FLAG_EXCLUDE)),
    DLV_ELEMENT("return_info", Element::ReturnInfo, Bit(FLAG_RETURN_INFO)),
    DLV_ELEMENT("instchkkey", Element::Plain, Bit(FLAG_INSTCHKKEY)),
    DLV_ELEMENT("instchkpath", Element::Plain, Bit(FLAG_INSTCHKPATH)),
    DLV_ELEMENT("auth", Element::Plain, Bit(FLAG_AUTH)),
};
#undef DLV_ELEMENT

// Unknown names get this entry: its kind makes its start do nothing and its zero flags make its
// end clear nothing.
const ElementName kOtherElement = {L"", 0, Element::Other, 0};

// Linear search over the reader's length-counted name; the length test comes first, so wmemcmp
// never reads past either name.
const ElementName& FindElement(const wchar_t* pszName, UINT nLength) {
    for (const ElementName& name : kElements) {
        if (name.nLength == nLength && wmemcmp(name.pszName, pszName, nLength) == 0) return name;
    }
    return kOtherElement;
}

bool IsName(const wchar_t* pszName, const wchar_t* pszWanted) {
    return wcscmp(pszName, pszWanted) == 0;
}

// A module size: the number when the text is one, else -1.
LONGLONG ParseSize(const wchar_t* pszValue) {
    // Text that is not a number gives -1, which CheckNewInstallItemEmpty later rejects for both
    // sizes.
    return IsNumberString(pszValue) ? _wtoi64(pszValue) : -1;
}

// "year/month/day hour:minute:second" as local calendar time.
bool ParseDate(const wchar_t* pszText, CTime& tmDate) {
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    // All six fields must be read; text after the seconds is not examined.
    if (swscanf(pszText, L"%d/%d/%d %d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute, &nSecond) != 6) return false;
    // Day 31 passes this check for every month; whether the combination exists is left to the
    // validity test of the CTime built from it.
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 ||
        nMinute < 0 || nMinute > 59 || nSecond < 0 || nSecond > 59) {
        return false;
    }
    const CTime tmConverted(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    if (!tmConverted.IsValid()) return false;
    // tmDate is left unchanged on every failure.
    tmDate = tmConverted;
    return true;
}

// How reading one element's attributes ended.
struct AttributeWalk {
    enum { Complete, NameFailed, ValueFailed } result = Complete;
    HRESULT hr = S_OK;
    int nCount = 0;  // attributes written in the file (default attributes are not counted)
};

// Calls onAttribute(name, value) for each attribute of the current element that the file
// gives (not a default one), until the last one or the first name or value that cannot be read.
template <typename OnAttribute>
AttributeWalk WalkAttributes(IXmlReader* pReader, OnAttribute onAttribute) {
    AttributeWalk walk;
    // Any result other than S_OK ends the loop, including S_FALSE after the last attribute.
    for (HRESULT hrMove = pReader->MoveToFirstAttribute(); hrMove == S_OK; hrMove = pReader->MoveToNextAttribute()) {
        // Attributes supplied by a DTD default are skipped, so they neither reach the callback nor
        // count.
        if (pReader->IsDefault()) continue;
        const wchar_t* pszName = nullptr;
        if (FAILED(walk.hr = pReader->GetLocalName(&pszName, nullptr))) {
            walk.result = AttributeWalk::NameFailed;
            return walk;
        }
        const wchar_t* pszValue = nullptr;
        if (FAILED(walk.hr = pReader->GetValue(&pszValue, nullptr))) {
            walk.result = AttributeWalk::ValueFailed;
            return walk;
        }
        ++walk.nCount;
        onAttribute(pszName, pszValue);
    }
    return walk;
}

// A text chosen by language: the first element without attributes gives the default, the
// last element whose lang attribute names the user's language gives the language text.
struct LanguageText {
    CString strDefault;
    CString strLanguage;

    // The text to store: the language text when there is one.
    CString Take() {
        // Whichever string is chosen is moved out, and both are then emptied, so the next item
        // starts without texts. For example, a default "Editor" with no language text gives
        // "Editor".
        CString strChosen = std::move(strLanguage.IsEmpty() ? strDefault : strLanguage);
        strDefault.Empty();
        strLanguage.Empty();
        return strChosen;
    }
};

// A module URL with the sizes taken together with it.
struct ModuleChoice {
    CString strUrl;
    LONGLONG nSize = 0;
    LONGLONG nInstallSize = 0;
    // The element's own sha256 attribute: normalised, or the raw text when it is malformed.
    CString strSha256;
    bool bSha256Malformed = false;
};

// The state of one parse. Each parse makes a fresh one.
class CCatalogueParser {
public:
    // The user's language code is read once per parse and compared with every lang attribute.
    explicit CCatalogueParser(CCatalogueContext& app) : m_app(app) { GetLanguageCode(m_strLanguageCode); }

    BOOL Parse(const CString& strPath);

private:
    enum class Step { Continue, Succeeded, Failed };

    const ElementName* CurrentElement();
    Step OnElementStart();
    Step OnElementEnd();
    Step OnText();
    Step OnEndOfDocument();
    Step TakeText(Flag flag, const wchar_t* pszValue);
    Step EvaluateReturnInfo();
    void ClassifyLanguageElement(Flag flagDefault, Flag flagLanguage, const CString& strDefault);
    void ReadVersionAttributes();
    void ReadModuleAttributes();
    void ReadReturnInfoAttributes();
    void CompleteItem();
    void Open(Flag flag) { m_nOpenFlags |= Bit(flag); }

    CCatalogueContext& m_app;
    CLimitedXmlReader m_reader;
    CString m_strLanguageCode;
    // Counts element starts; only the first must be the root.
    int m_nElementCount = 0;
    // Bitmask of the open text flags: element starts set bits and element ends clear them.
    unsigned m_nOpenFlags = 0;
    LanguageText m_title, m_link, m_description, m_license;
    ModuleChoice m_moduleDefault, m_moduleLanguage;
    // The sizes come from the latest module start tag that gave them. They stay until the item
    // ends, so a later module without size attributes inherits them. They are copied into a module
    // choice when its URL text arrives.
    LONGLONG m_nPendingSize = 0;
    LONGLONG m_nPendingInstallSize = 0;
    // Unlike the sizes, a digest belongs to its own element only: another language's file
    // must never be checked against it.
    CString m_strPendingSha256;
    bool m_bPendingSha256Malformed = false;
    CString m_strInstChkKey, m_strInstChkPath, m_strAuth;
    CString m_strReturnInfo, m_strReturnCode;
    // The item being built; CompleteItem moves it into the list and initialises it again.
    CUpdateInfo m_item;
};

// Opens the file and puts a limited XML reader on it. Each element start, element end and text
// node then goes to its handler until a handler ends the parse or the reader stops. A handler's
// Succeeded or Failed is final; otherwise OnEndOfDocument judges what was read.
BOOL CCatalogueParser::Parse(const CString& strPath) {
    CComPtr<IStream> pStream;
    if (FAILED(FileStream::OpenFile(strPath, pStream.Receive()))) {
        DLV_LOG_LAST_ERROR(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:[FileStream::OpenFile] failed,GetLastError code is:");
        return FALSE;
    }
    HRESULT hr = m_reader.Create();
    if (FAILED(hr)) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:CreateXmlReader failed,GetLastError code is:", hr);
        return FALSE;
    }
    CComPtr<IUnknown> pInput;
    hr = m_reader.CreateInput(pStream.Get(), pInput);
    if (FAILED(hr)) {
        DLV_LOG_HRESULT(kSource, LOG_LEVEL_ERROR,
                        L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:CreateXmlReaderInputWithEncodingName failed,"
                        L"GetLastError code is:",
                        hr);
        return FALSE;
    }
    hr = m_reader.AttachInput(pInput.Get());
    if (FAILED(hr)) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->SetInput failed,GetLastError code is:", hr);
        return FALSE;
    }

    XmlNodeType nodeType = XmlNodeType_None;
    Step step = Step::Continue;
    while (step == Step::Continue) {
        hr = m_reader.Read(&nodeType);
        // The normal end of input (S_FALSE) and a read failure both leave the loop; the checks
        // below tell them apart.
        if (hr != S_OK) break;
        switch (nodeType) {
        case XmlNodeType_Element:
            step = OnElementStart();
            break;
        case XmlNodeType_EndElement:
            step = OnElementEnd();
            break;
        case XmlNodeType_Text:
        // Whitespace nodes count as text too, so an element holding only spaces still sets its
        // field.
        case XmlNodeType_Whitespace:
            step = OnText();
            break;
        default:
            break;
        }
    }
    // A handler's verdict wins: a return_info of OK with OK01-0002 succeeds at once with an empty
    // list, whatever follows in the file.
    if (step != Step::Continue) return step == Step::Succeeded;
    if (FAILED(hr)) {
        DLV_LOG_HRESULT(kSource, LOG_LEVEL_ERROR,
                        L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->Read failed,GetLastError code is:",
                        hr);
        return FALSE;
    }
    // Reaching the end of input normally is only traced.
    DLV_LOG_HRESULT(kSource, LOG_LEVEL_TRACE,
                    L"Info::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->Read failed,GetLastError code is:", hr);
    return OnEndOfDocument() == Step::Succeeded;
}

// The name of the element start or end the reader stands on; null (logged) when unreadable.
const ElementName* CCatalogueParser::CurrentElement() {
    const wchar_t* pszName = nullptr;
    UINT nLength = 0;
    const HRESULT hr = m_reader->GetLocalName(&pszName, &nLength);
    if (FAILED(hr)) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetLocalName failed,GetLastError code is:", hr);
        return nullptr;
    }
    // The pointer refers to the static table and stays valid for the whole run.
    return &FindElement(pszName, nLength);
}

CCatalogueParser::Step CCatalogueParser::OnElementStart() {
    const ElementName* pName = CurrentElement();
    if (!pName) return Step::Failed;
    const ElementName& name = *pName;
    // Only the first element start is checked for the root; the root's attributes are not read.
    if (++m_nElementCount == 1) {
        if (name.element != Element::Velorix) {
            DLV_LOG_ERROR(kSource, L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:first node is not <velorix>");
            return Step::Failed;
        }
        m_app.m_bCatalogueRoot = 1;
        return Step::Continue;
    }
    switch (name.element) {
    case Element::Plain:
        // A plain element opens its flag whatever attributes it has.
        m_nOpenFlags |= name.nFlags;
        break;
    case Element::Title:
        // The default taken so far is passed in, so a second title without attributes does not
        // replace the first.
        ClassifyLanguageElement(FLAG_TITLE_DEFAULT, FLAG_TITLE_LANG, m_title.strDefault);
        break;
    case Element::Link:
        ClassifyLanguageElement(FLAG_LINK_DEFAULT, FLAG_LINK_LANG, m_link.strDefault);
        break;
    case Element::Description:
        ClassifyLanguageElement(FLAG_DESCRIPTION_DEFAULT, FLAG_DESCRIPTION_LANG, m_description.strDefault);
        break;
    case Element::License:
        ClassifyLanguageElement(FLAG_LICENSE_DEFAULT, FLAG_LICENSE_LANG, m_license.strDefault);
        break;
    case Element::Version:
        // The version's text flag opens even when its attributes could not be read.
        ReadVersionAttributes();
        Open(FLAG_VERSION);
        break;
    case Element::Module:
        // A module opens a flag only when ReadModuleAttributes chooses it as the default or the
        // language module.
        ReadModuleAttributes();
        break;
    case Element::ReturnInfo:
        ReadReturnInfoAttributes();
        Open(FLAG_RETURN_INFO);
        break;
    case Element::Velorix:
    case Element::Item:
    case Element::Other:
        break;
    }
    return Step::Continue;
}

CCatalogueParser::Step CCatalogueParser::OnElementEnd() {
    const ElementName* pName = CurrentElement();
    if (!pName) return Step::Failed;
    const ElementName& name = *pName;
    // An item's end moves the item into the list; its zero flags then leave the mask unchanged.
    if (name.element == Element::Item) CompleteItem();
    // Flags are cleared by name, not by nesting: a nested element of the same name closes the
    // outer one's flag as well.
    m_nOpenFlags &= ~name.nFlags;
    return Step::Continue;
}

CCatalogueParser::Step CCatalogueParser::OnText() {
    const wchar_t* pszValue = nullptr;
    // The value is read even when no flag is open, so a failing read fails the parse anywhere in
    // the file.
    const HRESULT hr = m_reader->GetValue(&pszValue, nullptr);
    if (FAILED(hr)) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetValue failed,GetLastError code is:", hr);
        return Step::Failed;
    }
    if (m_nOpenFlags == 0) return Step::Continue;
    // countr_zero picks the lowest open flag. With id (bit 0) and exclude (bit 15) both open, the
    // text goes to the id.
    return TakeText(static_cast<Flag>(std::countr_zero(m_nOpenFlags)), pszValue);
}

// Each text node overwrites its field, so an element whose text comes in several nodes keeps only
// the last one.
CCatalogueParser::Step CCatalogueParser::TakeText(Flag flag, const wchar_t* pszValue) {
    switch (flag) {
    case FLAG_ID:
        m_item.m_strID = pszValue;
        break;
    case FLAG_TITLE_DEFAULT:
        m_title.strDefault = pszValue;
        break;
    case FLAG_TITLE_LANG:
        m_title.strLanguage = pszValue;
        break;
    case FLAG_VERSION:
        // A text that is not a version is stored empty, and CheckNewInstallItemEmpty then rejects
        // the item.
        m_item.m_strVersion = IsVersionString(pszValue) ? pszValue : L"";
        break;
    case FLAG_LINK_DEFAULT:
        m_link.strDefault = pszValue;
        break;
    case FLAG_LINK_LANG:
        m_link.strLanguage = pszValue;
        break;
    case FLAG_DESCRIPTION_DEFAULT:
        m_description.strDefault = pszValue;
        break;
    case FLAG_DESCRIPTION_LANG:
        m_description.strLanguage = pszValue;
        break;
    case FLAG_PUBDATE:
    case FLAG_DELDATE:
        // A malformed date fails the whole parse, not only the item.
        if (!ParseDate(pszValue, flag == FLAG_PUBDATE ? m_item.m_tmPubDate : m_item.m_tmDelDate)) {
            DLV_LOG_LAST_ERROR(
                kSource, LOG_LEVEL_ERROR,
                L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList: Date format is failed.GetLastError code is:");
            return Step::Failed;
        }
        break;
    case FLAG_LICENSE_DEFAULT:
        m_license.strDefault = pszValue;
        break;
    case FLAG_LICENSE_LANG:
        m_license.strLanguage = pszValue;
        break;
    case FLAG_ISS:
        m_item.m_strIss = pszValue;
        break;
    case FLAG_MODULE_DEFAULT:
    case FLAG_MODULE_LANG: {
        // The module captures, at this moment, the sizes and digest pending from its own start
        // tag.
        ModuleChoice& module = flag == FLAG_MODULE_DEFAULT ? m_moduleDefault : m_moduleLanguage;
        module.strUrl = pszValue;
        module.nSize = m_nPendingSize;
        module.nInstallSize = m_nPendingInstallSize;
        module.strSha256 = m_strPendingSha256;
        module.bSha256Malformed = m_bPendingSha256Malformed;
        break;
    }
    case FLAG_EXCLUDE:
        m_item.m_strExclude = pszValue;
        break;
    case FLAG_RETURN_INFO:
        m_strReturnInfo = pszValue;
        // The return info is judged as soon as its text arrives, so the code attribute must
        // already have come from the same start tag.
        return EvaluateReturnInfo();
    case FLAG_INSTCHKKEY:
        m_strInstChkKey = pszValue;
        break;
    case FLAG_INSTCHKPATH:
        m_strInstChkPath = pszValue;
        break;
    case FLAG_AUTH:
        m_strAuth = pszValue;
        break;
    }
    return Step::Continue;
}

// The server's verdict, as soon as its text is read: "OK" with "OK01-0001" lets the list
// follow, "OK" with "OK01-0002" means that nothing applies; anything else is a failure.
CCatalogueParser::Step CCatalogueParser::EvaluateReturnInfo() {
    if (m_strReturnInfo == L"OK") {
        if (m_strReturnCode == L"OK01-0001") return Step::Continue;
        // Any OK code other than OK01-0001 discards the items already parsed.
        m_app.m_arrNewSoftInfo.RemoveAll();
        if (m_strReturnCode == L"OK01-0002") {
            DLV_LOG_TRACE(kSource, L"CVelorixUpdaterApp::CreateNewSoftInfoList:List is empty.");
            return Step::Succeeded;
        }
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error returnCode is " + m_strReturnCode);
        return Step::Failed;
    }
    // Only NG01-0011 is kept on the context for the caller; every result other than OK fails.
    if (m_strReturnCode == L"NG01-0011") {
        m_app.m_strNGReturnCode = m_strReturnCode;
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnCode is " + m_strReturnCode);
    }
    DLV_LOG_ERROR(kSource,
                  L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnInfo is " + m_strReturnInfo);
    return Step::Failed;
}

CCatalogueParser::Step CCatalogueParser::OnEndOfDocument() {
    // A parse reaches this point when the return info was OK with OK01-0001 or never had text; in
    // the latter case the empty text fails here.
    if (m_strReturnInfo != L"OK") {
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnInfo is " + m_strReturnInfo);
        return Step::Failed;
    }
    if (m_strReturnCode != L"OK01-0001" && m_strReturnCode != L"OK01-0002") {
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error returnCode is " + m_strReturnCode);
        return Step::Failed;
    }
    // The credential and licence are stored only once both return checks have passed. The licence
    // is chosen by language like the item texts, from any license element in the file.
    m_app.m_strAuth = m_strAuth;
    m_app.m_strLicense = m_license.Take();
    if (m_app.m_strLicense.IsEmpty()) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList: License is empty.");
        return Step::Failed;
    }
    return Step::Succeeded;
}

// title, link, description, license: without attributes the element is the default text
// when no default was taken yet; with a lang attribute naming the user's language it is the
// language text; otherwise it is ignored.
void CCatalogueParser::ClassifyLanguageElement(Flag flagDefault, Flag flagLanguage, const CString& strDefault) {
    bool bLanguageMatch = false;
    const AttributeWalk walk = WalkAttributes(m_reader.Get(), [&](const wchar_t* pszName, const wchar_t* pszValue) {
        if (IsName(pszName, L"lang") && m_strLanguageCode == pszValue) bLanguageMatch = true;
    });
    // An unreadable attribute leaves both flags closed, so the element's text is ignored.
    if (walk.result != AttributeWalk::Complete) return;
    if (walk.nCount == 0) {
        // The first default wins: once a text has been taken, later elements without attributes
        // stay closed. For example, with two plain titles, the first one's text is kept.
        if (strDefault.IsEmpty()) Open(flagDefault);
    } else if (bLanguageMatch) {
        Open(flagLanguage);
    }
}

void CCatalogueParser::ReadVersionAttributes() {
    const AttributeWalk walk = WalkAttributes(m_reader.Get(), [&](const wchar_t* pszName, const wchar_t* pszValue) {
        // Only targetMinVersion is read; without it the item's field stays as it was.
        if (!IsName(pszName, L"targetMinVersion")) return;
        m_item.m_strTargetMinVersion =
            (*pszValue != L'\0' && IsVersionString(pszValue)) ? pszValue : kNoTargetMinVersion;
    });
    // A failure is only logged, and the version's text is still taken.
    if (walk.result == AttributeWalk::NameFailed) {
        DLV_LOG_ERROR(kSource, L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetLocalName failed");
    } else if (walk.result == AttributeWalk::ValueFailed) {
        DLV_LOG_ERROR(kSource, L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetValue failed");
    }
}

// module: every element's sizes become the pending sizes; an element whose lang names the
// user's language is the language module, one with attributes but no lang the default
// module while none was taken; one without attributes is ignored.
void CCatalogueParser::ReadModuleAttributes() {
    bool bHasLanguage = false, bLanguageMatch = false;
    // The digest is reset at every module start so it never carries over to another module, unlike
    // the sizes.
    m_strPendingSha256.Empty();
    m_bPendingSha256Malformed = false;
    const AttributeWalk walk = WalkAttributes(m_reader.Get(), [&](const wchar_t* pszName, const wchar_t* pszValue) {
        if (IsName(pszName, L"sha256")) {
            // A valid digest is stored normalised; a malformed one is kept raw and flagged, so
            // CompleteItem can reject the item.
            m_bPendingSha256Malformed = !CSha256::ParseText(pszValue, m_strPendingSha256);
            if (m_bPendingSha256Malformed) m_strPendingSha256 = pszValue;
        } else if (IsName(pszName, L"lang")) {
            bHasLanguage = true;
            if (m_strLanguageCode == pszValue) bLanguageMatch = true;
        } else if (IsName(pszName, L"size")) {
            // A size that is not a number becomes -1.
            m_nPendingSize = ParseSize(pszValue);
        } else if (IsName(pszName, L"installSize")) {
            m_nPendingInstallSize = ParseSize(pszValue);
        }
    });
    if (walk.result == AttributeWalk::NameFailed) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetLocalName failed,node is <module>,"
            L"Failed to get the attribute,GetLastError code is:",
            walk.hr);
        // On a failure no flag opens, but any sizes already read stay pending.
        return;
    }
    if (walk.result == AttributeWalk::ValueFailed) {
        DLV_LOG_HRESULT(kSource, LOG_LEVEL_ERROR,
                        L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetValue failed,node is <module>,"
                        L"Failed to get the value of attribute,GetLastError code is:",
                        walk.hr);
        return;
    }
    // A language match wins even when a default exists, and a later match overwrites the earlier
    // one. A module with a size attribute and no lang becomes the default only while no default
    // URL is set. A module with a lang for another language is ignored, but its sizes still become
    // pending.
    if (bLanguageMatch) {
        Open(FLAG_MODULE_LANG);
    } else if (walk.nCount > 0 && !bHasLanguage && m_moduleDefault.strUrl.IsEmpty()) {
        Open(FLAG_MODULE_DEFAULT);
    }
}

void CCatalogueParser::ReadReturnInfoAttributes() {
    const AttributeWalk walk = WalkAttributes(m_reader.Get(), [&](const wchar_t* pszName, const wchar_t* pszValue) {
        // Only the code attribute is kept, and it stays for the rest of the file.
        if (IsName(pszName, L"code")) m_strReturnCode = pszValue;
    });
    if (walk.result == AttributeWalk::NameFailed) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetLocalName failed,node is <return_info>,"
            L"Failed to get the attribute code.GetLastError code is:",
            walk.hr);
    } else if (walk.result == AttributeWalk::ValueFailed) {
        DLV_LOG_HRESULT(
            kSource, LOG_LEVEL_ERROR,
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->GetValue failed,node is <return_info>,"
            L"Failed to get the value of attribute code.GetLastError code is:",
            walk.hr);
    }
}

// End of an item: the chosen texts and module go into the item, which joins the list; the
// item's buffers start empty for the next one (the licence, credential and return
// information belong to the whole file and stay).
void CCatalogueParser::CompleteItem() {
    m_item.m_strTitle = m_title.Take();
    m_item.m_strLink = m_link.Take();
    m_item.m_strDescription = m_description.Take();
    // The language module is used when it has a URL, otherwise the default, whose URL may itself
    // be empty.
    ModuleChoice& module = m_moduleLanguage.strUrl.IsEmpty() ? m_moduleDefault : m_moduleLanguage;
    m_item.m_strModule = std::move(module.strUrl);
    m_item.m_nSize = module.nSize;
    m_item.m_nInstallSize = module.nInstallSize;
    if (module.bSha256Malformed) {
        // A checksum that cannot be one must not be ignored: the item is never offered.
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:The sha256 of the module is not 64 hexadecimal "
                      L"digits.The ItemID is " +
                          m_item.m_strID);
        // The item still joins the list, marked with error status, unchecked, with the
        // bad-checksum text as its description; the context records that an item failed.
        m_item.m_nStatus = STATUSFLAG_ERROR;
        m_item.m_bChecked = 0;
        m_item.m_strDescription.LoadString(IDS_DESC_BAD_CHECKSUM);
        m_app.m_bItemError = 1;
    } else {
        m_item.m_strSha256 = module.strSha256;
    }
    m_item.m_strInstChkKey = std::move(m_strInstChkKey);
    m_item.m_strInstChkPath = std::move(m_strInstChkPath);
    m_app.m_arrNewSoftInfo.Add(std::move(m_item));
    // The moved-from item is initialised again before it is reused.
    m_item.Init();
    m_moduleDefault = ModuleChoice();
    m_moduleLanguage = ModuleChoice();
    m_strInstChkKey.Empty();
    m_strInstChkPath.Empty();
    // Resetting the sizes here means they carry over between modules of one item but never into
    // the next item.
    m_nPendingSize = 0;
    m_nPendingInstallSize = 0;
    m_strPendingSha256.Empty();
    m_bPendingSha256Malformed = false;
}

}  // namespace

BOOL CCatalogueContext::CreateNewSoftInfoList(const CString& strPath) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CreateNewSoftInfoList");
    m_bCatalogueRoot = 0;
    m_arrNewSoftInfo.RemoveAll();
    // A fresh parser per call means no pending text, module or open flag survives from an earlier
    // file.
    CCatalogueParser parser(*this);
    return parser.Parse(strPath);
}

// Fields are checked in a fixed order and only the first missing one is logged; the ID comes first
// because every later message includes it.
BOOL CCatalogueContext::CheckNewInstallItemEmpty(const CUpdateInfo& info) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CheckNewInstallItemEmpty");
    if (info.m_strID.IsEmpty()) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty id is empty.");
        return TRUE;
    }
    const struct {
        bool bMissing;
        const wchar_t* pszText;
    } tests[] = {
        {info.m_strTitle.IsEmpty(), L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty title is empty.The ItemID is "},
        {info.m_strVersion.IsEmpty(), L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty version is empty.The ItemID is "},
        {info.m_tmPubDate.GetTime() == 0,
         L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty gmt_pubDate is empty.The ItemID is "},
        {info.m_tmDelDate.GetTime() == 0,
         L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty gmt_delDate is empty.The ItemID is "},
        {info.m_strModule.IsEmpty(), L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty module is empty.The ItemID is "},
        {info.m_strIss.IsEmpty(), L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty iss is empty.The ItemID is "},
        {info.m_nSize < 0, L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty module size < 0.The ItemID is "},
        {info.m_nInstallSize <= 0,
         L"Error:CVelorixUpdaterApp::CheckNewInstallItemEmpty module installSize < 0.The ItemID is "},
    };
    for (const auto& test : tests) {
        if (test.bMissing) {
            DLV_LOG_ERROR(kSource, test.pszText + info.m_strID);
            return TRUE;
        }
    }
    return FALSE;
}
