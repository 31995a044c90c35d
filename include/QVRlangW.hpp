/*
 * QVRlangW.hpp: the C++ layer over QVRlangW.h. Header only, C++11 and
 * later, no exceptions needed, nothing beyond the C++ standard library.
 *
 * It adds ownership (qvr::Handle releases its handle), whole texts instead
 * of caller buffers, plural forms and the substitution of positional
 * arguments; it has no behaviour of its own beyond that. Every member maps
 * onto the C functions of QVRlangW.h, whose comments stay the contract:
 * which language and file a lookup reads, what an ANSI text is, what fails.
 *
 *   qvr::Handle h;                           // InitializeQVRlagTls
 *   h.setFile(u"texts.mlg");                 // SetMLGFile (L"..." on Windows)
 *   h.setLanguage(1049);                     // SetActiveLanguage
 *   qvr::String title = h.text(42);          // GetLanguageStringW, never cut
 *   qvr::String files = qvr::Format(qvr::Placeholders::numbered,
 *                                   h.plural(40, n), n);   // "%1 файла"
 *
 * Texts are qvr::String, std::basic_string<QvrWChar>: std::wstring on
 * Windows, std::u16string elsewhere.
 *
 * Allocation: the strings come from std::basic_string; built without
 * exceptions, a failed allocation ends the program as the standard library
 * then does.
 */
#ifndef QVRLANGW_HPP
#define QVRLANGW_HPP

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <type_traits>

#include "QVRlangW.h"
#include "QVRlangW_plural.h"

namespace qvr {

typedef std::basic_string<QvrWChar> String;

// The handle the library gives when it makes none.
const TlsHandle kInvalidHandle = QVRLANGW_INVALID_HANDLE;

// ---- Handle --------------------------------------------------------------------
// A library handle: made by the constructor, released by the destructor.
// Like the C handle it belongs to the thread that made it: use it, and let
// it go, on that thread (another thread's release does nothing, and the
// handle stays allocated). Move-only.
class Handle {
  public:
    // InitializeQVRlagTls: a new handle with the INI file's language list.
    // When none could be made the object is empty (valid() is false) and
    // every call answers as the C functions do for QVRLANGW_INVALID_HANDLE.
    Handle() : handle_(InitializeQVRlagTls()) {}
    ~Handle() { reset(); }

    Handle(Handle &&other) noexcept : handle_(other.release()) {}
    Handle &operator=(Handle &&other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.release();
        }
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool valid() const { return handle_ != kInvalidHandle; }
    explicit operator bool() const { return valid(); }
    // The C handle, for calls of QVRlangW.h; the object still owns it.
    TlsHandle get() const { return handle_; }
    // Gives the C handle up: the caller releases it (UnInitializeQVRlagTls).
    TlsHandle release() {
        const TlsHandle h = handle_;
        handle_ = kInvalidHandle;
        return h;
    }
    // Releases the handle now (UnInitializeQVRlagTls); the object is empty.
    void reset() {
        if (valid()) UnInitializeQVRlagTls(handle_);
        handle_ = kInvalidHandle;
    }

    // SetMLGFile: true when `path` is the MLG file now.
    bool setFile(const QvrWChar *path) { return SetMLGFile(handle_, path) == 1; }
    bool setFile(const String &path) { return setFile(path.c_str()); }

    // SetActiveLanguage, by language ID: true when it is the active language
    // now (also when the INI file could not record the choice).
    bool setLanguage(int32_t languageId) { return SetActiveLanguage(handle_, languageId) == 1; }

    // GetActiveLanguage: the active language's ID, or `none` when there is
    // no active language in the list (or no handle).
    int32_t language(int32_t none = 0) const {
        int32_t id = none;
        GetActiveLanguage(handle_, &id);
        return id;
    }

    // SetInitQVRlagIniFileW: points every process that loads this library
    // file to another INI file and reloads this handle's language list; the
    // MLG file is forgotten, so call setFile again after it.
    bool setIniFile(const QvrWChar *path) { return SetInitQVRlagIniFileW(handle_, path) == 1; }
    bool setIniFile(const String &path) { return setIniFile(path.c_str()); }

    // GetLanguageStringW, whole: text `number` of the active language up to
    // its first zero unit, however long. False when no text has the number
    // (`out` is then empty).
    bool text(uint32_t number, String &out) const;
    // The same; an empty string when no text has the number.
    String text(uint32_t number) const {
        String s;
        text(number, s);
        return s;
    }

