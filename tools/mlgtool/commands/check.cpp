#include "commands/check.h"

#include <algorithm>

#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "mlg_file.h"
#include "text_table.h"

namespace mlgtool {

CheckReport CheckFile(const std::string &path, const IniConfig *ini, uint64_t *size) {
    MlgFile file(path);
    if (size) *size = file.Size();
    const size_t head = static_cast<size_t>(std::min<uint64_t>(file.Size(), kCsvSniffBytes));
    if (file.TooLarge()) return CheckMlg(TooLargeImage(file.Size()), ini);
    if (LooksLikeCsvSource(std::string(reinterpret_cast<const char *>(file.Read(0, head)), head)))
        return CheckSource(ReadCsvSource(ReadWholeFile(path), path, ini), ini);
    mlgw::MlgScanner scanner(file);
    return CheckMlg(scanner, ini);
}

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    uint64_t size = 0;
    CheckReport report = CheckFile(o.file, ini ? &*ini : nullptr, &size);
    CheckFilter filter;
    filter.codes.insert(o.codes.begin(), o.codes.end());
    filter.skip.insert(o.skip.begin(), o.skip.end());
    filter.positions.insert(o.positions.begin(), o.positions.end());
    ApplyFilter(report, filter);
    WriteStandardOutput(o.format == "json" ? FormatCheckJson(report, o.file, size)
                                           : FormatCheckText(report, o.file));
    return report.ExitStatus();
}

}  // namespace mlgtool
