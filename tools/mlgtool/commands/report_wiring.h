// The command line of mlgtool report (commands/report.h runs it).
#ifndef MLGTOOL_COMMANDS_REPORT_WIRING_H
#define MLGTOOL_COMMANDS_REPORT_WIRING_H

#include "command_line.h"

namespace mlgtool {

void WireReport(CommandLine &line);

}  // namespace mlgtool

#endif
