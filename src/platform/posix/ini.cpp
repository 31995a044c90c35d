// INI files: the reading and writing that the Windows build gets from the
// profile API, made of the INI text rules (src/text/ini_text.h) and the file
// access of ini_file.cpp; and batches of reads that read the file once.
#include <memory>
#include <new>
#include <string>

#include "platform/layer.h"
#include "platform/platform.h"
#include "platform/posix/ini_file.h"
#include "platform/posix/posix_layer.h"
#include "text/ini_text.h"

namespace {

// Length of a zero-terminated text, or `limit` + 1 when it is longer.
size_t BoundedLength(const QvrWChar *text, size_t limit) {
    size_t n = 0;
    while (n <= limit && text[n] != 0) ++n;
    return n;
}

// `text` as a string; false when it is longer than any INI file can hold.
bool Text(const QvrWChar *text, std::u16string &out) {
    size_t n = BoundedLength(text, kIniMaxBytes);
    if (n > kIniMaxBytes) return false;
    out.assign(text, n);
    return true;
}

// The calling thread's batch of reads (PlatIniBatchBegin): the file read once
// with its keys noted. Made and freed within one call of the core, so none
// outlives it, and nothing has to run when a thread ends.
struct Batch {
    std::u16string path;
    bool current = false;           // answers for `path`: not written since
    std::unique_ptr<IniText> text;  // null: there was no file to read
};
thread_local Batch *t_batch __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local uint32_t t_batchDepth __attribute__((tls_model("initial-exec"))) = 0;

// The batch that answers for `path`, or null.
Batch *BatchFor(const QvrWChar *path) {
    Batch *batch = t_batch;
    if (batch == nullptr || !batch->current) return nullptr;
    // One pass, which stops at the first unit that differs (a shorter
    // path's terminator included), so that it reads no unit past it.
    const char16_t *own = batch->path.c_str();
    size_t i = 0;
    while (own[i] != 0 && own[i] == path[i]) ++i;
    return own[i] == 0 && path[i] == 0 ? batch : nullptr;
}

uint32_t CopyOut(const char16_t *text, size_t length, QvrWChar *buffer, uint32_t capacity) {
    size_t n = length < capacity - 1 ? length : capacity - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = 0;
    return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t PlatIniRead(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                     const QvrWChar *defaultText, QvrWChar *buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    try {
        std::string file, bytes;
        std::u16string sectionName, keyName, value;
        Batch *batch = path != nullptr ? BatchFor(path) : nullptr;
        bool found = false;
        if (path == nullptr || section == nullptr || key == nullptr || !Text(section, sectionName) ||
            !Text(key, keyName)) {
            found = false;
        } else if (batch != nullptr) {
            found = batch->text != nullptr && batch->text->Find(sectionName, keyName, capacity - 1, value);
        } else {
            found = PosixPathBytes(path, file) && PosixIniLoad(file, bytes) &&
                    IniText(std::move(bytes)).Find(sectionName, keyName, capacity - 1, value);
        }
        if (found) return CopyOut(value.data(), value.size(), buffer, capacity);
    } catch (...) {
        // Out of memory: answer with the default text.
    }
    if (defaultText == nullptr) defaultText = u"";
    return CopyOut(defaultText, BoundedLength(defaultText, capacity - 1), buffer, capacity);
}

namespace {

// The names and the value of a write as strings, or false (a null or an
// overlong text, a path the file system cannot name).
bool WriteArguments(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key, const QvrWChar *value,
                    std::string &file, std::u16string &sectionName, std::u16string &keyName, std::u16string &text) {
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) return false;
    // The batch's reading of this file is out of date from here on.
    if (Batch *batch = BatchFor(path)) batch->current = false;
    return PosixPathBytes(path, file) && Text(section, sectionName) && Text(key, keyName) && Text(value, text);
}

}  // namespace

int LayerIniWrite(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                  const QvrWChar *value) {
    try {
        std::string file;
        std::u16string sectionName, keyName, text;
        if (!WriteArguments(path, section, key, value, file, sectionName, keyName, text)) return 0;
        bool written = PosixIniRewrite(file, [&](const IniText &ini, IniSplice &splice) {
            return ini.Set(sectionName, keyName, text, splice);
        });
        return written ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int LayerIniReplace(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                    const QvrWChar *absentText, const QvrWChar *value) {
    try {
        std::string file;
        std::u16string sectionName, keyName, text, absent;
        if (absentText == nullptr || !Text(absentText, absent) ||
            !WriteArguments(path, section, key, value, file, sectionName, keyName, text))
            return 0;
        bool written = PosixIniRewrite(file, [&](const IniText &ini, IniSplice &splice) {
            return ini.Replace(sectionName, keyName, text, absent, splice);
        });
        return written ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void PlatIniBatchBegin(const QvrWChar *path) {
    if (t_batchDepth++ != 0 || path == nullptr) return;
    try {
        std::unique_ptr<Batch> batch(new Batch);
        std::string file, bytes;
        if (!PosixPathBytes(path, file) || !Text(path, batch->path)) return;
        if (PosixIniLoad(file, bytes)) {
            batch->text.reset(new IniText(std::move(bytes)));
            batch->text->Index();
        }
        batch->current = true;
        t_batch = batch.release();
    } catch (...) {
        // Out of memory: the reads read the file each time.
    }
}

void PlatIniBatchEnd(void) {
    if (t_batchDepth == 0 || --t_batchDepth != 0) return;
    delete t_batch;
    t_batch = nullptr;
}
