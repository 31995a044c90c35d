// The file route, the message box, giving the processor away.
#include <sched.h>
#include <stdio.h>

#include <string>

#include "platform/platform.h"
#include "text/utf8.h"

// Files open by their wide path, which here means UTF-8, the file system's
// own bytes (PosixPathBytes).
int PlatWideFileOpen(void) { return 1; }

namespace {

// The bytes to show for `text`: a file name as the bytes it stands for, and
// what no byte stands for as U+FFFD.
std::string Shown(const QvrWChar *text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    std::string out;
    if (!TextUtf16ToUtf8(text, n, TextInvalid::kBytes, out)) {
        out.clear();
        TextUtf16ToUtf8(text, n, TextInvalid::kReplace, out);
    }
    return out;
}

}  // namespace

void PlatMessageBox(const QvrWChar *text, const QvrWChar *caption) {
    try {
        fprintf(stderr, "[%s] %s\n", Shown(caption).c_str(), Shown(text).c_str());
    } catch (...) {
        // Out of memory: nothing is shown.
    }
    fflush(stderr);
}

void PlatYield(void) { sched_yield(); }
