// The page's chooser: a menu of the suite's programs, drawn as the
// launcher draws its own, for a link that names none.
#pragma once

namespace chooser {

// The launcher, the item, character and map editors: the number typed
// (1-4) is the exit status, and the page opens that program.
int main();

}  // namespace chooser
