// The shell goes through the platform's opener.
#include "ui/shell.h"

#include "ui/application.h"

namespace ui {

void ShellOpen(const std::string& address, std::function<void()> failed) {
    Application->OpenAddress(address, std::move(failed));
}

std::string ShippedFileAddress(const std::string& name) {
    return Application->Platform().ShippedFileAddress(name);
}

}  // namespace ui
