#pragma once
// The program from its command line to its end: the backends chosen once, the
// machine services started, then the station's start-up and runs.

namespace quarne {
int RunProgram(int argc, char** argv);
}
