#include "control/program.h"

int main(int argc, char** argv) { return quarne::RunProgram(argc, argv); }
