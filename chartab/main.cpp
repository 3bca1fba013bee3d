#include "chartab/chartab.h"

int main() { return chartab::main(); }
