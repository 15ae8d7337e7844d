#pragma once

namespace tarnell::common {

// The unwinding signals of a run. Neither derives from std::exception, so
// a handler for real failures never swallows them by accident.

// Raised at the end of every game restart; caught by RestartableSequenceExecution
// (and by ScreenShot for the restart it starts itself on a landscape frame).
struct RestartSignal {};

// Ends the worker at once on the time-leap screen; no sequence catches it,
// only the worker's top level.
struct WorkerEndSignal {};

// Ends a run that recovery cannot help, once the reason is logged; no
// sequence or primitive catches it, only the worker's top level.
struct RunStopSignal {};

}  // namespace tarnell::common
