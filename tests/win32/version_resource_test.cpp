// The version resources of QVRlangW.dll and mlgtool.exe, as Explorer and
// installers read them: the numbers and texts must be the version of the
// headers they were built with. And mlgtool.exe's manifest, as Windows reads
// it when it starts the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "test_support.h"

namespace {

// A file with a version resource, and the type it states.
struct Binary {
    const char *name;
    DWORD type;
};

std::vector<Binary> Binaries() {
    std::vector<Binary> files = {{"QVRlangW.dll", VFT_DLL}};
#if defined(QVR_TEST_MLGTOOL)
    files.push_back({"mlgtool.exe", VFT_APP});
#endif
    return files;
}

class VersionResource : public ::testing::TestWithParam<Binary> {
  protected:
    void SetUp() override {
        const qvrtest::WString path = qvrtest::FromUtf8(qvrtest::BinDir() + "\\" + GetParam().name);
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

TEST_P(VersionResource, NumbersAreTheHeadersVersion) {
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = (DWORD(QVRLANGW_VERSION_MAJOR) << 16) | QVRLANGW_VERSION_MINOR;
    const DWORD low = DWORD(QVRLANGW_VERSION_PATCH) << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, GetParam().type);
}

TEST_P(VersionResource, TextsNameTheVersionAndTheFile) {
    struct Row {
        const wchar_t *name;
        std::wstring expected;
    };
    const Row rows[] = {
        {L"FileVersion", Widen(QVRLANGW_VERSION_STRING)},
        {L"ProductVersion", Widen(QVRLANGW_VERSION_STRING)},
        {L"OriginalFilename", Widen(GetParam().name)},
        {L"ProductName", L"QVRlangW"},
    };
    for (const Row &row : rows) EXPECT_EQ(Text(row.name), row.expected) << qvrtest::ToUtf8(qvrtest::WString(row.name));
    EXPECT_NE(Text(L"FileDescription"), L"(absent)");
    EXPECT_NE(Text(L"LegalCopyright"), L"(absent)");
}

INSTANTIATE_TEST_SUITE_P(Files, VersionResource, ::testing::ValuesIn(Binaries()),
                         [](const ::testing::TestParamInfo<Binary> &info) {
                             return std::string(info.param.type == VFT_DLL ? "dll" : "mlgtool");
                         });

#if defined(QVR_TEST_MLGTOOL)
// The activation context Windows makes from mlgtool.exe's manifest (resource
// 1), asked what it says: the Windows versions the program is made for, that
// it handles long paths, and that it asks for no other rights than its
// user's.
class MlgtoolManifest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = qvrtest::FromUtf8(qvrtest::BinDir() + "\\mlgtool.exe");
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path_.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        context_ = CreateActCtxW(&request);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE) << "no manifest the system accepts, error " << GetLastError();
    }
    void TearDown() override {
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }

    std::vector<char> Query(ULONG what) {
        SIZE_T needed = 0;
        QueryActCtxW(0, context_, nullptr, what, nullptr, 0, &needed);
        std::vector<char> data(needed);
        if (needed == 0 || !QueryActCtxW(0, context_, nullptr, what, data.data(), needed, &needed)) data.clear();
        return data;
    }

    qvrtest::WString path_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
};

std::string GuidText(const GUID &g) {
    char text[40];
    snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(g.Data1),
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
             g.Data4[7]);
    return text;
}

TEST_F(MlgtoolManifest, NamesWindowsVistaToWindows11) {
    const std::vector<char> data = Query(CompatibilityInformationInActivationContext);
    ASSERT_GE(data.size(), sizeof(DWORD));
    // ElementCount, then the elements: a GUID and a type each, and in the
    // form of Windows 10 1903 and later (and Wine) also a 64-bit
    // MaxVersionTested, which makes them 32 bytes from offset 8 instead of
    // 20 from offset 4 (the form of the MinGW headers).
    DWORD count = 0;
    std::memcpy(&count, data.data(), sizeof count);
    ASSERT_GT(count, 0u);
    const size_t offset = data.size() == 8 + 32 * size_t(count) ? 8 : 4;
    const size_t stride = offset == 8 ? 32 : 20;
    ASSERT_GE(data.size(), offset + stride * count);
    std::set<std::string> systems;
    for (DWORD i = 0; i < count; ++i) {
        GUID id;
        DWORD type;
        std::memcpy(&id, data.data() + offset + stride * i, sizeof id);
        std::memcpy(&type, data.data() + offset + stride * i + sizeof id, sizeof type);
        if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) systems.insert(GuidText(id));
    }
    // The imports (GetTickCount64, GetFinalPathNameByHandleA) need Vista.
    const std::set<std::string> expected = {
        "e2011457-1546-43c5-a5fe-008deee3d3f0",  // Vista
        "35138b9a-5d96-4fbd-8e2d-a2440225f93a",  // 7
        "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",  // 8
        "1f676c76-80e1-4239-95bb-83d0f6d0da78",  // 8.1
        "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",  // 10 and 11
    };
    EXPECT_EQ(systems, expected);
}

TEST_F(MlgtoolManifest, IsLongPathAwareAndRunsAsInvoker) {
    wchar_t value[16] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, context_, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                     L"longPathAware", value, 16, &written))
        << "no longPathAware setting, error " << GetLastError();
    EXPECT_EQ(std::wstring(value), L"true");

    const std::vector<char> data = Query(RunlevelInformationInActivationContext);
    ASSERT_GE(data.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    const auto *level = reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION *>(data.data());
    EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level->UiAccess, 0u);
}
#endif

}  // namespace
