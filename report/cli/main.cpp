#include <iostream>

#include "report/cli/report_command.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return enfit::report::RunReport(args, std::cout, std::cerr);
}
