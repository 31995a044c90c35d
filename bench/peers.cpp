// The peers of the lookup benchmark (see peers.h). Each peer's catalog is made
// once from the same texts by its own tool: msgfmt for gettext, genrb for
// ICU, lrelease for Qt. What each lookup is measured with:
//
//   gettext   dgettext(domain, key): the UTF-8 text, copied as bytes
//   icu-index ures_getStringByIndex on the bundle's table: the UTF-16 text
//   icu-key   ures_getStringByKey with the text's key
//   qt        QTranslator::translate(context, key): a QString, its units copied
#include "peers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "bench_support.h"

#if QVR_BENCH_GETTEXT
#include <libintl.h>
#include <locale.h>
#endif
#if QVR_BENCH_ICU
#include <unicode/ures.h>
#endif
#if QVR_BENCH_QT
#include <QString>
#include <QTranslator>
#endif

namespace qvrpeers {
namespace {

// Zero-padded to five digits, so 42 gives "T00042" and 65535 gives "T65535". That is six
// characters and the closing zero, which fit the eight bytes. The padding makes byte order agree
// with number order, and the ranks in AddIcu rest on this.
[[maybe_unused]] std::string Key(uint16_t number) {
    char key[8];
    snprintf(key, sizeof key, "T%05u", unsigned(number));
    return key;
}

// Appends c as UTF-8 in one to three bytes. No four-byte form is needed because callers pass
// single UTF-16 units and PeerText rules out surrogates. For example, U+20AC takes the last branch
// and gives E2 82 AC.
[[maybe_unused]] void Append(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Replaces an existing file. A file that cannot be opened or is written short ends the program,
// since a catalog made from it would not hold the texts to be measured.
[[maybe_unused]] void WriteText(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(text.data(), 1, text.size(), f) != text.size()) abort();
    fclose(f);
}

// The shell discards the tool's own output, so the line on stderr is the sole sign of a failure.
// The caller then registers nothing for that peer, and the other benchmarks still run.
[[maybe_unused]] bool Run(const std::string &command) {
    if (system((command + " >/dev/null 2>&1").c_str()) == 0) return true;
    fprintf(stderr, "peers: '%s' failed; the peer is left out\n", command.c_str());
    return false;
}

// DoNotOptimize makes the compiler assume the value may have changed, so it cannot fold the bound
// into the lookups' min and memcpy. 127 units leave room for the closing zero in a buffer of 128.
[[maybe_unused]] int32_t OpaqueCapacity() {
    int32_t capacity = 127;
    benchmark::DoNotOptimize(capacity);
    return capacity;
}

// Every numbers' turn in order, as the library's benchmark takes them.
template <typename Lookup>
[[maybe_unused]] void Loop(benchmark::State &state, const std::vector<uint16_t> &numbers, Lookup lookup) {
    // The position lives outside the measured lambda and is carried from one call to the next.
    // `numbers` must not be empty, because an element is read before the wrap is tested.
    size_t i = 0;
    qvrbench::Measure(state, [&] {
        benchmark::DoNotOptimize(lookup(numbers[i]));
        // Wraps by comparing instead of by a remainder, which keeps a division out of the measured
        // time.
        if (++i == numbers.size()) i = 0;
    });
}

#if QVR_BENCH_GETTEXT
// A PO file of the texts as msgstr of their keys, compiled by msgfmt into
// dir/xx/LC_MESSAGES/<domain>.mo.
bool MakeMo(const std::string &dir, const std::string &domain, const std::vector<PeerText> &texts) {
    // The entry with the empty msgid is the PO header; its charset tells gettext how the msgstr
    // bytes are encoded.
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const PeerText &t : texts) {
        po += "msgid \"" + Key(t.number) + "\"\nmsgstr \"";
        for (char16_t c : t.text) {
            // A quote would end the PO string and a backslash would start an escape, so each gets
            // a backslash in front.
            if (c == '"' || c == '\\') po += '\\';
            Append(po, c);
        }
        po += "\"\n\n";
    }
    WriteText(dir + "/" + domain + ".po", po);
    // One mkdir makes one level, hence two calls. Their results are not looked at: the directories
    // may exist from an earlier domain, and if they are really missing msgfmt fails and Run
    // reports it.
    mkdir((dir + "/xx").c_str(), 0700);
    mkdir((dir + "/xx/LC_MESSAGES").c_str(), 0700);
    return Run(std::string(QVR_MSGFMT) + " -o " + dir + "/xx/LC_MESSAGES/" + domain + ".mo " + dir + "/" + domain + ".po");
}

// Kept out of line so that the measured loop makes a real call. The buffer must hold capacity + 1
// bytes, as the closing zero comes on top of the copied ones.
__attribute__((noinline)) bool GettextLookup(const char *domain, const char *key, char *buffer, uint32_t capacity) {
    const char *text = dgettext(domain, key);
    // For an untranslated key dgettext hands back the very pointer it was given, so comparing
    // addresses is enough to detect a miss.
    if (text == key) return false;
    const size_t n = std::min<size_t>(strlen(text), capacity);
    memcpy(buffer, text, n);
    buffer[n] = 0;
    return true;
}

void AddGettext(const std::string &group, const std::string &arg, const std::string &dir,
                const std::vector<PeerText> &texts, const std::vector<uint16_t> &numbers, int64_t iterations) {
    // A domain for each arg gives each catalog its own .mo file, so several can share one dir.
    // gettext also keeps loaded domains for the whole process, and the names keep them apart.
    const std::string domain = "qvrbench" + arg;
    if (!MakeMo(dir, domain, texts)) return;
    qvrbench::Add(group + "/gettext/" + arg, iterations, [=](benchmark::State &state) {
        // The C locale turns translation off; C.UTF-8 with LANGUAGE does not.
        setenv("LANGUAGE", "xx", 1);
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr) abort();
        bindtextdomain(domain.c_str(), dir.c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        // Keys are built before the timing and indexed by number, so the loop formats nothing.
        // 65536 slots cover the range of uint16_t; those not in `numbers` stay empty.
        std::vector<std::string> keys(65536);
        for (uint16_t n : numbers) keys[n] = Key(n);
        // A unit takes at most three UTF-8 bytes: the capacity is 127 * 3 = 381 bytes, and with
        // the zero 382 of these 385 are used.
        char buffer[3 * 128 + 1];
        const uint32_t capacity = uint32_t(OpaqueCapacity()) * 3;
        // This first lookup makes gettext load the catalog before the timing starts, and stops the
        // program if the setup does not translate, rather than timing misses.
        if (!GettextLookup(domain.c_str(), keys[numbers[0]].c_str(), buffer, capacity)) abort();
        Loop(state, numbers, [&](uint16_t n) { return GettextLookup(domain.c_str(), keys[n].c_str(), buffer, capacity); });
        // The locale belongs to the process, so it is set back for whatever runs next.
        setlocale(LC_ALL, "C");
    });
}
#endif

#if QVR_BENCH_ICU
// A resource bundle source of one table of the texts, compiled by genrb into
// dir/root.res.
bool MakeRes(const std::string &dir, const std::vector<PeerText> &texts) {
    std::string source = "root:table(nofallback) {\n";
    for (const PeerText &t : texts) {
        source += "  " + Key(t.number) + ":string { \"";
        for (char16_t c : t.text) {
            if (c >= 0x20 && c < 0x7F) {
                // genrb takes \u005C as a backslash that escapes what follows.
                if (c == '"' || c == '\\') source += '\\';
                source += char(c);
                continue;
            }
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
            source += escape;
        }
        source += "\" }\n";
    }
    source += "}\n";
    WriteText(dir + "/root.txt", source);
    return Run(std::string(QVR_GENRB) + " -q -e UTF-8 -d " + dir + " " + dir + "/root.txt");
}

__attribute__((noinline)) bool IcuByIndex(UResourceBundle *bundle, int32_t index, char16_t *buffer, uint32_t capacity) {
    // Must start as success on each call: ICU functions return at once when handed a status that
    // already holds a failure.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const UChar *text = ures_getStringByIndex(bundle, index, &length, &status);
    if (U_FAILURE(status)) return false;
    // `text` points into ICU's own storage; a longer text is cut to `capacity` units, and the
    // buffer needs one more for the zero.
    const uint32_t n = std::min<uint32_t>(uint32_t(length), capacity);
    memcpy(buffer, text, n * sizeof(char16_t));
    buffer[n] = 0;
    return true;
}

// Differs from IcuByIndex in that ICU has to find the key in the table first, which is the cost
// this variant adds.
__attribute__((noinline)) bool IcuByKey(UResourceBundle *bundle, const char *key, char16_t *buffer, uint32_t capacity) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const UChar *text = ures_getStringByKey(bundle, key, &length, &status);
    if (U_FAILURE(status)) return false;
    const uint32_t n = std::min<uint32_t>(uint32_t(length), capacity);
    memcpy(buffer, text, n * sizeof(char16_t));
    buffer[n] = 0;
    return true;
}