    // GetLanguageStringA, whole: text `number` in the active language's ANSI
    // code page. False when the C call finds no text (no such number, no
    // language list, no active language); `out` is then empty.
    bool ansi(uint32_t number, std::string &out) const;
    std::string ansi(uint32_t number) const {
        std::string s;
        ansi(number, s);
        return s;
    }

    // The form of plural text `number` (its first number, the "one" form)
    // that `count` takes in the active language (QVRlangW_plural.h): the
    // text at number + the category's slot; when the language has no text
    // there, the "other" form (number + 1), then the text at `number`. False
    // when none of them exists.
    bool plural(uint32_t number, uint64_t count, String &out) const;
    String plural(uint32_t number, uint64_t count) const {
        String s;
        plural(number, count, s);
        return s;
    }

  private:
    TlsHandle handle_;
};

// ---- Positional arguments ------------------------------------------------------
// The placeholder forms that mlgtool's check knows, as it reads them
// (docs/mlgtool.md, "Placeholders by format"):
//  - brace:    "{0}", "{1}" ... the argument by number from 0; "{}" the next
//              one in order (from 0); "{0,8}" and "{0,-8}" pad the argument
//              to 8 code units, on the left and on the right (.NET's
//              alignment); "{0:N2}", "{0!r}" insert the argument as given (its
//              text is the host's to format); "{{" and "}}" are braces.
//  - numbered: "%1" ... "%99", the argument by number from 1, also with a
//              FormatMessage type ("%1!d!"), which the argument's text
//              stands for; "%%" is a percent sign.
// A placeholder of an argument that is not given, a named one ("{name}")
// and text that is no placeholder stay as they are. Texts are handled as
// code units: right-to-left text and surrogate pairs pass unchanged, and
// arguments go in whole.
enum class Placeholders { brace, numbered };

// One argument: a text, or an integer written in decimal. Character and
// bool values are no arguments (pass them as text). An argument made from a
// text points into it: the text must outlive it (Format's arguments live
// for the call).
class FormatArg {
  public:
    FormatArg(const String &text) : data_(text.data()), size_(text.size()), digits_() {}
    FormatArg(const QvrWChar *text)
        : data_(text), size_(text ? std::char_traits<QvrWChar>::length(text) : 0), digits_() {}
    template <typename T,
              typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                          !std::is_same<T, char>::value && !std::is_same<T, wchar_t>::value &&
                                          !std::is_same<T, char16_t>::value && !std::is_same<T, char32_t>::value,
                                      int>::type = 0>
    FormatArg(T value) : data_(0), size_(0), digits_() {
        const bool negative = IsNegative(value, std::is_signed<T>());
        // The magnitude as unsigned: also right for the smallest value.
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        QvrWChar reversed[24];
        size_t n = 0;
        do {
            reversed[n++] = static_cast<QvrWChar>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) digits_[size_++] = static_cast<QvrWChar>('-');
        while (n > 0) digits_[size_++] = reversed[--n];
    }

    const QvrWChar *data() const { return data_ ? data_ : digits_; }
    size_t size() const { return size_; }

  private:
    template <typename T>
    static bool IsNegative(T value, std::true_type) {
        return value < 0;
    }
    template <typename T>
    static bool IsNegative(T, std::false_type) {
        return false;
    }

