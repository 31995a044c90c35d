// The INI files of the POSIX layer (posix/ini_file.h), in memory: the same
// contract, found by name also in another case, read whole, rewritten as
// one step. posix/ini.cpp reads and writes them through these two functions,
// as it does the files on disk.
#include "platform/posix/ini_file.h"

#include <string>

#include "text/ini_text.h"

#include "platform/memory/memory_store.h"

bool PosixIniLoad(const std::string &path, std::string &bytes) {
    MemoryBytes file = MemoryStoreRead(path, true);
    if (file == nullptr || file->size() > kIniMaxBytes) return false;
    bytes = *file;
    return true;
}

bool PosixIniRewrite(const std::string &path, const IniRewrite &edit) {
    return MemoryStoreChange(path, [&](const std::string &bytes, std::string &out, bool &write) {
        if (bytes.size() > kIniMaxBytes) return false;
        const IniText text(bytes);
        IniSplice splice;
        switch (edit(text, splice)) {
            case IniEdit::kUnchanged:
                return true;
            case IniEdit::kChanged:
                out = text.Spliced(splice);
                write = true;
                return true;
            case IniEdit::kAbsent:
            case IniEdit::kRefused:
                break;
        }
        return false;
    });
}
