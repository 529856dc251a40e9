// Keeps a late X error about a window that is already gone from ending the program.
#pragma once

namespace platform::sdl {

// Installs, once, an X error handler in front of SDL's: a BadWindow from sending an event to
// a window that was just destroyed (SDL wakes its event wait that way) is ignored; any other
// error goes on to the handler that was there before.
void TolerateLateWindowErrors();

}  // namespace platform::sdl
