// A small test form on the headless backend, built in the test rather than taken from the game.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_platform.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace ui_test {

// Sets a fixed caption, a 200 x 120 client area and a known background colour in the constructor,
// so every test that reads pixels starts from the same form.
class TestForm : public ui::TForm {
public:
    explicit TestForm(ui::TComponent* owner) : ui::TForm(owner) {
        Caption = "Test";
        ClientWidth = 200;
        ClientHeight = 120;
        Color = ui::RGB(10, 20, 30);
    }
};

// Each test gets a fresh headless platform, application and form from SetUp. The platform is
// declared before app, so it is destroyed after the application that was built on it.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<ui::TApplication>(platform);
        app->Title = "Test app";
        form = app->CreateForm<TestForm>();
    }

    template <class T>
    T* Add(ui::TWinControl* parent, int l, int t, int w, int h) {
        // The form is the owner and the parent is set separately, so a control placed inside a
        // panel still has the form as its owner.
        auto* c = ui::Create<T>(form);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        return c;
    }
    // Reads the form's own frame, not the platform's window copy.
    ui::TColor PixelAt(int x, int y) const { return form->Frame().Pixel(x, y); }
    platform::WindowId Main() const { return form->Window(); }

    platform::HeadlessPlatform platform;
    std::unique_ptr<ui::TApplication> app;
    TestForm* form = nullptr;
};

}  // namespace ui_test
