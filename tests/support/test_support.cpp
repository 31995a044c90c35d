// The parts of the test support that are the same everywhere; the rest is in
// test_support_<os>.cpp.
#include "test_support.h"

#include <cstdio>
#include <stdexcept>

#include "child_process.h"

namespace qvrtest {

// Converts test data between UTF-8 and UTF-16, moves whole files to and from byte strings, and
// runs a child program with its output captured. Files are opened through OpenStream, which takes
// a UTF-8 path on each platform. RunProgram joins the parts: the child writes its two streams into
// files of a TempDir, and ReadFile collects them after the child has ended.
WString FromUtf8(const std::string &s) {
    WString out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        // The length is checked before the continuation bytes are read, so a sequence cut off at
        // the end of the string throws instead of reading past it.
        if (i + n > s.size()) throw std::runtime_error("bad UTF-8 in test data");
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        // Characters above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<QvrWChar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<QvrWChar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<QvrWChar>(cp));
        }
    }
    return out;
}

std::string ToUtf8(const WString &w) {
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t cp = static_cast<uint16_t>(w[i]);
        // Two units are joined only when a high surrogate is followed by a low one. A lone
        // surrogate goes through the three-byte branch below, so 0xD800 becomes ED A0 80.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() &&
            static_cast<uint16_t>(w[i + 1]) >= 0xDC00 && static_cast<uint16_t>(w[i + 1]) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint16_t>(w[i + 1]) - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

void WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = OpenStream(path, "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string ReadFile(const std::string &path) {
    FILE *f = OpenStream(path, "rb");
    // A file that cannot be opened gives the same result as an empty one; use FileExists to tell
    // them apart.
    if (!f) return std::string();
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const TempDir &capture) {
    ChildStreams streams;
    streams.output = capture.Path("stdout");
    streams.error = capture.Path("stderr");
    streams.emptyInput = true;
    ProgramResult r;
    {
        // The inner block ends the child object before the captured files are read.
        ChildProcess child(program, args, streams);
        r.started = child.Started();
        // Without a start there is no output to read, and the caller sees started as false.
        if (!r.started) return r;
        r.status = child.Wait();
    }
    r.out = ReadFile(streams.output);
    r.err = ReadFile(streams.error);
    return r;
}

}  // namespace qvrtest
