#include "commands/check.h"

#include <algorithm>

#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "mlg_file.h"
#include "text_table.h"

namespace mlgtool {

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    MlgFile file(o.file);
    CheckReport report;
    const size_t head = static_cast<size_t>(std::min<uint64_t>(file.Size(), 8));
    if (file.TooLarge()) {
        report = CheckMlg(TooLargeImage(file.Size()), iniPtr);
    } else if (LooksLikeCsvSource(std::string(reinterpret_cast<const char *>(file.Read(0, head)), head))) {
        report = CheckSource(ReadCsvSource(ReadWholeFile(o.file), o.file, iniPtr), iniPtr);
    } else {
        mlgw::MlgScanner scanner(file);
        report = CheckMlg(scanner, iniPtr);
    }
    CheckFilter filter;
    filter.codes.insert(o.codes.begin(), o.codes.end());
    filter.skip.insert(o.skip.begin(), o.skip.end());
    filter.positions.insert(o.positions.begin(), o.positions.end());
    ApplyFilter(report, filter);
    WriteStandardOutput(o.format == "json" ? FormatCheckJson(report, o.file, file.Size())
                                           : FormatCheckText(report, o.file));
    return report.ExitStatus();
}

}  // namespace mlgtool
