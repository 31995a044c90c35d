// The whole ABI: the nine exported functions, in the order of their ordinals.
// Each is a thin entry that finds the calling thread's context for its handle
// and hands over to the core function that does the work; a handle without a
// context on this thread answers 0 and changes nothing.
#include "config/ini_location.h"
#include "config/ini_switch.h"
#include "frame/handles.h"
#include "strings/active_language.h"
#include "strings/lookup.h"

using namespace qvrcore;

namespace {

// The context lookup every handle-taking export starts with.
template <typename Work>
inline int32_t WithContext(TlsHandle handle, Work work) {
    LanguageContext *context = LookupContext(handle);
    return context != nullptr ? work(context) : 0;
}

}  // namespace

extern "C" int32_t QVRLANGW_CALL GetActiveLanguage(TlsHandle handle, int32_t *languageId) {
    return WithContext(handle, [&](LanguageContext *c) { return ReportActiveLanguage(c, languageId); });
}

extern "C" int32_t QVRLANGW_CALL GetLanguageStringA(TlsHandle handle, uint32_t number, char *buffer,
                                                    int32_t bufferSize) {
    return WithContext(handle, [&](LanguageContext *c) { return LookupTextA(c, number, buffer, bufferSize); });
}

// The call a host makes most, often once per text it shows: everything on its
// way that can be inlined is, the context lookup included (with link-time
// optimisation it sits in the platform layer's own file).
extern "C" [[gnu::flatten]] int32_t QVRLANGW_CALL GetLanguageStringW(TlsHandle handle, uint32_t number, QvrWChar *buffer,
                                                    int32_t capacity) {
    return WithContext(handle, [&](LanguageContext *c) { return LookupTextW(c, number, buffer, capacity); });
}

extern "C" TlsHandle QVRLANGW_CALL InitializeQVRlagTls(void) { return CreateHandle(); }

extern "C" int32_t QVRLANGW_CALL SetActiveLanguage(TlsHandle handle, int32_t languageId) {
    return WithContext(handle, [&](LanguageContext *c) { return ChooseLanguage(c, languageId); });
}

// The one export that tests an argument before the context lookup.
extern "C" int32_t QVRLANGW_CALL SetInitQVRlagIniFileW(TlsHandle handle, const QvrWChar *path) {
    if (path == nullptr) return 0;
    return WithContext(handle, [&](LanguageContext *c) { return SwitchIniFile(c, path); });
}

extern "C" int32_t QVRLANGW_CALL SetMLGFile(TlsHandle handle, const QvrWChar *path) {
    return WithContext(handle, [&](LanguageContext *c) { return RecordMlgPath(c, path); });
}

extern "C" int32_t QVRLANGW_CALL ShowQVRlagIniFile(void) {
    ShowIniOverride();
    return 1;
}

extern "C" int32_t QVRLANGW_CALL UnInitializeQVRlagTls(TlsHandle handle) {
    return WithContext(handle, [&](LanguageContext *c) { return ReleaseHandle(handle, c); });
}
