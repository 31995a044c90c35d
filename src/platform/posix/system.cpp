// Version query, the message box, giving the processor away.
#include <sched.h>
#include <stdio.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_text.h"

int PlatVersion(uint32_t *platformId, uint32_t *majorVersion) {
    // Answer as a current NT system would, so that files open by their wide
    // path, which here means UTF-8, the file system's own bytes.
    *platformId = 2;
    *majorVersion = 10;
    return 1;
}

void PlatMessageBox(const PlatChar *text, const PlatChar *caption) {
    std::string utf8Text, utf8Caption;
    PosixFromUtf16(text, "UTF-8", utf8Text);
    PosixFromUtf16(caption, "UTF-8", utf8Caption);
    fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
    fflush(stderr);
}

void PlatYield(void) { sched_yield(); }
