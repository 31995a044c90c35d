#include "commands/get_wiring.h"

#include "commands/get.h"

namespace mlgtool {

void WireGet(CommandLine &line) {
    GetOptions &o = line.Command("get", "Print one text as UTF-8 (reads the file, writes nothing)", RunGet);
    line.Option("FILE", o.file, "MLG file").Required().Type("MLG");
    line.Option("NUMBER", o.number, "text number").Required().Range(0, 65535);
    line.Option("--lang", o.position, "language position (default 0)").Type("POSITION").Range(0, 65535);
}

}  // namespace mlgtool
