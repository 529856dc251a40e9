// The message loop: timers from the monotonic clock, routing of events to forms and modal boxes.
#include "ui/application.h"

#include <algorithm>

#include "ui/message_dialog.h"
#include "ui/timer.h"
#include "ui/titled_platform.h"

namespace ui {

TApplication* Application = nullptr;

TApplication::TApplication(platform::Platform& platform)
    : platform_(&platform), random_(MakeClockSeededRandom()), previous_(Application) {
    Application = this;
    if (platform.WantsTitleBars()) {
        titleBars_ = std::make_unique<TitledPlatform>(platform);
        platform_ = titleBars_.get();
    }
}

std::unique_ptr<RandomSource> TApplication::SetRandomSource(std::unique_ptr<RandomSource> source) {
    std::swap(random_, source);
    return source;
}

TApplication::~TApplication() {
    // Forms go first, in reverse order, while the platform and this object still stand.
    while (!forms_.empty()) forms_.pop_back();
    if (Application == this) Application = previous_;
}

void TApplication::AddTimer(TTimer* timer) { timers_.push_back(timer); }

void TApplication::RemoveTimer(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

// A failure ends the run even before the main form stands (a form's controls measure text as
// they are made).
bool TApplication::Terminated() const {
    return !failure_.empty() || mainForm_ == nullptr || mainForm_->Closed();
}

void TApplication::Terminate() {
    if (mainForm_ != nullptr) mainForm_->Close();
}

void TApplication::Fail(const std::string& reason) {
    if (failure_.empty()) failure_ = reason;
    Terminate();
}

void TApplication::OpenAddress(const std::string& address, std::function<void()> failed) {
    if (platform_->OpenAddress(address)) {
        openFailed_ = std::move(failed);
    } else if (failed) {
        failed();
    }
}

std::optional<std::uint64_t> TApplication::NextTimerDue() const {
    std::optional<std::uint64_t> next;
    for (const TTimer* t : timers_)
        if (t->Active() && (!next || t->Due() < *next)) next = t->Due();
    return next;
}

void TApplication::FireDueTimers() {
    const std::uint64_t now = platform_->MonotonicMs();
    // A handler may stop or start timers, so look again after each one.
    for (bool fired = true; fired;) {
        fired = false;
        for (TTimer* t : std::vector<TTimer*>(timers_)) {
            if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
            if (t->Active() && t->Due() <= now) {
                t->Fire(now);
                fired = true;
            }
        }
    }
}

void TApplication::RepaintAll() {
    for (auto& form : forms_) form->Update();
    for (MessageDialog* dialog : modals_) dialog->Update();
}

void TApplication::Route(const platform::Event& event) {
    // A quit ends every loop, the modal boxes' included.
    if (event.type == platform::EventType::Quit) {
        Terminate();
        return;
    }
    if (event.type == platform::EventType::Failed) {
        const std::string reason = platform_->Failure();
        Fail(reason.empty() ? "the window system failed" : reason);
        return;
    }
    // Reported once no box is open, as the desktop's own answer would have been.
    if (event.type == platform::EventType::OpenFailed) {
        if (!reportingOpenFailure_) openFailureDue_ = true;
        return;
    }
    // The newest modal box takes input; the windows below it take none.
    if (!modals_.empty()) {
        MessageDialog* top = modals_.back();
        if (event.window == top->Window()) top->HandleEvent(event);
        return;
    }
    for (auto& form : forms_)
        if (form->Window() == event.window && !form->Closed()) form->HandleEvent(event);
}

bool TApplication::Step(bool block) {
    while (modals_.empty() && openFailureDue_ && !Terminated()) {
        openFailureDue_ = false;
        if (openFailed_) {
            const std::function<void()> failed = openFailed_;  // it may open the address again
            reportingOpenFailure_ = true;
            failed();
            reportingOpenFailure_ = false;
        }
    }
    if (Terminated()) return false;  // ended meanwhile: no more waiting
    FireDueTimers();
    RepaintAll();
    std::optional<std::uint64_t> deadline = NextTimerDue();
    if (!block) deadline = platform_->MonotonicMs();
    std::optional<platform::Event> event = platform_->WaitEvent(deadline);
    if (!event) return false;
    Route(*event);
    return true;
}

void TApplication::ProcessMessages() {
    while (Step(false)) {}
    FireDueTimers();
    RepaintAll();
}

void TApplication::Run() {
    if (mainForm_ == nullptr || !failure_.empty()) return;
    mainForm_->Show();
    while (!Terminated()) Step(true);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageDialog dialog(*platform_, caption, text, (flags & MB_ICONERROR) != 0,
                         mainForm_ != nullptr ? mainForm_->Window() : 0);
    if (dialog.Window() == 0) {
        // A box that cannot be shown could never be answered: the program would be wedged.
        Fail("cannot create the message box \"" + caption + "\"");
        return IDOK;
    }
    // The box takes the mouse: a press that opened it never sees its release.
    for (auto& form : forms_) form->CancelMouse();
    modals_.push_back(&dialog);
    while (!dialog.Done() && !Terminated()) Step(true);
    modals_.pop_back();
    return IDOK;
}

void ShowMessage(const std::string& text) {
    Application->MessageBox(text, Application->Title, MB_OK);
}

}  // namespace ui
