// Everything an end-to-end test uses: the harness and its units, and the shared test tools.
#pragma once

#include "audio.h"
#include "harness.h"
#include "screen.h"
#include "solving.h"
#include "support/eventually.h"
#include "support/files.h"
#include "support/process.h"
#include "x_server.h"

namespace e2e {

namespace fs = std::filesystem;
using test_support::AwaitExit;
using test_support::CurrentEnv;
using test_support::End;
using test_support::Env;
using test_support::OnPath;
using test_support::ReadFile;
using test_support::Result;
using test_support::Run;
using test_support::Spawn;
using test_support::TempDir;
using test_support::WithVariable;

template <typename Condition>
bool Eventually(Condition condition, int seconds = 30) {
    return test_support::Eventually(condition, seconds, kPollMs);
}

}  // namespace e2e