// Keeps the bundle open for one benchmark function and closes it on return. Do not copy it, since
// each copy's destructor would close the same pointer.
struct Bundle {
    UResourceBundle *bundle = nullptr;
    explicit Bundle(const std::string &dir) {
        UErrorCode status = U_ZERO_ERROR;
        bundle = ures_openDirect((dir + "/").c_str(), "root", &status);
        if (U_FAILURE(status)) abort();
    }
    ~Bundle() { ures_close(bundle); }
};

// The file is root.res whatever `arg` is, and it is opened when a benchmark runs, so calls with
// different texts need different dirs.
void AddIcu(const std::string &group, const std::string &arg, const std::string &dir,
            const std::vector<PeerText> &texts, const std::vector<uint16_t> &numbers, int64_t iterations) {
    if (!MakeRes(dir, texts)) return;
    // Keys sort as their numbers: the index of a text is its rank.
    std::vector<uint16_t> sorted;
    for (const PeerText &t : texts) sorted.push_back(t.number);
    std::sort(sorted.begin(), sorted.end());
    // Maps a number to its place in the sorted table: texts 3, 10 and 700 get ranks 0, 1 and 2,
    // and absent numbers keep -1.
    std::vector<int32_t> rank(65536, -1);
    for (size_t i = 0; i < sorted.size(); ++i) rank[sorted[i]] = int32_t(i);
    qvrbench::Add(group + "/icu-index/" + arg, iterations, [=](benchmark::State &state) {
        Bundle b(dir);
        char16_t buffer[128];
        const uint32_t capacity = uint32_t(OpaqueCapacity());
        if (!IcuByIndex(b.bundle, rank[numbers[0]], buffer, capacity)) abort();
        Loop(state, numbers, [&](uint16_t n) { return IcuByIndex(b.bundle, rank[n], buffer, capacity); });
    });
    qvrbench::Add(group + "/icu-key/" + arg, iterations, [=](benchmark::State &state) {
        Bundle b(dir);
        std::vector<std::string> keys(65536);
        for (uint16_t n : numbers) keys[n] = Key(n);
        char16_t buffer[128];
        const uint32_t capacity = uint32_t(OpaqueCapacity());
        if (!IcuByKey(b.bundle, keys[numbers[0]].c_str(), buffer, capacity)) abort();
        Loop(state, numbers, [&](uint16_t n) { return IcuByKey(b.bundle, keys[n].c_str(), buffer, capacity); });
    });
}
#endif

