// Compiled as C++11, 14, 17 and 20, with and without exceptions, with the
// warnings strict hosts ask for as errors (tests/cxx/CMakeLists.txt:
// conversions, shadowing, old-style casts): a host's use of every part of
// QVRlangW.hpp and QVRlangW_plural.h. Not run; the tests run the same calls.
// With g++, clang and MinGW only: an MSVC-ABI build of a C++ host is not
// possible here, as Debian has no MSVC C++ standard library (clang-cl
// builds the downstream C hosts against QVRlangW.lib instead).
#include "QVRlangW.hpp"

#include <stdint.h>

#include <string>
#include <type_traits>
#include <utility>

namespace {

static_assert(std::is_same<decltype(QVRLANGW_INVALID_HANDLE), TlsHandle>::value && QVRLANGW_INVALID_HANDLE == 0xFFFFFFFFu,
              "the failure handle: a constant of the handle's type");

size_t UseEverything() {
    qvr::Handle h;
    qvr::Handle other(std::move(h));
    h = std::move(other);
    size_t n = 0;
    if (h.valid() && static_cast<bool>(h) && h.get() != qvr::kInvalidHandle && h.get() != QVRLANGW_INVALID_HANDLE) ++n;
    h.setFile(qvr::String());
    h.setIniFile(static_cast<const QvrWChar *>(0));
    h.setLanguage(1049);
    n += static_cast<size_t>(h.language(-1));
    qvr::String text;
    std::string bytes;
    if (h.text(1, text) && h.ansi(1, bytes) && h.plural(40, 5u, text)) ++n;
    n += h.text(1).size() + h.ansi(2).size() + h.plural(40, UINT64_MAX).size();
    n += qvr::Format(qvr::Placeholders::brace, text, 1, -2L, 3u, 4ull, static_cast<short>(5), text,
                     text.c_str()).size();
    n += qvr::Format(qvr::Placeholders::numbered, text).size();
    qvr::PluralCategory c = qvr::PluralCategoryFor(1049, 21);
    n += qvr::PluralSlot(c) + qvr::PluralBit(c) + qvr::PluralCategoriesFor(1049);
    n += static_cast<size_t>(static_cast<unsigned char>(qvr::PluralCategoryName(c)[0])) +
         static_cast<size_t>(static_cast<unsigned char>(qvr::PluralFormsFor(1025)[0]));
    qvr::PluralCategory parsed;
    if (qvr::ParsePluralCategory("few", 3, &parsed)) ++n;
    n += static_cast<size_t>(qvr::PluralFormIndex(qvr::PluralCategoriesFor(1025), qvr::PluralCategory::many) + 1);
    if (qvr::PluralCategoryOfForm(0x3F, 2, &parsed)) ++n;
    const unsigned set = qvr::PluralRuleSetOfLocale("pt-PT");
    const qvr::PluralSampleRange *ranges = 0;
    n += qvr::PluralSamplesIn(set, qvr::PluralCategory::one, &ranges) + qvr::PluralRuleSetCount();
    n += qvr::PluralSlot(qvr::PluralCategoryIn(qvr::PluralRuleSetOf(0x0816), 1000000)) +
         qvr::PluralCategoriesIn(set) + static_cast<size_t>(qvr::PluralFormsIn(set)[0]) +
         qvr::PluralSlot(qvr::PluralCategoryInCldrOrder(5));
    h.reset();
    UnInitializeQVRlagTls(other.release());
    return n;
}

}  // namespace

size_t (*volatile qvr_header_check)() = UseEverything;
