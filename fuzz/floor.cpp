// The floor of mlgtool's fuzz targets: the library a target's command reads
// its input with, called on the same inputs with nothing else around it,
// in the same build (ASan+UBSan, so that the library's allocations take the
// same allocator), without libFuzzer and without coverage. A target's
// executions per second over this program's files per second (on the
// target's corpus) say how far the target is from the cost of reading its
// input at all.
//
//   fuzz_floor po|xliff|csv|mlg SECONDS DIR...
//     po     libgettextpo's po_file_read of each file, from a file in memory
//            (/dev/shm), as po-import reads it, then po_file_free
//     xliff  libxml2's xmlCtxtReadMemory with mlgtool's options
//     csv    libcsv's csv_parse and csv_fini with mlgtool's options, callbacks
//            that keep nothing
//     mlg    mlgwriter's reader over the bytes after byte 0 (check_mlg's
//            input): the header and every block with its texts, up to the
//            first whose table entry lies past the end, as check reads them
// The files of the directories are read in turn, again and again, for
// SECONDS; the program prints files per second.
#include <csetjmp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <csv.h>
#include <gettext-po.h>
#include <libxml/parser.h>

#include "fuzz_support.h"
#include "mlg_reader.h"

namespace fs = std::filesystem;

namespace {

std::jmp_buf g_fatal;

// As mlgtool's handler: a fatal report ends the call.
void OnError(int severity, po_message_t, const char *, size_t, size_t, int, const char *) {
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(g_fatal, 1);
}
void OnError2(int severity, po_message_t, const char *, size_t, size_t, int, const char *, po_message_t,
              const char *, size_t, size_t, int, const char *) {
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(g_fatal, 1);
}
const struct po_xerror_handler kHandler = {OnError, OnError2};

void ReadPo(const std::string &path) {
    po_file_t file = nullptr;
    if (setjmp(g_fatal) == 0) file = po_file_read(path.c_str(), &kHandler);
    if (file != nullptr) po_file_free(file);
}

void ReadXml(const std::string &bytes) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) abort();
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    if (doc != nullptr) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
}

void OnField(void *, size_t, void *count) { ++*static_cast<size_t *>(count); }
void OnRecord(int, void *count) { ++*static_cast<size_t *>(count); }

void ReadCsv(const std::string &bytes) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0) abort();
    size_t count = 0;
    if (csv_parse(&parser, bytes.data(), bytes.size(), OnField, OnRecord, &count) == bytes.size())
        csv_fini(&parser, OnField, OnRecord, &count);
    csv_free(&parser);
}

void ReadMlg(const std::string &bytes) {
    if (bytes.empty()) return;
    mlgw::MlgMemoryBytes file(reinterpret_cast<const uint8_t *>(bytes.data()) + 1, bytes.size() - 1);
    mlgw::MlgScanner scanner(file);
    std::vector<mlgw::MlgFault> faults = scanner.Header().faults;
    if (scanner.Header().hasBound)
        for (uint32_t p = 0; p <= scanner.Header().bound; ++p)
            if (!scanner.Block(static_cast<uint16_t>(p), true, faults).hasEntry) break;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s po|xliff|csv|mlg SECONDS DIR...\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const double seconds = atof(argv[2]);
    std::vector<std::string> inputs;
    for (int i = 3; i < argc; ++i) {
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(argv[i], ec)) {
            std::string bytes;
            if (entry.is_regular_file(ec) && qvrfuzz::ReadBytes(entry.path().string(), bytes)) inputs.push_back(bytes);
        }
    }
    if (inputs.empty()) {
        fprintf(stderr, "no files\n");
        return 2;
    }
    std::string dir;
    std::vector<std::string> paths;
    if (mode == "po") {
        dir = qvrfuzz::MakeWorkDirectory("floor");
        for (size_t i = 0; i < inputs.size(); ++i) {
            paths.push_back(qvrfuzz::Join(dir, std::to_string(i).c_str()));
            if (!qvrfuzz::WriteBytes(paths.back(), inputs[i].data(), inputs[i].size())) abort();
        }
    } else if (mode != "xliff" && mode != "csv" && mode != "mlg") {
        fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    xmlInitParser();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    size_t done = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            if (mode == "po") ReadPo(paths[i]);
            else if (mode == "xliff") ReadXml(inputs[i]);
            else if (mode == "csv") ReadCsv(inputs[i]);
            else ReadMlg(inputs[i]);
        }
        done += inputs.size();
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    for (const std::string &path : paths) qvrfuzz::RemovePath(path);
    if (!dir.empty()) qvrfuzz::RemoveDir(dir);
    printf("%s: %zu files, %.0f files/s\n", mode.c_str(), inputs.size(), double(done) / elapsed);
    fflush(stdout);  // libgettextpo's leaks end the program in LeakSanitizer's report
    return 0;
}
