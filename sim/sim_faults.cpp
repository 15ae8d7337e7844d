// Faults on request: from the script, or drawn from the seed.
#include <limits>
#include <sstream>

#include "sim/fault_script.h"
#include "sim/sim_state.h"

namespace tarnell::sim {
using namespace tarnell::common;

namespace {

// Read both ways: Lookup turns a script's word into its kind, and FaultName turns a kind back into
// the name kept in the record, so a repeated name or kind would hide the later row.
const std::pair<const char*, FaultKind> kFaultNames[] = {
    {"retry", FaultKind::Retry},
    {"retry_blank", FaultKind::RetryBlank},
    {"dialog", FaultKind::UnknownDialog},
    {"event", FaultKind::EventChoice},
    {"freeze", FaultKind::Freeze},
    {"landscape", FaultKind::Landscape},
    {"wrongsize", FaultKind::WrongSize},
    {"corrupt", FaultKind::Corrupt},
    {"empty", FaultKind::Empty},
    {"hang", FaultKind::Hang},
    {"drop", FaultKind::Drop},
    {"gone", FaultKind::Gone},
    {"wipe", FaultKind::Wipe},
    {"endless", FaultKind::Endless},
    {"nowhere", FaultKind::Nowhere},
    {"die", FaultKind::Die},
    {"kill", FaultKind::Kill},
};

const std::pair<const char*, FaultTrigger> kTriggerNames[] = {
    {"capture", FaultTrigger::Capture}, {"command", FaultTrigger::Command}, {"battle", FaultTrigger::Battle},
    {"walk", FaultTrigger::Walk},       {"time", FaultTrigger::Time},       {"screen", FaultTrigger::Screen},
};

// The event choices the engine answers, one per event.
const char* const kEventChoices[] = {"blessing",   "DontBuyIt", "donthelp",         "adventurersbones",
                                     "buyNothing", "Nope",      "dontGiveAntitoxin"};

// Faults a seed may draw: each leaves the game playable once answered.
const FaultKind kRandomKinds[] = {FaultKind::Retry,       FaultKind::RetryBlank, FaultKind::UnknownDialog,
                                  FaultKind::EventChoice, FaultKind::Landscape,  FaultKind::WrongSize,
                                  FaultKind::Corrupt};

template <typename T, std::size_t N>
std::optional<T> Lookup(const std::pair<const char*, T> (&table)[N], const std::string& word) {
  for (const auto& [name, value] : table) {
    if (word == name) return value;
  }
  return std::nullopt;
}

// A line reads "kind trigger at", then options in any order: "drop command 5 times=2" drops the
// fifth command and the sixth. Any word that doesn't fit refuses the whole line; of a repeated
// option the last one counts.
std::optional<FaultEvent> ParseLine(const std::string& line) {
  std::istringstream in(line);
  std::string kind, trigger;
  FaultEvent event;
  if (!(in >> kind >> trigger >> event.at)) return std::nullopt;
  const auto k = Lookup(kFaultNames, kind);
  const auto t = Lookup(kTriggerNames, trigger);
  if (!k || !t || event.at < 0) return std::nullopt;
  event.kind = *k;
  event.trigger = *t;
  std::string option;
  while (in >> option) {
    const auto eq = option.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string name = option.substr(0, eq);
    try {
      if (name == "times") {
        event.times = std::stoi(option.substr(eq + 1));
      } else if (name == "seconds") {
        event.seconds = std::stod(option.substr(eq + 1));
      } else if (name == "on") {
        event.screen = option.substr(eq + 1);
      } else {
        return std::nullopt;
      }
    } catch (const std::exception&) {
      // stoi and stod throw on text that is no number or is out of range; here that refuses the
      // line like any other bad option.
      return std::nullopt;
    }
  }
  // A screen trigger needs a known label in "on=", because FireDue compares it with the screen
  // shown; the other triggers are refused if they carry one.
  if ((event.trigger == FaultTrigger::Screen) != IsScreenLabel(event.screen)) return std::nullopt;
  return event;
}

}  // namespace

// All or nothing: the first bad line ends the parse and is handed back in `error`, which stays
// untouched on success and may be null. An empty text gives an empty list, not a failure.
std::optional<std::vector<FaultEvent>> ParseFaultScript(const std::string& text, std::string* error) {
  std::vector<FaultEvent> events;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Counting "\r" as blank lets the empty lines of a file with Windows line ends be skipped too.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const auto event = ParseLine(line);
    if (!event) {
      if (error) *error = line;
      return std::nullopt;
    }
    events.push_back(*event);
  }
  return events;
}

std::string FaultName(FaultKind kind) {
  for (const auto& [name, value] : kFaultNames) {
    if (value == kind) return name;
  }
  return "?";
}

