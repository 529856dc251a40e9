// The help panel and its web link.
#include "blocker/blocker.h"
#include "blocker/home_page.h"
#include "ui/shell.h"

using namespace ui;

const char* const HelpText =
    "Rearrange the larger tiles to match the pattern of the smaller tiles on the right. All "
    "patterns can be completed, it just might take a little time.\r\n\r\nEnjoy!";

namespace {
// The part of an address after its last colon or backslash, as a file name is taken from a path.
std::string FileNamePart(const std::string& address) {
    const std::size_t cut = address.find_last_of(":\\");
    return cut == std::string::npos ? address : address.substr(cut + 1);
}
}  // namespace

std::string SiteAddress() {
    return *HomePage != '\0' ? std::string(HomePage) : ShippedFileAddress(HelpPageName);
}

std::string SiteName() { return *HomePage != '\0' ? HomePageHost : "the Tavra help page"; }

void TForm1::SpeedButton2Click(TObject*) {
    Label6->Caption = HelpText;
    Panel1->Visible = true;
}

void TForm1::SpeedButton3Click(TObject*) { Panel1->Visible = false; }

void TForm1::Panel1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Panel1->Visible = false;
}

void TForm1::Label7MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    const std::string address = SiteAddress();
    // The desktop may answer later than the press; the box comes up whenever it refuses.
    ShellOpen(address, [address] {
        Application->MessageBox("Failed to execute " + FileNamePart(address), "Error",
                                MB_ICONERROR);
    });
}
