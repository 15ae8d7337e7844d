#pragma once

namespace tarnell::tests {

// Moves this process into new user and network namespaces where only the
// loopback interface is up, so the program under test (and its update check)
// can reach nothing beyond this machine. Call while the process has one
// thread; false when the system does not allow it.
bool EnterLoopbackOnlyNamespace();

// In a program linked with `tarnell_e2e_main`: whether its main() got into
// such a namespace. Tests skip themselves when it did not.
bool InLoopbackOnlyNamespace();

}  // namespace tarnell::tests
