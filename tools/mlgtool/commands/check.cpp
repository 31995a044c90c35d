#include "commands/check.h"

#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "text_table.h"

namespace mlgtool {

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    CheckReport report;
    uint64_t size = 0;
    if (FileSize(o.file) >= mlgw::kMaxFileSize) {
        const mlgw::MlgImage image = ReadMlgImage(o.file);  // refused unread
        report = CheckMlg(image, iniPtr);
        size = image.size;
    } else {
        const std::string bytes = ReadWholeFile(o.file);
        size = bytes.size();
        report = LooksLikeCsvSource(bytes)
                     ? CheckSource(ReadCsvSource(bytes, o.file, iniPtr), iniPtr)
                     : CheckMlg(mlgw::ParseMlg(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), iniPtr);
    }
    CheckFilter filter;
    filter.codes.insert(o.codes.begin(), o.codes.end());
    filter.skip.insert(o.skip.begin(), o.skip.end());
    filter.positions.insert(o.positions.begin(), o.positions.end());
    ApplyFilter(report, filter);
    WriteStandardOutput(o.format == "json" ? FormatCheckJson(report, o.file, size) : FormatCheckText(report, o.file));
    return report.ExitStatus();
}

}  // namespace mlgtool
