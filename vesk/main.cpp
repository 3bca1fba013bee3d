#include "vesk/vesk.h"

int main() { return vesk::vesk_main(); }
