#include "vk_menu/menu.h"

int main() { return vk_menu::main(); }
