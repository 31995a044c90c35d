/*
 * Runs a program to its end and returns its exit status with everything it wrote. The child reads
 * from /dev/null and writes to two files in the capture directory, which are read back only after
 * waitpid has returned, when the child's own output is complete. The file names are fixed, so runs
 * that overlap in time need separate directories.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "test_support.h"

extern char **environ;

namespace qvrtest {

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &captureDir) {
    const std::string outPath = captureDir + "/stdout", errPath = captureDir + "/stderr";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    ProgramResult r;
    // posix_spawnp returns an error number instead of setting errno; the defaults then report a
    // program that never started.
    if (rc != 0) return r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.started = true;
    // A child ended by a signal has no exit code and gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace qvrtest
