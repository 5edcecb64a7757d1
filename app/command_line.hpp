#pragma once
#include <string>
#include <vector>

#include "app/dialogue.hpp"

namespace enfit {

// What the arguments of `enfit` ask for.
struct CommandLine {
  enum class Action { Dialogue, Fit, Help, Version, UsageError };
  Action action = Action::Dialogue;
  Answers answers;    // Fit: the run, with the method as the dialogue numbers it
  std::string error;  // UsageError: one line naming the problem
};

// No arguments keep the dialogue; otherwise the arguments (without the
// program name) must name a data file and give all three settings.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();

}  // namespace enfit
