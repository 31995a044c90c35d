// INI files as the library reads and edits them, over the bytes of one file:
// the reading the Windows build gets from GetPrivateProfileStringW and the
// in-place edit it gets from WritePrivateProfileStringW. Pure text work: no
// system call, so the POSIX layer reads and writes files with it and the
// tools can read a file exactly as the library does.
//
// Reading
//  - Lines end at CR, LF or CRLF; a NUL ends the line's text. Every line is
//    trimmed of blanks (0x09-0x0D, 0x1A, 0x20).
//  - A line whose first character is '[' and that holds a later ']' is a
//    header; the name is the trimmed text up to the last ']'.
//  - Lines starting with ';' or '#' are comments. Other lines split at their
//    first '='; a line without '=' is ignored.
//  - Names match without regard to ASCII case, the names asked for trimmed
//    too. Only the first section of a name is searched, and the first key of
//    a name in it wins. Keys above the first header belong to no section.
//  - One pair of matching quotes (" or ') around the whole value is removed.
//  - Encodings: UTF-16LE or UTF-16BE with BOM, UTF-8 with BOM, UTF-8 without
//    BOM; a file without BOM that is not valid UTF-8 is Windows-1252, and a
//    byte outside UTF-8 in a file with the UTF-8 BOM is its Windows-1252
//    character.
//
// Editing replaces only the bytes of the old value, or inserts one new key
// line (after the section's last key line) or a new section at the end, and
// keeps every other byte, line ends and encoding included.
//
// Lines are counted from 1 as the reading splits them (CR, LF or CRLF end
// one line), so that messages about a file name the line a key stands on.
#ifndef QVRLANGW_TEXT_INI_TEXT_H
#define QVRLANGW_TEXT_INI_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

// Longest INI file read, or made by an edit, in bytes.
constexpr size_t kIniMaxBytes = size_t{64} * 1024 * 1024;

// What an edit made of the file.
enum class IniEdit {
    kChanged,    // new contents
    kUnchanged,  // the value was there already: nothing to write
    kAbsent,     // Replace: the key is not there: nothing to write
    kRefused,    // cannot be written: a name or value with a line break, a key
                 // that a new line could not hold, a file that would grow
                 // beyond kIniMaxBytes
};

// One change of the file's bytes: the `removed` bytes at byte `at` give way
// to `added`. Where only some of the old bytes differ from the new, the
// change covers just those, so that a write in place touches no more.
struct IniSplice {
    size_t at = 0;
    size_t removed = 0;
    std::string added;
    // Where the change replaces a value by a shorter one: `added` followed by
    // blanks up to `removed` bytes. It reads the same (a value's trailing
    // blanks are trimmed), at the file's old size. Empty otherwise.
    std::string padded;
};

// The contents of one INI file. Reading a key scans the file; Index() makes
// every later read a table lookup, for reading many keys of one file. An
// IniText is used by one thread at a time.
class IniText {
  public:
    explicit IniText(std::string bytes);
    ~IniText();
    IniText(const IniText &) = delete;
    IniText &operator=(const IniText &) = delete;

    // The value of `key` in `section`, cut to `limit` code units, into
    // `value`, and the line it stands on (from 1) into `*line` when `line` is
    // not null. False when the section or the key is absent.
    bool Find(const std::u16string &section, const std::u16string &key, size_t limit, std::u16string &value,
              size_t *line = nullptr) const;

    // The line (from 1) of the header of the section that Find searches for
    // `section`; 0 when there is none.
    size_t SectionLine(const std::u16string &section) const;

    // The change that makes `value` (written as given) the value of `key` in
    // `section`, the key or the section added when missing.
    IniEdit Set(const std::u16string &section, const std::u16string &key, const std::u16string &value,
                IniSplice &splice) const;
    // The same, as the file's whole new contents into `out` (kChanged only).
    IniEdit Set(const std::u16string &section, const std::u16string &key, const std::u16string &value,
                std::string &out) const;

    // The change that makes `value` the value of `key` in `section` where
    // that key exists; kAbsent when it does not, or when Find reads its value
    // as `absentValue` (the text that a reader with that default cannot tell
    // from a missing key). Adds nothing.
    IniEdit Replace(const std::u16string &section, const std::u16string &key, const std::u16string &value,
                    const std::u16string &absentValue, IniSplice &splice) const;

    // The file's bytes with `splice` made (`added`, not `padded`).
    std::string Spliced(const IniSplice &splice) const;

    // Notes where every key that Find can reach lies (one pass over the
    // file, no allocation per key). May throw std::bad_alloc.
    void Index();

    // Implementation (ini_text.cpp).
    struct Contents;
    struct KeyTable;

  private:
    std::unique_ptr<Contents> contents_;
    std::unique_ptr<KeyTable> keys_;
};

#endif
