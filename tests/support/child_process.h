// Child processes of a test: a helper program of the build, or the test
// program itself started again with arguments that tell it to play the child
// (the way a test sees what other processes make of the library's shared
// state). One class on both systems; child_process_<os>.cpp implements it.
#ifndef QVR_TESTS_SUPPORT_CHILD_PROCESS_H
#define QVR_TESTS_SUPPORT_CHILD_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace qvrtest {

// The file of program `name` of the build, beside the test programs
// ("<name>.exe" on Windows).
std::string ProgramPath(const std::string &name);
// The file of the running program.
std::string SelfProgram();

class ChildProcess {
  public:
    // Starts `program` (UTF-8 path) with `args` after its name; each argument
    // arrives whole, whatever blanks or quotes it holds. Started() tells
    // whether the process could be made.
    ChildProcess(const std::string &program, const std::vector<std::string> &args);
    // Waits for the process when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool Started() const { return started_; }
    // Waits for the end: the exit code, 128 + the signal number when a signal
    // ended it, -1 when it never started.
    int Wait();
    // Whether it still runs; once it has ended, Wait answers at once.
    bool Running();

  private:
    bool started_ = false;
    bool ended_ = false;
    intptr_t process_ = 0;  // the process handle (Windows) or id
    int status_ = -1;
};

}  // namespace qvrtest

#endif
