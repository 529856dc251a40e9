// Child processes for tests: starting programs with a chosen environment, running tools to their
// end.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace test_support {

using Env = std::vector<std::string>;  // NAME=value entries

// This process's environment.
Env CurrentEnv();
// `env` with `name` replaced, or removed when `value` is nullopt.
Env WithVariable(Env env, const std::string& name, std::optional<std::string> value);

// Starts a program (found on this process's PATH unless the name has a slash) with stdin from
// /dev/null and stdout and stderr sent to files; returns its PID, or 0 when it did not start.
pid_t Spawn(const std::vector<std::string>& args, const Env& env,
            const std::string& outFile = "/dev/null", const std::string& errFile = "/dev/null");

struct Result {
    int status = -1;  // exit status, or -1 when it did not start or was killed
    std::string out;
};

// Runs a tool to its end, feeding `input` to its stdin and collecting its stdout.
Result Run(const std::vector<std::string>& args, const Env& env, const std::string& input = "");

// The program can be found on this process's PATH.
bool OnPath(const std::string& program);

// The status of a child once it has exited (128 + the signal when one ended it), polling for
// at most `seconds`; nullopt when it is still running.
std::optional<int> AwaitExit(pid_t pid, int seconds);

// Ends a child: SIGTERM, then SIGKILL if it lingers; sets `pid` to 0.
void End(pid_t& pid);

}  // namespace test_support
