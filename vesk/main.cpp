#include "vesk/vesk.h"

int main() { return vesk::main(); }
