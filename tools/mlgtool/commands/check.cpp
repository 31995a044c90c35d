#include "commands/check.h"

#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "mlg_file.h"

namespace mlgtool {

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    MlgFile file(o.file);
    CheckReport report;
    if (file.TooLarge()) {
        report = CheckMlg(TooLargeImage(file.Size()), iniPtr);
    } else {
        mlgw::MlgScanner scanner(file);
        report = CheckMlg(scanner, iniPtr);
    }
    WriteStandardOutput(o.format == "json" ? FormatCheckJson(report, o.file, file.Size())
                                           : FormatCheckText(report, o.file));
    return report.ExitStatus();
}

}  // namespace mlgtool