#if QVR_BENCH_QT
// A Qt Linguist source of the texts in one context, compiled by lrelease
// into dir/bench.qm.
bool MakeQm(const std::string &dir, const std::vector<PeerText> &texts) {
    // The context name has to match the one QtLookup passes to translate, or no key is found.
    std::string ts = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"xx\">\n"
                     "<context>\n<name>bench</name>\n";
    for (const PeerText &t : texts) {
        ts += "<message><source>" + Key(t.number) + "</source><translation>";
        for (char16_t c : t.text) {
            // Writing each unit as a numeric reference spares separate escaping for XML: "<"
            // becomes &#x3C;. The longest, such as &#x201F;, has eight characters and fits with
            // its zero.
            char escape[12];
            snprintf(escape, sizeof escape, "&#x%X;", unsigned(c));
            ts += escape;
        }
        ts += "</translation></message>\n";
    }
    ts += "</context>\n</TS>\n";
    WriteText(dir + "/bench.ts", ts);
    return Run(std::string(QVR_LRELEASE) + " -silent " + dir + "/bench.ts -qm " + dir + "/bench.qm");
}

__attribute__((noinline)) bool QtLookup(const QTranslator &translator, const char *key, char16_t *buffer,
                                        uint32_t capacity) {
    const QString text = translator.translate("bench", key);
    // A null QString means no translation was found, which is different from a translation that is
    // empty.
    if (text.isNull()) return false;
    const uint32_t n = std::min<uint32_t>(uint32_t(text.size()), capacity);
    memcpy(buffer, text.utf16(), n * sizeof(char16_t));
    buffer[n] = 0;
    return true;
}

void AddQt(const std::string &group, const std::string &arg, const std::string &dir,
           const std::vector<PeerText> &texts, const std::vector<uint16_t> &numbers, int64_t iterations) {
    if (!MakeQm(dir, texts)) return;
    // The captures are copies, so the benchmark does not depend on the arguments outliving this
    // call. The translator is loaded and asked directly, without being installed in an
    // application.
    qvrbench::Add(group + "/qt/" + arg, iterations, [=](benchmark::State &state) {
        QTranslator translator;
        if (!translator.load(QString::fromStdString(dir + "/bench.qm"))) abort();
        std::vector<std::string> keys(65536);
        for (uint16_t n : numbers) keys[n] = Key(n);
        char16_t buffer[128];
        const uint32_t capacity = uint32_t(OpaqueCapacity());
        if (!QtLookup(translator, keys[numbers[0]].c_str(), buffer, capacity)) abort();
        Loop(state, numbers, [&](uint16_t n) { return QtLookup(translator, keys[n].c_str(), buffer, capacity); });
    });
}
#endif

}  // namespace

void AddPeerLookups(const std::string &group, const std::string &arg, const std::string &dir,
                    const std::vector<PeerText> &texts, const std::vector<uint16_t> &numbers, int64_t iterations) {
    (void)group, (void)arg, (void)dir, (void)texts, (void)numbers, (void)iterations;
#if QVR_BENCH_GETTEXT
    // The peers are independent: one whose tool fails returns early and the next is still
    // registered.
    AddGettext(group, arg, dir, texts, numbers, iterations);
#endif
#if QVR_BENCH_ICU
    AddIcu(group, arg, dir, texts, numbers, iterations);
#endif
#if QVR_BENCH_QT
    AddQt(group, arg, dir, texts, numbers, iterations);
#endif
}

// Each name brings its own leading space, so the result can follow a label directly, as in "
// gettext icu".
std::string PeersBuiltIn() {
    std::string peers;
#if QVR_BENCH_GETTEXT
    peers += " gettext";
#endif
#if QVR_BENCH_ICU
    peers += " icu";
#endif
#if QVR_BENCH_QT
    peers += " qt";
#endif
    return peers.empty() ? " (none)" : peers;
}

}  // namespace qvrpeers
