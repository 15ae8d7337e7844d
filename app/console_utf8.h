#pragma once
// The program writes UTF-8; a Windows console shows its own code page unless told.
namespace tarnell::app {

// Makes the console (when there is one) show UTF-8 output; nothing to do elsewhere.
void UseUtf8Console();

}  // namespace tarnell::app
