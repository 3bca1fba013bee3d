#include "vk_chp/vk_chp.h"

int main() { return vk_chp::main(); }
