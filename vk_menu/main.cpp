#include "menu.h"

int main() { vk_menu::menu(); }