// The fault is recorded and announced before it takes effect, and also when it finds nothing to
// act on, such as a wipe outside a battle.
void State::Fire(const FaultEvent& fault) {
  record.faults.push_back(FaultName(fault.kind));
  if (options.fault_shown) options.fault_shown(record.faults.back());
  switch (fault.kind) {
    case FaultKind::Retry:
    case FaultKind::RetryBlank:
    case FaultKind::UnknownDialog:
      overlay = fault.kind == FaultKind::Retry        ? Overlay::Retry
                : fault.kind == FaultKind::RetryBlank ? Overlay::RetryBlank
                                                      : Overlay::UnknownDialog;
      break;
    case FaultKind::EventChoice:
      overlay = Overlay::EventChoice;
      // The remainder picks the entry: a draw of 12 over the seven choices gives 5, "Nope".
      event_choice = kEventChoices[random() % std::size(kEventChoices)];
      break;
    case FaultKind::Freeze:
      // Painted once, at this moment: captures repeat this picture while timed events go on behind
      // it and Advance drops the inputs that land.
      frozen_frame = Paint();
      frozen = true;
      break;
    case FaultKind::Landscape:
    case FaultKind::WrongSize:
    case FaultKind::Corrupt:
    case FaultKind::Empty:
      // There is one slot for capture faults, so a later one replaces what is left of an earlier
      // one. At least one capture is damaged, even with times=0.
      capture_fault = fault.kind;
      capture_fault_left = std::max(1, fault.times);
      break;
    case FaultKind::Hang:
    case FaultKind::Drop:
      command_fault = fault.kind;
      command_fault_left = std::max(1, fault.times);
      break;
    case FaultKind::Gone:
      gone_until = time + fault.seconds;
      break;
    case FaultKind::Wipe:
      if (battle) battle->wipe = true;
      break;
    case FaultKind::Endless:
      if (battle) battle->phases = std::numeric_limits<int>::max();
      break;
    case FaultKind::Nowhere:
      nowhere_next = true;
      break;
    case FaultKind::Die:
      // Only a mark; the next DeathFault, asked by a command or a capture, carries it out.
      dying = true;
      break;
    case FaultKind::Kill:
      ForceStop();
      break;
  }
}

// Shifts each trigger from "from now" to the counts since the game's start that FireDue compares.
// After 7 captures, "capture 1" becomes 8, which the next capture reaches. `options.faults` and
// `fired` grow together, as they share an index.
void State::Arm(const std::vector<FaultEvent>& faults) {
  for (FaultEvent fault : faults) {
    switch (fault.trigger) {
      case FaultTrigger::Capture:
        fault.at += record.captures;
        break;
      case FaultTrigger::Command:
        fault.at += commands;
        break;
      case FaultTrigger::Battle:
        fault.at += battles_started;
        break;
      case FaultTrigger::Walk:
        fault.at += walks;
        break;
      case FaultTrigger::Time:
        fault.at += time - start_time;
        break;
      case FaultTrigger::Screen:
        fault.at += shown[fault.screen];
        break;
    }
    options.faults.push_back(fault);
    fired.push_back(false);
  }
}

// Time faults are looked at whatever the trigger passed in, and with >=, since the clock moves in
// jumps. The others need the exact count, so each must be asked about at every step of its
// counter.
void State::FireDue(FaultTrigger trigger, int count, const std::string& screen_label) {
  for (std::size_t i = 0; i < options.faults.size(); ++i) {
    const FaultEvent& fault = options.faults[i];
    if (fired[i]) continue;
    const bool due = fault.trigger == FaultTrigger::Time
                         ? time - start_time >= fault.at
                         : fault.trigger == trigger && count == fault.at && fault.screen == screen_label;
    if (!due) continue;
    // Set before Fire, so that a FireDue reached from within it can't fire the same fault twice.
    fired[i] = true;
    Fire(fault);
  }
}

// Reports the death once, as Die; from then on the caller's check of `gone_until` answers Gone.
std::optional<SimTransport> State::DeathFault() {
  if (!dying) return std::nullopt;
  dying = false;
  // What is dead stays dead until something starts it again.
  gone_until = kNever;
  return SimTransport::Die;
}

void State::CaptureFaults() {
  FireDue(FaultTrigger::Time, 0);
  FireDue(FaultTrigger::Capture, record.captures);
  // Returns before any draw when the rate is zero, so a purely scripted game takes no random
  // numbers here.
  if (options.random_fault_rate <= 0) return;
  if (Chance() >= options.random_fault_rate) return;
  FaultEvent fault;
  fault.kind = kRandomKinds[random() % std::size(kRandomKinds)];
  Fire(fault);
}

// True means the command gets no answer and `transport` says why. Due faults fire first, so they
// already strike the command that triggers them; death outranks absence, and absence outranks a
// hang or drop, whose count is not used up meanwhile.
bool State::CommandFaults(SimTransport& transport) {
  ++commands;
  FireDue(FaultTrigger::Time, 0);
  FireDue(FaultTrigger::Command, commands);
  if (const auto death = DeathFault()) {
    transport = *death;
    return true;
  }
  if (time < gone_until) {
    transport = SimTransport::Gone;
    return true;
  }
  if (command_fault_left <= 0) return false;
  --command_fault_left;
  transport = command_fault == FaultKind::Hang ? SimTransport::Hang : SimTransport::Drop;
  return true;
}

}  // namespace tarnell::sim
