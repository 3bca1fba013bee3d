#include "mapedit/mapedit.h"

int main() { return mapedit::main(); }
