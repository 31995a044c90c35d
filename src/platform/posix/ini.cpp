// INI files: the reading and writing that the Windows build gets from the
// profile API, made of the INI text rules (src/text/ini_text.h) and the file
// access of ini_file.cpp.
#include <string>

#include "platform/platform.h"
#include "platform/posix/ini_file.h"
#include "platform/posix/posix_layer.h"
#include "text/ini_text.h"

namespace {

// Length of a zero-terminated text, or `limit` + 1 when it is longer.
size_t BoundedLength(const PlatChar *text, size_t limit) {
    size_t n = 0;
    while (n <= limit && text[n] != 0) ++n;
    return n;
}

// `text` as a string; false when it is longer than any INI file can hold.
bool Text(const PlatChar *text, std::u16string &out) {
    size_t n = BoundedLength(text, kIniMaxBytes);
    if (n > kIniMaxBytes) return false;
    out.assign(text, n);
    return true;
}

uint32_t CopyOut(const char16_t *text, size_t length, PlatChar *buffer, uint32_t capacity) {
    size_t n = length < capacity - 1 ? length : capacity - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = 0;
    return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t PlatIniRead(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                     const PlatChar *defaultText, PlatChar *buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    try {
        std::string file, bytes;
        std::u16string sectionName, keyName, value;
        if (path != nullptr && section != nullptr && key != nullptr && PosixPathBytes(path, file) &&
            Text(section, sectionName) && Text(key, keyName) && PosixIniLoad(file, bytes) &&
            IniText(std::move(bytes)).Find(sectionName, keyName, capacity - 1, value))
            return CopyOut(value.data(), value.size(), buffer, capacity);
    } catch (...) {
        // Out of memory: answer with the default text.
    }
    if (defaultText == nullptr) defaultText = u"";
    return CopyOut(defaultText, BoundedLength(defaultText, capacity - 1), buffer, capacity);
}

int PlatIniWrite(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                 const PlatChar *value) {
    if (PlatFaultHit(kPlatFaultIniWrite)) return 0;
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) return 0;
    try {
        std::string file;
        std::u16string sectionName, keyName, text;
        if (!PosixPathBytes(path, file) || !Text(section, sectionName) || !Text(key, keyName) || !Text(value, text))
            return 0;
        bool written = PosixIniRewrite(file, [&](const std::string &bytes, std::string &out) {
            return IniText(bytes).Set(sectionName, keyName, text, out);
        });
        return written ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
