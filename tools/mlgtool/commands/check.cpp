#include "commands/check.h"

#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "text_table.h"

namespace mlgtool {

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const mlgw::MlgImage image = ReadMlgImage(o.file);
    const CheckReport report = CheckMlg(image, ini ? &*ini : nullptr);
    WriteStandardOutput(o.format == "json" ? FormatCheckJson(report, o.file, image.size)
                                           : FormatCheckText(report, o.file));
    return report.ExitStatus();
}

}  // namespace mlgtool
