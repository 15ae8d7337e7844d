#pragma once
// Judging the probed candidates and choosing among them. Pure.
#include <optional>
#include <string>
#include <vector>

#include "device/detect/port_candidates.h"
#include "device/detect/probe.h"

namespace tarnell::device {

struct DetectedDevice {
  PortCandidate candidate;
  ProbeResult probe;
};

// Answers, shows the 900 x 1600 portrait screen and has the game.
bool Usable(const DetectedDevice& device);
// "可用", or what stands in the way and what to change.
std::string Verdict(const DetectedDevice& device);
// The screen as "900x1600", "-" when unknown; the game as "已安装", "未安装" or "-".
std::string ScreenText(const ProbeResult& probe);
std::string GameText(const ProbeResult& probe);
// Usable devices first, then the other answering ones, then the silent
// ones; the candidates' order within each.
std::vector<DetectedDevice> Ranked(std::vector<DetectedDevice> devices);
// The first usable device, absent when there is none.
std::optional<DetectedDevice> BestChoice(const std::vector<DetectedDevice>& devices);

}  // namespace tarnell::device
