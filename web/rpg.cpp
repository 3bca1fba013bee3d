// The RPG family's module: the item, character and map editors, each run
// by the page as a new process would run it, and the page's chooser, which
// a link without a program opens.
#include "chartab/chartab.h"
#include "itemtab/itemtab.h"
#include "mapedit/mapedit.h"
#include "rpgkit/map_file.h"
#include "rpgkit/roster.h"
#include "web/chooser.h"
#include "web/driver.h"
#include "web/rpg_files.h"

namespace {

using vk::web::Fresh;
using vk::web::fresh;
using vk::web::Program;

// Each program's plain tables, laid back as a new process finds them; the
// toolkit's map and roster tables with the map editor, which holds them.
const Fresh item_globals[] = {fresh(itemtab::item), fresh(itemtab::ni),   fresh(itemtab::itcpy), fresh(itemtab::ban),
                              fresh(itemtab::sol),  fresh(itemtab::doko), fresh(itemtab::dore),  {nullptr, 0}};
const Fresh chr_globals[] = {fresh(chartab::ch),   fresh(chartab::ban), fresh(chartab::sol),   fresh(chartab::doko),
                             fresh(chartab::dore), fresh(chartab::k),   fresh(chartab::itcpy), {nullptr, 0}};
const Fresh map_globals[] = {
    fresh(rpgkit::ch),    fresh(rpgkit::map),      fresh(rpgkit::mono),   fresh(rpgkit::map_cr),
    fresh(rpgkit::warp),  fresh(mapedit::ban),     fresh(mapedit::pen),   fresh(mapedit::cx),
    fresh(mapedit::cy),   fresh(mapedit::vx),      fresh(mapedit::vy),    fresh(mapedit::noted),
    fresh(mapedit::grid), fresh(mapedit::marking), fresh(mapedit::saved), {nullptr, 0}};

const Program programs[] = {
    {"chooser", chooser::main, nullptr},
    {"itemtab", itemtab::main, item_globals},
    {"chartab", chartab::main, chr_globals},
    {"mapedit", mapedit::main, map_globals},
};

}  // namespace

int main() {
    vk::web::family(programs, std::size(programs), "chooser", rpg::file_checks, rpg::file_check_count);
    return 0;
}