    const QvrWChar *data_;  // the text; null for a number (in digits_)
    size_t size_;
    QvrWChar digits_[24];
};

namespace format_detail {

inline bool IsDigit(QvrWChar c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(QvrWChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsIdentStart(QvrWChar c) { return IsLetter(c) || c == '_'; }
inline bool IsIdent(QvrWChar c) { return IsIdentStart(c) || IsDigit(c); }

inline size_t Find(const QvrWChar *t, size_t n, size_t from, QvrWChar c) {
    for (size_t i = from; i < n; ++i)
        if (t[i] == c) return i;
    return n;
}

// Digits at t[i..j) as a number, at most `limit`; false when larger.
inline bool Number(const QvrWChar *t, size_t i, size_t j, unsigned long limit, unsigned long *value) {
    unsigned long v = 0;
    for (; i < j; ++i) {
        v = v * 10 + static_cast<unsigned long>(t[i] - '0');
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

// A brace field at t[i] == '{', read as mlgtool's check reads it: its
// length (0: none), the argument (-1: named, -2: the next in order) and the
// alignment (0: none).
struct BraceField {
    size_t length;
    long argument;
    long alignment;
};

inline BraceField ReadBrace(const QvrWChar *t, size_t n, size_t i) {
    BraceField none = {0, -1, 0};
    BraceField f = {0, -2, 0};
    size_t j = i + 1;
    const size_t nameStart = j;
    if (j < n && IsDigit(t[j])) {
        while (j < n && IsDigit(t[j])) ++j;
        unsigned long v = 0;
        f.argument = Number(t, nameStart, j, 1000000ul, &v) ? static_cast<long>(v) : -1;
    } else if (j < n && IsIdentStart(t[j])) {
        while (j < n && IsIdent(t[j])) ++j;
        f.argument = -1;
    }
    const bool named = j > nameStart;
    // Attributes and indexes: ".name", "[key]" (a field of the argument: not
    // one this layer can give).
    while (j < n && (t[j] == '.' || t[j] == '[')) {
        if (t[j] == '.') {
            size_t k = j + 1;
            if (k >= n || !IsIdentStart(t[k])) return none;
            while (k < n && IsIdent(t[k])) ++k;
            j = k;
        } else {
            const size_t close = Find(t, n, j + 1, ']');
            if (close == n || close == j + 1) return none;
            j = close + 1;
        }
        f.argument = -1;
    }
    if (j < n && t[j] == ',' && named) {  // .NET alignment
        size_t k = j + 1;
        const bool left = k < n && t[k] == '-';
        if (left) ++k;
        const size_t digits = k;
        while (k < n && IsDigit(t[k])) ++k;
        if (k == digits) return none;
        unsigned long width = 0;
        if (!Number(t, digits, k, 100000ul, &width)) width = 0;
        f.alignment = left ? -static_cast<long>(width) : static_cast<long>(width);
        j = k;
    }
    if (j + 1 < n && t[j] == '!' && (t[j + 1] == 'r' || t[j + 1] == 's' || t[j + 1] == 'a')) j += 2;
    if (j < n && t[j] == ':') {
        ++j;
        while (j < n && t[j] != '}') {
            if (t[j] == '{') {
                const size_t close = Find(t, n, j + 1, '}');
                if (close == n) return none;
                j = close + 1;
            } else if (t[j] == '\n' || t[j] == '\r') {
                return none;
            } else {
                ++j;
            }
        }
    }
    if (j >= n || t[j] != '}') return none;
    f.length = j + 1 - i;
    return f;
}

inline void Append(String &out, const FormatArg &a, long alignment) {
    const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    const size_t pad = width > a.size() ? width - a.size() : 0;
    if (alignment > 0) out.append(pad, static_cast<QvrWChar>(' '));
    out.append(a.data(), a.size());
    if (alignment < 0) out.append(pad, static_cast<QvrWChar>(' '));
}

inline String FormatBrace(const String &pattern, const FormatArg *args, size_t count) {
    const QvrWChar *t = pattern.data();
    const size_t n = pattern.size();
    String out;
    out.reserve(n);
    size_t next = 0;
    for (size_t i = 0; i < n;) {
        const QvrWChar c = t[i];
        if ((c == '{' || c == '}') && i + 1 < n && t[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const BraceField f = ReadBrace(t, n, i);
            if (f.length != 0) {
                long index = f.argument;
                if (index == -2) index = static_cast<long>(next++);
                if (index >= 0 && static_cast<size_t>(index) < count) {
                    Append(out, args[index], f.alignment);
                } else {
                    out.append(t + i, f.length);
                }
                i += f.length;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

inline String FormatNumbered(const String &pattern, const FormatArg *args, size_t count) {
    const QvrWChar *t = pattern.data();
    const size_t n = pattern.size();
    String out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        if (t[i] != '%' || i + 1 >= n) {
            out += t[i++];
            continue;
        }
        if (t[i + 1] == '%') {
            out += static_cast<QvrWChar>('%');
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < n && IsDigit(t[j])) ++j;
        const size_t digits = j - (i + 1);
        if (digits == 0 || digits > 2 || t[i + 1] == '0' || (j < n && t[j] == '$')) {
            out += t[i++];
            continue;
        }
        unsigned long index = 0;
        Number(t, i + 1, j, 99ul, &index);
        if (j < n && t[j] == '!') {
            const size_t close = Find(t, n, j + 1, '!');
            if (close != n && close > j + 1 && close - j <= 8) j = close + 1;
        }
        if (index - 1 < count) out.append(args[index - 1].data(), args[index - 1].size());
        else out.append(t + i, j - i);
        i = j;
    }
    return out;
}

}  // namespace format_detail

// `pattern` with its placeholders of `style` replaced by `args` (texts or
// integers); FormatArgs builds the list for Format.
inline String FormatArgs(Placeholders style, const String &pattern, const FormatArg *args, size_t count) {
    return style == Placeholders::brace ? format_detail::FormatBrace(pattern, args, count)
                                        : format_detail::FormatNumbered(pattern, args, count);
}

template <typename... Args>
String Format(Placeholders style, const String &pattern, const Args &...args) {
    // One element more than the arguments: an array may not be empty.
    const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(static_cast<const QvrWChar *>(0))};
    return FormatArgs(style, pattern, list, sizeof...(Args));
}

// ---- Handle's lookups ----------------------------------------------------------

inline bool Handle::text(uint32_t number, String &out) const {
    // A text shorter than the room is whole; one that fills it may have been
    // cut, so it is asked for again with four times the room until it is
    // shorter. The first room, on the stack, holds nearly every UI text.
    const int32_t kFirst = 1023;
    QvrWChar local[kFirst + 1];
    if (GetLanguageStringW(handle_, number, local, kFirst) != 1) {
        out.clear();
        return false;
    }
    size_t length = std::char_traits<QvrWChar>::length(local);
    if (length < static_cast<size_t>(kFirst)) {
        out.assign(local, length);
        return true;
    }
    // Into a block of the C call's own (not zero-filled first, as a string's
    // room would be), then into `out` at its size.
    int32_t room = kFirst;
    for (;;) {
        room = room <= (INT32_MAX - 1) / 4 ? room * 4 : INT32_MAX - 1;
        std::unique_ptr<QvrWChar[]> block(new QvrWChar[static_cast<size_t>(room) + 1]);
        if (GetLanguageStringW(handle_, number, block.get(), room) != 1) {
            out.clear();
            return false;
        }
        length = std::char_traits<QvrWChar>::length(block.get());
        if (length < static_cast<size_t>(room) || room == INT32_MAX - 1) {
            out.assign(block.get(), length);
            return true;
        }
    }
}

inline bool Handle::ansi(uint32_t number, std::string &out) const {
    // The narrow call converts at most bufferSize code units of the text and
    // cuts what does not fit before the terminator after the last whole
    // character, saying nothing of either. No character (a surrogate pair or
    // a unit, with the shifts a stateful code page adds) takes more than
    // kChar bytes, and every two units give at least one byte; so a result
    // of n bytes is whole when n + kChar bytes fit before the terminator and
    // 2n + 2 fit in the buffer. Else the wide text's length bounds the size.
    const int32_t kChar = 16;
    const int32_t kFirst = 2048;
    char local[kFirst];
    if (GetLanguageStringA(handle_, number, local, kFirst) != 1) {
        out.clear();
        return false;
    }
    size_t length = std::char_traits<char>::length(local);
    if (length > 0 && length + kChar <= static_cast<size_t>(kFirst - 1) &&
        2 * length + 2 <= static_cast<size_t>(kFirst)) {
        out.assign(local, length);
        return true;
    }
    String wide;
    text(number, wide);
    int32_t size = wide.size() < static_cast<size_t>((INT32_MAX - 2 * kChar) / 8)
                       ? static_cast<int32_t>(8 * wide.size()) + 2 * kChar
                       : INT32_MAX;
    for (;;) {
        out.resize(static_cast<size_t>(size));
        if (GetLanguageStringA(handle_, number, &out[0], size) != 1) {
            out.clear();
            return false;
        }
        length = std::char_traits<char>::length(out.data());
        if (length + kChar <= static_cast<size_t>(size - 1) || size == INT32_MAX) break;
        size = size <= INT32_MAX / 2 ? size * 2 : INT32_MAX;
    }
    out.resize(length);
    return true;
}

inline bool Handle::plural(uint32_t number, uint64_t count, String &out) const {
    const uint32_t id = static_cast<uint32_t>(language(0));
    const uint32_t slot = PluralSlot(PluralCategoryFor(id, count));
    const uint32_t other = PluralSlot(PluralCategory::other);
    if (number <= UINT32_MAX - slot && text(number + slot, out)) return true;
    if (slot != other && number <= UINT32_MAX - other && text(number + other, out)) return true;
    return slot != 0 && text(number, out);
}

}  // namespace qvr

#endif /* QVRLANGW_HPP */
