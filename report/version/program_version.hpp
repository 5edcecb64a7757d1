#pragma once
#include <string>

namespace enfit::report {

// Which program wrote an output: its name, its version and the commit of the
// source it was built from ("unknown" when it was not built from a git
// checkout). Two builds of the same tree give the same three.
struct ProgramVersion {
  std::string name;
  std::string version;
  std::string commit;
};

const ProgramVersion& ThisProgram();

// "enfit-report 1.1.0 (commit 0123456789ab)": the heading of every output.
std::string VersionLine();

}  // namespace enfit::report
