// The shell goes through the platform's opener.
#include "ui/shell.h"

#include "ui/application.h"

namespace ui {

bool ShellOpen(const std::string& address) { return Application->Platform().OpenAddress(address); }

}  // namespace ui
