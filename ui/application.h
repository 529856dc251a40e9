// The application: its forms, timers and message loop, and the modal message box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/form.h"
#include "ui/picture.h"
#include "ui/resources.h"
#include "ui/sysutils.h"

namespace ui {

class TTimer;

// Message box flags, as the desktop's message box takes them.
constexpr unsigned MB_OK = 0x0, MB_ICONERROR = 0x10;
constexpr int IDOK = 1;

// The application is the program's whole world: besides its forms, timers and loop it holds
// what would otherwise be process-wide (the resource table, the random source, the decoded
// pictures), so that each test starts from a fresh one. The free functions of the class
// library (Random, FindResource...) reach it through Application.
class TApplication {
public:
    // The platform comes first and outlives the application: timers, pictures and text reach
    // it from the start. Where it wants title bars drawn, the application draws them.
    explicit TApplication(platform::Platform& platform);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;

    // Creates a form; the first one created is the main form. Its OnCreate runs last.
    template <class T>
    T* CreateForm() {
        auto form = std::make_unique<T>(nullptr);
        T* raw = form.get();
        forms_.push_back(std::move(form));
        if (mainForm_ == nullptr) mainForm_ = raw;
        if (raw->OnCreate) raw->OnCreate(raw);
        return raw;
    }

    // Shows the main form and handles events until it closes.
    void Run();
    // Handles every pending event and due timer without waiting, then repaints.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const;
    // Ends the program with a failure: every loop ends, and the reason stays for the caller of
    // Run to report; the first reason is kept. A backend's Failed event comes here with the
    // backend's reason. The widget layer writes nothing itself. Empty while nothing failed.
    void Fail(const std::string& reason);
    const std::string& Failure() const { return failure_; }

    // Hands an address to the desktop's opener without waiting for it; `failed` runs at once
    // when it cannot be started, or later from the message loop (once no message box is open)
    // when the opener reports a failure.
    void OpenAddress(const std::string& address, std::function<void()> failed);

    // A modal message box in its own window; returns IDOK when it is dismissed. The main
    // window stays painted and its timers keep ticking, but it takes no input meanwhile.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    platform::Platform& Platform() { return *platform_; }
    double Now() { return platform_->LocalDateTime(); }

    // Timers register themselves.
    void AddTimer(TTimer* timer);
    void RemoveTimer(TTimer* timer);
    std::uint64_t MonotonicMs() { return platform_->MonotonicMs(); }

    // The program's embedded files, searched by FindResource.
    void InstallResources(std::span<const Resource> table) { resources_ = table; }
    std::span<const Resource> Resources() const { return resources_; }
    // Pictures decoded once and shared.
    PictureCache& Pictures() { return pictures_; }
    // The generator behind Random and Randomize; SetRandomSource returns the one it replaced.
    RandomSource& Randomness() { return *random_; }
    std::unique_ptr<RandomSource> SetRandomSource(std::unique_ptr<RandomSource> source);

private:
    friend class MessageDialog;
    // One turn of the loop: fire due timers, repaint, wait for one event (up to the next timer
    // when `block`, not at all otherwise), and route it. False when nothing came.
    bool Step(bool block);
    void FireDueTimers();
    void RepaintAll();
    std::optional<std::uint64_t> NextTimerDue() const;
    void Route(const platform::Event& event);

    platform::Platform* platform_;
    std::unique_ptr<platform::Platform> titleBars_;  // in front of the backend, where it wants them
    std::span<const Resource> resources_;
    PictureCache pictures_;
    std::unique_ptr<RandomSource> random_;
    TApplication* previous_;  // the current application before this one
    std::vector<std::unique_ptr<TCustomForm>> forms_;
    TCustomForm* mainForm_ = nullptr;
    std::vector<TTimer*> timers_;
    std::vector<class MessageDialog*> modals_;
    std::string failure_;
    std::function<void()> openFailed_;  // of the latest address handed on
    // One report for the failures that come while one is due or being shown: they are about the
    // same address, and a box for each would only pile up.
    bool openFailureDue_ = false;
    bool reportingOpenFailure_ = false;
};

// The current application, as the class library has it: the newest one; when it ends, the one
// before it is current again.
extern TApplication* Application;

// A message box captioned with the application title, no icon and one OK button.
void ShowMessage(const std::string& text);

}  // namespace ui
