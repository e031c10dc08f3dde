// The watch events' security: the user this program runs as may wait on and set them, and
// nothing more (a setup manager at medium integrity opens them with exactly those rights).
#include "setupmgr/WatchEvent.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <vector>

namespace {

std::vector<BYTE> CurrentUser() {
    HANDLE hRawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hRawToken)) return {};
    const CHandle hToken(hRawToken);
    DWORD cbNeeded = 0;
    GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cbNeeded);
    std::vector<BYTE> buffer(cbNeeded);
    if (!cbNeeded || !GetTokenInformation(hToken.Get(), TokenUser, buffer.data(), cbNeeded, &cbNeeded)) return {};
    return buffer;
}

}  // namespace

TEST(WatchEvent, GrantsTheUserWaitingAndSettingOnly) {
    const wchar_t kName[] = L"zorv_Dralvex_event_test_security";
    const CHandle hEvent = CreateWatchEvent(kName);
    ASSERT_TRUE(hEvent);

    const CHandle hOpened(OpenEventW(kWatchEventRights, FALSE, kName));
    ASSERT_TRUE(hOpened);
    EXPECT_TRUE(SetEvent(hOpened.Get()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hEvent.Get(), 0));  // auto-reset: taken here
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hOpened.Get(), 0));

    SetLastError(0);
    EXPECT_EQ(nullptr, OpenEventW(EVENT_ALL_ACCESS, FALSE, kName));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());

    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetSecurityInfo(hEvent.Get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                                                 nullptr, nullptr, &pDacl, nullptr, &pDescriptor));
    ASSERT_NE(nullptr, pDacl);
    ASSERT_EQ(1, pDacl->AceCount);
    void* pAce = nullptr;
    ASSERT_TRUE(GetAce(pDacl, 0, &pAce));
    const auto* pAllowed = static_cast<const ACCESS_ALLOWED_ACE*>(pAce);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, pAllowed->Header.AceType);
    EXPECT_EQ(static_cast<DWORD>(SYNCHRONIZE | EVENT_MODIFY_STATE), pAllowed->Mask);
    const std::vector<BYTE> user = CurrentUser();
    ASSERT_FALSE(user.empty());
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&pAllowed->SidStart), reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
    LocalFree(pDescriptor);
}
