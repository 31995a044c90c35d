// Every case of the INI probe corpus (ini_corpus.h) through the language list
// entry point (ReadLanguageList, by path, without a handle) and through the
// exports (a handle switched to the file, seen in its context record): both
// must give the same list, the same default and the same outcome.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/language_list.h"
#include "base/context.h"
#include "frame/handles.h"
#include "ini_corpus.h"
#include "ini_fixtures.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;

TEST(LanguageListCorpus, EntryPointAndExportsAgreeOnEveryFile) {
    qvrtest::TempDir dir;
    const std::vector<std::string> files = qvrtest::ini::CorpusCases(dir);
    ASSERT_GT(files.size(), 200u) << "the corpus is missing";
    size_t loaded = 0, withoutDefault = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        const WString path = qvrtest::Wide(file);
        LanguageList list;
        const int result = ReadLanguageList(path.c_str(), 0, &list);

        TlsHandle handle = InitializeQVRlagTls();
        ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
        EXPECT_EQ(SetInitQVRlagIniFileW(handle, path.c_str()), result);
        const LanguageContext *context = LookupContext(handle);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->languagesLoaded, result);
        ASSERT_EQ(context->languageCount, list.count);
        for (int32_t i = 0; i < list.count; ++i) {
            EXPECT_EQ(WString(context->languages[i].name), WString(list.entries[i].name)) << i;
            EXPECT_EQ(context->languages[i].id, list.entries[i].id) << i;
            EXPECT_EQ(context->languages[i].codePage, list.entries[i].codePage) << i;
        }
        if (list.defaultRead == 1) EXPECT_EQ(context->activeIndex, list.defaultPosition);
        else EXPECT_EQ(context->activeIndex, 0);

        // Read on without a default: the same entries where the file has one,
        // and never a different default.
        LanguageList lenient;
        const int lenientResult = ReadLanguageList(path.c_str(), kListReadWithoutDefault, &lenient);
        EXPECT_EQ(lenient.defaultRead, list.defaultRead);
        if (list.defaultRead == 1) {
            EXPECT_EQ(lenientResult, result);
            EXPECT_EQ(lenient.count, list.count);
        } else if (lenientResult == 1) {
            EXPECT_EQ(lenient.stop, kListNoDefault);
            ++withoutDefault;
        }
        loaded += result == 1;
        FreeListEntries(&lenient);
        FreeListEntries(&list);
        UnInitializeQVRlagTls(handle);
    }
    qvrtest::ini::ClearOverride();
    // Enough of the cases hold whole lists for the comparison to mean
    // something (where a file has a [main] of its own, the one after it is
    // not read, so most do not).
    EXPECT_GT(loaded, 20u);
    EXPECT_GT(withoutDefault, 0u);
}

}  // namespace
