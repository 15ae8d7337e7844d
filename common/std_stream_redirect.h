#pragma once

namespace tarnell::common {

// Redirection of the process's standard output and error at descriptor level:
// whatever the program, its libraries or its child processes write to
// descriptors 1 and 2 becomes DEBUG (output) and ERROR (error) records.

// Dups a pipe onto descriptors 1 and 2, each read by a thread of its own. Does
// nothing when already redirected. Restored automatically at exit.
void RedirectStandardStreams();
// Gives the process back its own descriptors 1 and 2; what the pipes still
// held is logged first. Does nothing when not redirected.
void RestoreStandardStreams();

// Where the process's own standard output and error are reachable right now
// (a saved duplicate while redirected). Borrowed: never close them.
int OwnStdoutFd();
int OwnStderrFd();

}  // namespace tarnell::common
