#include "itemtab/itemtab.h"

int main() { return itemtab::itemtab_main(); }
