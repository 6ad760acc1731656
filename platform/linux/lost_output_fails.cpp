// Linked by the Linux build of a program that checks every write of its
// output: output lost at the exit fails its run too.
#include "personality.h"

bool program_fails_on_lost_output() { return true; }
