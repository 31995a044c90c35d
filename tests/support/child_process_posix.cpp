// Child processes on POSIX systems: posix_spawn and waitpid.
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

extern char **environ;

namespace qvrtest {

namespace {

// A normal exit gives the exit code itself. A death by signal gives 128 plus the signal number, so
// signal 9 reads as 137.
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

std::string ProgramPath(const std::string &name) { return BinDir() + "/" + name; }

std::string SelfProgram() {
    char name[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty string.
    ssize_t n = readlink("/proc/self/exe", name, sizeof name - 1);
    return n > 0 ? std::string(name, static_cast<size_t>(n)) : std::string();
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args,
                           const ChildStreams &streams) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // These pointers refer into the strings of `all`, which must stay unchanged until the spawn
    // call has returned.
    for (std::string &a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.emptyInput) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!streams.output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, streams.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!streams.error.empty())
        posix_spawn_file_actions_addopen(&actions, 2, streams.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // A name without a slash is looked up in PATH. Only success sets `started_`, which Wait and
    // Running test before they use the pid.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        process_ = pid;
        started_ = true;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { Wait(); }

int ChildProcess::Wait() {
    if (started_ && !ended_) {
        int raw = 0;
        pid_t r;
        // A signal handled in this process can interrupt the wait, which is then simply repeated.
        while ((r = waitpid(static_cast<pid_t>(process_), &raw, 0)) < 0 && errno == EINTR) {
        }
        status_ = r < 0 ? -1 : StatusOf(raw);
        // A child can be reaped only once, so later calls answer from `status_`.
        ended_ = true;
    }
    return status_;
}

bool ChildProcess::Running() {
    if (!started_ || ended_) return false;
    int raw = 0;
    pid_t r = waitpid(static_cast<pid_t>(process_), &raw, WNOHANG);
    if (r == 0) return true;
    // A result other than 0 means the child was reaped here, so its status must be kept for Wait.
    status_ = r < 0 ? -1 : StatusOf(raw);
    ended_ = true;
    return false;
}

}  // namespace qvrtest
