/*
 * Opens a freshly written 10-byte temp file holding "0123456789" through FileStream::OpenFile as
 * an IStream. The tests then exercise reads at and past the end, seeks from each origin, Stat,
 * QueryInterface and a failed open. SetUp writes the file before each test, and TearDown expects
 * the final Release to drop the count to zero before deleting the file, so each test must release
 * every extra reference it takes.
 */
#include "app/support/FileStream.h"
#include "fw/String.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // The file's byte at offset n is the digit n, so a read at position 7 gives '7'.
        wchar_t szTemp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, szTemp);
        m_strPath = CString(szTemp) + L"dlv-filestream.bin";
        FILE* pFile = _wfopen(m_strPath, L"wb");
        fwrite("0123456789", 1, 10, pFile);
        fclose(pFile);
        ASSERT_EQ(S_OK, FileStream::OpenFile(m_strPath, &m_pStream));
    }
    void TearDown() override {
        if (m_pStream) {
            // A result of 0 proves no test left an extra reference, such as an unreleased
            // QueryInterface pointer.
            EXPECT_EQ(0u, m_pStream->Release());
        }
        DeleteFileW(m_strPath);
    }

    CString m_strPath;
    IStream* m_pStream = nullptr;
};

}  // namespace

TEST_F(FileStreamTest, ReadPastTheEndGivesFewerBytesAndSuccess) {
    char buffer[32] = {};
    ULONG cbRead = 0;
    EXPECT_EQ(S_OK, m_pStream->Read(buffer, sizeof(buffer), &cbRead));
    EXPECT_EQ(10u, cbRead);
    // At the end a read still returns S_OK, only with a count of 0.
    EXPECT_EQ(S_OK, m_pStream->Read(buffer, sizeof(buffer), &cbRead));
    EXPECT_EQ(0u, cbRead);
}

// A reader that keeps asking at the end gets a few empty reads, then a read error; a seek
// back lets it read again.
TEST_F(FileStreamTest, AReaderThatKeepsAskingAtTheEndGetsAReadError) {
    char buffer[32] = {};
    ULONG cbRead = 0;
    EXPECT_EQ(S_OK, m_pStream->Read(buffer, sizeof(buffer), &cbRead));
    for (int i = 0; i < FileStream::kMaxReadsAtEnd; ++i) {
        // Presetting 99 proves Read writes 0 instead of leaving the count untouched.
        cbRead = 99;
        ASSERT_EQ(S_OK, m_pStream->Read(buffer, sizeof(buffer), &cbRead)) << i;
        EXPECT_EQ(0u, cbRead);
    }
    cbRead = 99;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), m_pStream->Read(buffer, sizeof(buffer), &cbRead));
    EXPECT_EQ(0u, cbRead);
    // The error persists on further reads until a seek.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), m_pStream->Read(buffer, sizeof(buffer), &cbRead));
    LARGE_INTEGER li = {};
    li.QuadPart = 8;
    // Seeking to 8 leaves two bytes, "89", so reading resumes with a count of 2.
    ASSERT_EQ(S_OK, m_pStream->Seek(li, STREAM_SEEK_SET, nullptr));
    EXPECT_EQ(S_OK, m_pStream->Read(buffer, sizeof(buffer), &cbRead));
    EXPECT_EQ(2u, cbRead);
}

TEST_F(FileStreamTest, SeekOrigins) {
    LARGE_INTEGER li = {};
    ULARGE_INTEGER pos = {};
    li.QuadPart = 4;
    EXPECT_EQ(S_OK, m_pStream->Seek(li, STREAM_SEEK_SET, &pos));
    EXPECT_EQ(4u, pos.QuadPart);
    li.QuadPart = 2;
    EXPECT_EQ(S_OK, m_pStream->Seek(li, STREAM_SEEK_CUR, &pos));
    EXPECT_EQ(6u, pos.QuadPart);
    li.QuadPart = -3;
    // From the end: 10 + (-3) = 7.
    EXPECT_EQ(S_OK, m_pStream->Seek(li, STREAM_SEEK_END, &pos));
    EXPECT_EQ(7u, pos.QuadPart);
    char ch = 0;
    EXPECT_EQ(S_OK, m_pStream->Read(&ch, 1, nullptr));
    EXPECT_EQ('7', ch);
    li.QuadPart = 0;
    // Origin 3 lies outside SET, CUR and END (0 to 2).
    EXPECT_EQ(STG_E_INVALIDFUNCTION, m_pStream->Seek(li, 3, &pos));
    li.QuadPart = -100;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NEGATIVE_SEEK), m_pStream->Seek(li, STREAM_SEEK_SET, &pos));
}

TEST_F(FileStreamTest, StatGivesTheSizeAndInterfacesAnswer) {
    STATSTG stat = {};
    EXPECT_EQ(S_OK, m_pStream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(10u, stat.cbSize.QuadPart);
    ISequentialStream* pSequential = nullptr;
    ASSERT_EQ(S_OK, m_pStream->QueryInterface(__uuidof(ISequentialStream), reinterpret_cast<void**>(&pSequential)));
    // QueryInterface raised the count to 2, so this Release leaves 1, held by m_pStream.
    EXPECT_EQ(1u, pSequential->Release());
    IUnknown* pPersist = nullptr;
    EXPECT_EQ(E_NOINTERFACE, m_pStream->QueryInterface(__uuidof(IPersist), reinterpret_cast<void**>(&pPersist)));
    EXPECT_EQ(E_NOTIMPL, m_pStream->Clone(nullptr));
}

TEST(FileStreamOpen, MissingFileGivesTheSystemError) {
    // The non-null sentinel proves OpenFile clears the out pointer on failure.
    IStream* pStream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), FileStream::OpenFile(L"C:\\windows\\no-such-file.xml", &pStream));
    EXPECT_EQ(nullptr, pStream);
}
