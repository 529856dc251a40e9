// Starting and ending child processes through posix_spawn, never through a shell.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/eventually.h"

extern char** environ;

namespace test_support {

namespace {

// argv and envp arrays over strings that live as long as this object.
struct Pointers {
    // Owns the strings; list points into their buffers, so storage must not grow or be reassigned
    // after construction.
    std::vector<std::string> storage;
    std::vector<char*> list;
    explicit Pointers(std::vector<std::string> strings) : storage(std::move(strings)) {
        for (std::string& s : storage) list.push_back(s.data());
        // The null entry ends the array, as posix_spawn requires for argv and envp.
        list.push_back(nullptr);
    }
    char** get() { return list.data(); }
};

}  // namespace

Env CurrentEnv() {
    Env env;
    // The environment block ends at a null entry.
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    return env;
}

Env WithVariable(Env env, const std::string& name, std::optional<std::string> value) {
    // A prefix test on "NAME=", so removing PATH drops every PATH=... entry but keeps PATHX=....
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
    if (value) env.push_back(name + "=" + *value);
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const Env& env, const std::string& outFile,
            const std::string& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of sharing the test's stdin.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    Pointers argv(args), envp(env);
    pid_t pid = 0;
    // posix_spawnp returns an error number on failure, and pid is then not to be relied on, so it
    // is reset to 0.
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.get(), envp.get()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Result Run(const std::vector<std::string>& args, const Env& env, const std::string& input) {
    Result result;
    int in[2], out[2];
    if (pipe(in) != 0) return result;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin and stdout become the pipe ends; closing the parent's ends in the child
    // lets it see end of file on stdin.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    Pointers argv(args), envp(env);
    pid_t pid = 0;
    const bool started =
        posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.get(), envp.get()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; otherwise reading out[0] would never see end of file,
    // since the parent would still hold a writer.
    close(in[0]);
    close(out[1]);
    if (started) {
        // Input is small or the tool writes nothing back, so writing it all first cannot block
        // both ends.
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = write(in[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    // Closing the write end signals end of input to the child.
    close(in[1]);
    char buffer[65536];
    ssize_t n;
    while (started && (n = read(out[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    // Status stays -1 unless the child exited normally.
    if (started && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    std::size_t begin = 0;
    // Using <= also tries the text after the last colon: "/a:/b" tries /a then /b, and an empty
    // PATH tries the program relative to the current folder.
    while (begin <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(begin, end - begin)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        begin = end + 1;
    }
    return false;
}

std::optional<int> AwaitExit(pid_t pid, int seconds) {
    std::optional<int> exit;
    Eventually(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) return false;
            // A child ended by a signal reports 128 plus it, so SIGTERM (15) gives 143.
            exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        seconds);
    return exit;
}

void End(pid_t& pid) {
    // kill with pid 0 would signal the whole process group, so non-positive pids are skipped.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // If the child is still running after 10 seconds, SIGKILL and a blocking waitpid end and reap
    // it.
    if (!AwaitExit(pid, 10)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

}  // namespace test_support
