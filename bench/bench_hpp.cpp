// The C++ layer (QVRlangW.hpp) against the C call it wraps, measured in the
// same run:
//
//   text/library/<texts>     qvr::Handle::text(number): a whole text as a
//                            new qvr::String
//   text/ccall+alloc/<texts> the best a host can do with the C call alone:
//                            GetLanguageStringW into a buffer of its own,
//                            then a string of the text it got (the one
//                            allocation a whole value costs)
//   text/ccall/<texts>       the C call alone, no string (for the record)
//   long/...                 the same for texts of 1,100 to 3,000 units,
//                            which the layer's first buffer of 1,023 units
//                            does not hold (the C call given room for any)
//   plural/library/<texts>   qvr::Handle::plural(number, count), against
//   plural/ccall+alloc/...   GetActiveLanguage, the category, the C call
//                            and a string, by hand
//
// Random present numbers of catalogs of 1,000 and 65,536 texts of 10 to 80
// code units (Russian, so that the plural forms have three categories).
// The target: text/library at most 1.3 times text/ccall+alloc.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.hpp"
#include "bench_support.h"
#include "mlg_writer.h"

namespace {

using qvrbench::Utf16;
using qvrbench::WriteFile;

struct Catalog {
    std::string dir, mlg, ini;
    std::vector<uint16_t> numbers;  // present numbers, in random order
    size_t longest = 0;
};

// `count` texts of `shortest` to `longest` units of Cyrillic and ASCII,
// numbered 0..count-1, stored in random order.
const Catalog &GetCatalog(size_t count, size_t shortest, size_t longest) {
    static std::map<std::pair<size_t, size_t>, std::unique_ptr<Catalog>> catalogs;
    auto &slot = catalogs[{count, longest}];
    if (slot) return *slot;
    slot.reset(new Catalog);
    Catalog &c = *slot;
    c.longest = longest;
    std::mt19937 rng(static_cast<uint32_t>(count * 31 + longest));
    std::vector<mlgw::MlgRecord> records;
    for (size_t i = 0; i < count; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(i);
        const size_t length = shortest + rng() % (longest - shortest + 1);
        for (size_t k = 0; k < length; ++k)
            r.text.push_back(static_cast<char16_t>(rng() % 4 == 0 ? u' ' + rng() % 90 : 0x0410 + rng() % 64));
        records.push_back(std::move(r));
        c.numbers.push_back(static_cast<uint16_t>(i));
    }
    std::shuffle(records.begin(), records.end(), rng);
    std::shuffle(c.numbers.begin(), c.numbers.end(), rng);
    char templ[] = "/tmp/qvrbench-XXXXXX";
    if (!mkdtemp(templ)) abort();
    c.dir = templ;
    c.mlg = c.dir + "/hpp.mlg";
    c.ini = c.dir + "/QVRLANG.INI";
    mlgw::MlgBlock block;
    block.records = records;
    WriteFile(c.mlg, mlgw::WriteMlg({block}));
    const std::string ini = "[main]\r\nNumberLangs=1\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=Russian\r\nID=1049\r\n"
                            "ACP=1251\r\n";
    WriteFile(c.ini, ini);
    return c;
}

// A handle on the catalog with its table loaded; no override left behind.
qvr::Handle Open(const Catalog &c) {
    qvr::Handle h;
    if (!h.setIniFile(Utf16(c.ini))) abort();
    TlsHandle off = InitializeQVRlagTls();
    SetInitQVRlagIniFileW(off, u"/nonexistent/qvrbench.ini");
    UnInitializeQVRlagTls(off);
    if (!h.setFile(Utf16(c.mlg))) abort();
    if (h.text(c.numbers[0]).empty()) abort();  // the load
    return h;
}

// The room of the hand-written lookups, as a value the compiler cannot see.
int32_t Opaque(int32_t value) {
    benchmark::DoNotOptimize(value);
    return value;
}

void Library(benchmark::State &state, const Catalog &c) {
    qvr::Handle h = Open(c);
    size_t i = 0;
    qvrbench::Measure(state, [&] {
        qvr::String s = h.text(c.numbers[i]);
        benchmark::DoNotOptimize(s.data());
        if (++i == c.numbers.size()) i = 0;
    });
}

void CCallAlloc(benchmark::State &state, const Catalog &c) {
    qvr::Handle h = Open(c);
    const int32_t room = Opaque(static_cast<int32_t>(c.longest < 1023 ? 1023 : c.longest + 1));
    std::vector<QvrWChar> buffer(static_cast<size_t>(room) + 1);
    size_t i = 0;
    qvrbench::Measure(state, [&] {
        GetLanguageStringW(h.get(), c.numbers[i], buffer.data(), room);
        qvr::String s(buffer.data());
        benchmark::DoNotOptimize(s.data());
        if (++i == c.numbers.size()) i = 0;
    });
}

void CCall(benchmark::State &state, const Catalog &c) {
    qvr::Handle h = Open(c);
    const int32_t room = Opaque(static_cast<int32_t>(c.longest < 1023 ? 1023 : c.longest + 1));
    std::vector<QvrWChar> buffer(static_cast<size_t>(room) + 1);
    size_t i = 0;
    qvrbench::Measure(state, [&] {
        benchmark::DoNotOptimize(GetLanguageStringW(h.get(), c.numbers[i], buffer.data(), room));
        benchmark::ClobberMemory();
        if (++i == c.numbers.size()) i = 0;
    });
}

// Plural forms: numbers F of the catalog (its forms are other texts of it),
// counts of every Russian category.
void PluralLibrary(benchmark::State &state, const Catalog &c) {
    qvr::Handle h = Open(c);
    size_t i = 0;
    uint64_t count = 0;
    qvrbench::Measure(state, [&] {
        qvr::String s = h.plural(c.numbers[i] / 8 * 6, count++);
        benchmark::DoNotOptimize(s.data());
        if (++i == c.numbers.size()) i = 0;
    });
}

void PluralCCallAlloc(benchmark::State &state, const Catalog &c) {
    qvr::Handle h = Open(c);
    const int32_t room = Opaque(255);
    QvrWChar buffer[256];
    size_t i = 0;
    uint64_t count = 0;
    qvrbench::Measure(state, [&] {
        int32_t id = 0;
        GetActiveLanguage(h.get(), &id);
        const uint32_t number = c.numbers[i] / 8 * 6 + qvr::PluralSlot(qvr::PluralCategoryFor(uint32_t(id), count++));
        GetLanguageStringW(h.get(), number, buffer, room);
        qvr::String s(buffer);
        benchmark::DoNotOptimize(s.data());
        if (++i == c.numbers.size()) i = 0;
    });
}

void Register() {
    using Body = void (*)(benchmark::State &, const Catalog &);
    const std::pair<const char *, Body> text[] = {{"library", Library}, {"ccall+alloc", CCallAlloc}, {"ccall", CCall}};
    for (size_t count : {size_t(1000), size_t(65536)})
        for (const auto &impl : text) {
            const Body body = impl.second;
            qvrbench::Add("text/" + std::string(impl.first) + "/" + std::to_string(count), 100000,
                          [body, count](benchmark::State &s) { body(s, GetCatalog(count, 10, 80)); });
        }
    for (const auto &impl : text) {
        const Body body = impl.second;
        qvrbench::Add("long/" + std::string(impl.first) + "/1000", 20000,
                      [body](benchmark::State &s) { body(s, GetCatalog(1000, 1100, 3000)); });
    }
    const std::pair<const char *, Body> plural[] = {{"library", PluralLibrary}, {"ccall+alloc", PluralCCallAlloc}};
    for (const auto &impl : plural) {
        const Body body = impl.second;
        qvrbench::Add("plural/" + std::string(impl.first) + "/1000", 100000,
                      [body](benchmark::State &s) { body(s, GetCatalog(1000, 10, 80)); });
    }
}

}  // namespace

int main(int argc, char **argv) {
    Register();
    return qvrbench::RunAll(argc, argv);
}
