// Exits 0 when every file named on the command line is well-formed JSON,
// 1 otherwise, naming the first file that is not.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file || !nlohmann::json::accept(file)) {
      std::cerr << "json_check: " << argv[i] << " is not well-formed JSON\n";
      return 1;
    }
  }
  return 0;
}
