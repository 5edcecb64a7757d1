#include "report/version/program_version.hpp"

// Only this file sees the generated header, so a new commit recompiles one
// file and nothing else.
#include "enfit_build_info.hpp"

namespace enfit::report {

const ProgramVersion& ThisProgram() {
  static const ProgramVersion program{"enfit-report", ENFIT_PROGRAM_VERSION, ENFIT_SOURCE_COMMIT};
  return program;
}

std::string VersionLine() {
  const ProgramVersion& p = ThisProgram();
  return p.name + " " + p.version + " (commit " + p.commit + ")";
}

}  // namespace enfit::report
