// The puzzle family's module: the launcher, the game and the chip editor,
// each run by the page or by the launcher's program start.
#include "vesk/vesk.h"
#include "vk_chp/vk_chp.h"
#include "vk_menu/menu.h"
#include "web/driver.h"
#include "web/puzzle_files.h"

namespace {

using vk::web::Fresh;
using vk::web::fresh;
using vk::web::Program;

// Each program's plain tables, laid back as a new process finds them.
const Fresh menu_globals[] = {fresh(vk_menu::k), {nullptr, 0}};
const Fresh vesk_globals[] = {fresh(vesk::vesk),  fresh(vesk::c_vesk), fresh(vesk::tokuten),
                              fresh(vesk::p_cnt), fresh(vesk::c_pint), {nullptr, 0}};
const Fresh chp_globals[] = {fresh(vk_chp::c_b), fresh(vk_chp::p_ban), fresh(vk_chp::iro),    fresh(vk_chp::x),
                             fresh(vk_chp::y),   fresh(vk_chp::rgb),   fresh(vk_chp::c_idou), fresh(vk_chp::moto),
                             fresh(vk_chp::ato), fresh(vk_chp::pban),  {nullptr, 0}};

const Program programs[] = {
    {"vk_menu", vk_menu::main, menu_globals},
    {"vesk", vesk::main, vesk_globals},
    {"vk_chp", vk_chp::main, chp_globals},
};

}  // namespace

int main() {
    vk::web::family(programs, std::size(programs), "vk_menu", puzzle::file_checks, puzzle::file_check_count);
    return 0;
}
