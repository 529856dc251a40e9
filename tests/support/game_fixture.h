// A running main window on the headless backend, for behaviour tests of the game.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/headless/headless_platform.h"
#include "ui/resources.h"
#include "ui/sysutils.h"

namespace testing_support {

// Draws taken from a script; once it runs dry, further draws are recorded as a failure.
class ScriptedRandom : public ui::RandomSource {
public:
    explicit ScriptedRandom(std::deque<int>* draws, int* seeds) : draws_(draws), seeds_(seeds) {}
    void Seed(std::uint64_t) override { ++*seeds_; }
    int Next(int range) override {
        if (draws_->empty()) {
            ADD_FAILURE() << "a random draw beyond the script";
            return 0;
        }
        const int v = draws_->front();
        draws_->pop_front();
        EXPECT_LT(v, range);
        return v;
    }

private:
    std::deque<int>* draws_;
    int* seeds_;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InstallResources(assets::ModuleResources());
        app = std::make_unique<ui::TApplication>(platform);
        app->Title = "Tavra";
    }
    void TearDown() override {
        app.reset();
        if (previousRandom) ui::SetRandomSource(std::move(previousRandom));
    }

    // Creates the main window (running its start-up game) and shows it.
    TForm1* Start() {
        form = app->CreateForm<TForm1>();
        form->Show();
        return form;
    }
    // Scripts every later random draw.
    void ScriptRandom(std::deque<int> values) {
        draws = std::move(values);
        previousRandom = ui::SetRandomSource(std::make_unique<ScriptedRandom>(&draws, &seeds));
    }

    platform::WindowId Main() const { return form->Window(); }
    std::vector<std::string> SoundNames() const {
        std::vector<std::string> names;
        for (const auto& s : platform.sounds) names.push_back(s.name);
        return names;
    }

    platform::HeadlessPlatform platform;
    std::unique_ptr<ui::TApplication> app;
    TForm1* form = nullptr;
    std::deque<int> draws;
    int seeds = 0;
    std::unique_ptr<ui::RandomSource> previousRandom;
};

}  // namespace testing_support
