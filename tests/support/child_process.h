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

// Where a child's standard streams go: files (UTF-8 paths), made anew or
// emptied; an empty name leaves that stream the test's own. `emptyInput`
// gives it an empty standard input instead of the test's.
struct ChildStreams {
    std::string output, error;
    bool emptyInput = false;
};

class ChildProcess {
  public:
    // Starts `program` (UTF-8 path; on POSIX a bare name is looked up in
    // PATH) with `args` after its name; each argument arrives whole, whatever
    // blanks or quotes it holds. Started() tells whether the process could
    // be made.
    ChildProcess(const std::string &program, const std::vector<std::string> &args,
                 const ChildStreams &streams = ChildStreams());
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

class TempDir;

// A program run to its end as a user's shell would run it: standard input
// empty, standard output and error caught (through files in `capture`).
struct ProgramResult {
    bool started = false;  // false: the program could not be run at all
    int status = -1;       // as ChildProcess::Wait gives it
    std::string out, err;  // the bytes written to standard output and error
};
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const TempDir &capture);

}  // namespace qvrtest

#endif
