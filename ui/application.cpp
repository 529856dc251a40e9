// The message loop: timers from the monotonic clock, routing of events to forms and modal boxes.
#include "ui/application.h"

#include <algorithm>

#include "ui/message_dialog.h"
#include "ui/timer.h"

namespace ui {

TApplication* Application = nullptr;

TApplication::TApplication(platform::Platform& platform) : platform_(platform) {
    Application = this;
}

TApplication::~TApplication() {
    // Forms go first, in reverse order, while the platform and this object still stand.
    while (!forms_.empty()) forms_.pop_back();
    if (Application == this) Application = nullptr;
}

void TApplication::AddTimer(TTimer* timer) { timers_.push_back(timer); }

void TApplication::RemoveTimer(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

bool TApplication::Terminated() const { return mainForm_ == nullptr || mainForm_->Closed(); }

void TApplication::Terminate() {
    if (mainForm_ != nullptr) mainForm_->Close();
}

std::optional<std::uint64_t> TApplication::NextTimerDue() const {
    std::optional<std::uint64_t> next;
    for (const TTimer* t : timers_)
        if (t->Active() && (!next || t->Due() < *next)) next = t->Due();
    return next;
}

void TApplication::FireDueTimers() {
    const std::uint64_t now = platform_.MonotonicMs();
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
    FireDueTimers();
    RepaintAll();
    std::optional<std::uint64_t> deadline = NextTimerDue();
    if (!block) deadline = platform_.MonotonicMs();
    std::optional<platform::Event> event = platform_.WaitEvent(deadline);
    if (!event) return false;
    Route(*event);
    return true;
}

void TApplication::ProcessMessages() {
    while (Step(false)) {
    }
    FireDueTimers();
    RepaintAll();
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    mainForm_->Show();
    while (!Terminated()) Step(true);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption,
                             unsigned flags) {
    MessageDialog dialog(platform_, caption, text, (flags & MB_ICONERROR) != 0,
                         mainForm_ != nullptr ? mainForm_->Window() : 0);
    modals_.push_back(&dialog);
    while (!dialog.Done() && !Terminated()) Step(true);
    modals_.pop_back();
    return IDOK;
}

void ShowMessage(const std::string& text) {
    Application->MessageBox(text, Application->Title, MB_OK);
}

}  // namespace ui
