// A program's exit in the browser returns to the program start that ran it
// (programs.cpp), as a process's exit returns to its parent's wait: the
// whole module must not end with it. No header of the C library is seen
// here, whose exit is declared as one that cannot throw.
#include "platform/web/program_exit.h"

extern "C" [[noreturn]] void exit(int status) { throw vk::web::ProgramExit{status}; }
