// Code page conversion through iconv, with the Windows code page numbers
// mapped to iconv's names.
#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_text.h"

namespace {

struct CodePageName {
    int32_t codePage;
    const char *name;
};

const CodePageName kCodePages[] = {
    {874, "CP874"},    {932, "CP932"},    {936, "CP936"},    {949, "CP949"},    {950, "CP950"},
    {1250, "CP1250"},  {1251, "CP1251"},  {1252, "CP1252"},  {1253, "CP1253"},  {1254, "CP1254"},
    {1255, "CP1255"},  {1256, "CP1256"},  {1257, "CP1257"},  {1258, "CP1258"},  {20127, "US-ASCII"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28600, "ISO-8859-10"}, {28601, "ISO-8859-11"}, {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"}, {28606, "ISO-8859-16"}, {65001, "UTF-8"},
};

const char *IconvName(int32_t codePage) {
    for (const CodePageName &entry : kCodePages)
        if (entry.codePage == codePage) return entry.name;
    return nullptr;
}

bool IsHighSurrogate(PlatChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(PlatChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Opening a converter costs far more than a short conversion, so each thread
// keeps the converters of the code pages it used last; they close when the
// thread ends. A converter is only ever used by its own thread.
class ConverterCache {
  public:
    ~ConverterCache() {
        for (Entry &e : entries_)
            if (e.cd != kNone) iconv_close(e.cd);
    }
    // The converter from UTF-16 to `codePage`, in its initial state, or kNone.
    iconv_t Get(int32_t codePage, const char *name) {
        for (Entry &e : entries_) {
            if (e.cd != kNone && e.codePage == codePage) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        iconv_t cd = iconv_open(name, PosixUtf16Name());
        if (cd == kNone) return kNone;
        Entry &victim = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        if (victim.cd != kNone) iconv_close(victim.cd);
        victim.codePage = codePage;
        victim.cd = cd;
        return cd;
    }
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  private:
    static constexpr size_t kEntries = 4;
    struct Entry {
        int32_t codePage = 0;
        iconv_t cd = kNone;
    };
    Entry entries_[kEntries];
    size_t next_ = 0;
};

thread_local ConverterCache t_converters;

size_t Utf16Length(const PlatChar *text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

const char *PosixUtf16Name() {
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";
}

bool PosixFromUtf16(const PlatChar *text, const char *encoding, std::string &out) {
    out.clear();
    iconv_t cd = iconv_open(encoding, PosixUtf16Name());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char *in = reinterpret_cast<char *>(const_cast<PlatChar *>(text));
    size_t inLeft = Utf16Length(text) * sizeof(PlatChar);
    bool ok = true;
    char chunk[1024];
    while (inLeft > 0) {
        char *outPtr = chunk;
        size_t outLeft = sizeof chunk;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Return a stateful encoding to its initial state.
        char *outPtr = chunk;
        size_t outLeft = sizeof chunk;
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) ok = false;
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
    }
    iconv_close(cd);
    return ok;
}

bool PosixUtf8ToUtf16(const char *text, PlatChar *buffer, uint32_t capacity) {
    if (capacity == 0) return false;
    iconv_t cd = iconv_open(PosixUtf16Name(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char *in = const_cast<char *>(text);
    size_t inLeft = strlen(text);
    char *out = reinterpret_cast<char *>(buffer);
    size_t outLeft = (size_t(capacity) - 1) * sizeof(PlatChar);
    size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) {
        buffer[0] = 0;
        return false;
    }
    *reinterpret_cast<PlatChar *>(out) = 0;
    return true;
}

int PlatWideToCodePage(int32_t codePage, const PlatChar *text, char *buffer, int32_t bufferSize) {
    if (bufferSize <= 0) return 0;
    buffer[0] = 0;
    const char *name = IconvName(codePage);
    if (name == nullptr) return 0;
    iconv_t cd = t_converters.Get(codePage, name);
    if (cd == ConverterCache::kNone) return 0;

    // What takes the place of a character the code page cannot hold.
    const char *replacement = codePage == 65001 ? "\xEF\xBF\xBD" : "?";
    const size_t replacementLength = strlen(replacement);

    size_t units = Utf16Length(text);
    const PlatChar *cursor = text;
    char *out = buffer;
    size_t outLeft = size_t(bufferSize) - 1;  // room for the terminator
    bool whole = true;
    while (units > 0) {
        char *in = reinterpret_cast<char *>(const_cast<PlatChar *>(cursor));
        size_t inLeft = units * sizeof(PlatChar);
        size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        const PlatChar *stopped = reinterpret_cast<const PlatChar *>(in);
        units -= static_cast<size_t>(stopped - cursor);
        cursor = stopped;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            whole = false;
            break;
        }
        // EILSEQ or EINVAL: the character at `cursor` cannot be converted (or
        // is an unpaired surrogate). It becomes the replacement, if that fits.
        if (outLeft < replacementLength) {
            whole = false;
            break;
        }
        memcpy(out, replacement, replacementLength);
        out += replacementLength;
        outLeft -= replacementLength;
        size_t skip = (units >= 2 && IsHighSurrogate(cursor[0]) && IsLowSurrogate(cursor[1])) ? 2 : 1;
        cursor += skip;
        units -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    *out = 0;
    return whole ? 1 : 0;
}
