// The command line of mlgtool get (commands/get.h runs it).
#ifndef MLGTOOL_COMMANDS_GET_WIRING_H
#define MLGTOOL_COMMANDS_GET_WIRING_H

#include "command_line.h"

namespace mlgtool {

void WireGet(CommandLine &line);

}  // namespace mlgtool

#endif
