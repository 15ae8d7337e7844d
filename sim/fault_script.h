#pragma once
// Faults the simulated game shows on request. A script line names a fault
// and when it fires; blank lines and lines starting with "#" are skipped:
//
//   retry     capture 12            network-error prompt with "retry"
//   retry_blank capture 14          the same with "retry_blank"
//   dialog    capture 30            a dialog no template knows (closed by the back key)
//   event     capture 40            an event choice ("blessing" ... "dontGiveAntitoxin")
//   freeze    capture 50            the game hangs: same picture, no input, until relaunched
//   landscape capture 60 times=2    captures turned to 1600 x 900
//   wrongsize capture 70            a 720 x 1280 capture
//   corrupt   capture 71            bytes that are no PNG
//   empty     capture 72            a capture of zero bytes
//   hang      command 20            the shell command never answers
//   drop      command 25            the connection drops during the command; it has no effect
//   gone      time 300 seconds=20   the device is unreachable for 20 s
//   wipe      battle 3              the party is wiped out in that battle
//   endless   battle 4              that battle never runs out of phases
//   nowhere   screen 1 on=inn       where the game goes next it shows a blank screen
//                                   that takes no input, until relaunched
//   die       capture 90            the device dies while it takes the capture: in
//                                   tarnell-sim the process ends at once (SIGKILL);
//                                   in-process the link resets and stays gone
//   kill      walk 3                the game's process ends (the launcher shows) halfway
//                                   through the third walk; relaunched, the party stands
//                                   where it was
//
// Triggers count from 1: the n-th capture, the n-th shell command, the n-th
// battle, the n-th walk on a dungeon map (at its halfway cell), the n-th time
// the game goes to the screen named by "on=" (a name of SimGame::ScreenName),
// or a time in seconds since the game was made.
// Faults armed while the game runs (SimGame::Arm) count from that moment.
#include <optional>
#include <string>
#include <vector>

namespace tarnell::sim {

enum class FaultKind {
  Retry,
  RetryBlank,
  UnknownDialog,
  EventChoice,
  Freeze,
  Landscape,
  WrongSize,
  Corrupt,
  Empty,
  Hang,
  Drop,
  Gone,
  Wipe,
  Endless,
  Nowhere,
  Die,
  Kill
};

enum class FaultTrigger { Capture, Command, Battle, Walk, Time, Screen };

struct FaultEvent {
  FaultKind kind = FaultKind::Retry;
  FaultTrigger trigger = FaultTrigger::Capture;
  double at = 0;            // count (from 1) or seconds
  int times = 1;            // consecutive captures or commands affected
  double seconds = 0;       // how long the device stays away ("gone")
  std::string screen = {};  // the screen of a screen trigger
};

// The script's faults in order, or absent with `error` set to the first bad line.
std::optional<std::vector<FaultEvent>> ParseFaultScript(const std::string& text,
                                                        std::string* error = nullptr);
// The word a script uses for a kind ("retry", "freeze", ...).
std::string FaultName(FaultKind kind);

}  // namespace tarnell::sim
