#include "app/program.hpp"

int main() { return enfit::RunProgram(); }
