// QVRlangW.dll's version resource, as Explorer and installers read it: the
// numbers and texts must be the version of the headers it was built with.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "test_support.h"

namespace {

// SetUp copies the DLL's whole version block into data_, and the tests then query that copy. A
// fatal failure in SetUp keeps the test body from running, so the queries can count on a filled
// buffer.
class VersionResource : public ::testing::Test {
  protected:
    void SetUp() override {
        const qvrtest::WString path = qvrtest::FromUtf8(qvrtest::BinDir() + "\\QVRlangW.dll");
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data_.data()));
    }

    // A text of the US English, UTF-16 string table.
    std::wstring Text(const wchar_t *name) {
        // The key's last part is two hex numbers: language 0409 and code page 04B0, which is 1200.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t *value = nullptr;
        UINT length = 0;
        // On success value points into data_ and owns nothing, so the text is copied out on
        // return. A failed lookup gives a marker text that the tests can compare with.
        if (!VerQueryValueW(data_.data(), key.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
            return L"(absent)";
        return std::wstring(value);
    }

    std::vector<char> data_;
};

// Widens char by char without a code page, so it is right for ASCII only.
std::wstring Widen(const char *ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

TEST_F(VersionResource, NumbersAreTheHeadersVersion) {
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    // The size is checked before any field of the structure is read.
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers: version 2.3.4 would give high 0x00020003 and low
    // 0x00040000, so the fourth number must be 0.
    const DWORD high = (DWORD(QVRLANGW_VERSION_MAJOR) << 16) | QVRLANGW_VERSION_MINOR;
    const DWORD low = DWORD(QVRLANGW_VERSION_PATCH) << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
}

TEST_F(VersionResource, TextsNameTheVersionAndTheFile) {
    struct Row {
        const wchar_t *name;
        std::wstring expected;
    };
    const Row rows[] = {
        {L"FileVersion", Widen(QVRLANGW_VERSION_STRING)},
        {L"ProductVersion", Widen(QVRLANGW_VERSION_STRING)},
        {L"OriginalFilename", L"QVRlangW.dll"},
        {L"ProductName", L"QVRlangW"},
    };
    for (const Row &row : rows) EXPECT_EQ(Text(row.name), row.expected) << qvrtest::ToUtf8(qvrtest::WString(row.name));
    // For these two only presence is checked, so their wording can change freely.
    EXPECT_NE(Text(L"FileDescription"), L"(absent)");
    EXPECT_NE(Text(L"LegalCopyright"), L"(absent)");
}

}  // namespace
