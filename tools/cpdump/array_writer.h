// How the dumpers write their C++ arrays: numbers, comma-separated, in lines
// of at most 100 columns, to standard output.
#ifndef CPDUMP_ARRAY_WRITER_H
#define CPDUMP_ARRAY_WRITER_H

#include <cstdio>
#include <cstring>

class ArrayWriter {
  public:
    void Item(unsigned value, bool hex = false) {
        char text[16];
        std::snprintf(text, sizeof text, hex ? "0x%04X," : "%u,", value);
        const size_t length = std::strlen(text);
        if (column_ != 0 && column_ + 1 + length > 100) Break();
        std::printf("%s%s", column_ == 0 ? "    " : " ", text);
        column_ += (column_ == 0 ? 4 : 1) + length;
    }
    // Ends the line, if one is begun.
    void Break() {
        if (column_ != 0) std::printf("\n");
        column_ = 0;
    }

  private:
    size_t column_ = 0;
};

#endif
