// A C++ host as a downstream project writes it with the C++ layer: it
// includes the installed QVRlangW.hpp (C++11, which includes QVRlangW.h and
// QVRlangW_plural.h), links the installed library and reads texts of the
// sample (examples/sample) whole, in two languages, wide and ANSI, and puts
// an argument into one. The sample's QVRLANG.INI lies beside the library;
// the MLG file is the first argument. Says "host: ok" or names what differed
// and exits with 1.
#include "QVRlangW.hpp"

#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>

static int Fail(const char *what) {
    printf("host: %s\n", what);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 2) return Fail("usage: host_cpp FILE.mlg");
    qvr::String path;
    for (const char *p = argv[1]; *p != 0; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) return Fail("the MLG path must be ASCII");
        path += static_cast<QvrWChar>(*p);
    }
    qvr::Handle made;
    if (!made.valid()) return Fail("no handle");
    qvr::Handle h(std::move(made));
    if (!h.setFile(path)) return Fail("setFile");
    if (!h.setLanguage(1031)) return Fail("setLanguage 1031 (is QVRLANG.INI beside the library?)");
    if (h.language() != 1031) return Fail("language");
    static const QvrWChar german[] = {0xD6, '&', 'f', 'f', 'n', 'e', 'n', '.', '.', '.', 0};
    if (h.text(2) != german) return Fail("text 2 in German");
    if (h.ansi(2) != "\xD6&ffnen...") return Fail("ANSI text 2");
    if (!h.setLanguage(1041)) return Fail("setLanguage 1041");
    static const QvrWChar japanese[] = {0x30D5, 0x30A1, 0x30A4, 0x30EB, '(', '&', 'F', ')', 0};
    if (h.text(1) != japanese) return Fail("text 1 in Japanese");
    qvr::String missing;
    if (h.text(9999, missing) || !missing.empty()) return Fail("a text that is not there");
    static const QvrWChar pattern[] = {'{', '0', '}', ' ', '%', '1', 0};
    static const QvrWChar expected[] = {'4', '2', ' ', '%', '1', 0};
    if (qvr::Format(qvr::Placeholders::brace, pattern, 42) != expected) return Fail("Format");
    if (qvr::PluralCategoryFor(1049, 21) != qvr::PluralCategory::one ||
        qvr::PluralCategoryFor(1049, 12) != qvr::PluralCategory::many)
        return Fail("the plural rules of Russian");
    h.reset();
    if (h.valid()) return Fail("reset");
    printf("host: ok (C++ layer) %s\n", QVRLANGW_VERSION_STRING);
    return 0;
}
