// Running another program from a test, as a user's shell would: arguments as
// separate strings, standard input empty, standard output and error caught.
// One implementation per platform (run_program_posix.cpp, _win32.cpp).
#ifndef QVR_TEST_RUN_PROGRAM_H
#define QVR_TEST_RUN_PROGRAM_H

#include <string>
#include <vector>

namespace qvrtest {

struct ProgramResult {
    bool started = false;  // false: the program could not be run at all
    int status = -1;       // its exit status; -1 when it did not exit normally
    std::string out, err;  // the bytes it wrote to standard output and error
};

// Runs `program` (a path, or a name looked up in PATH) with `args`, each
// passed to it as one argument whatever it holds (UTF-8), and waits for it.
// Its output goes through files in `captureDir`, which must exist.
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &captureDir);

}  // namespace qvrtest

#endif
