// Undo and redo: each edit keeps the tables as they were before it and the
// cell it was made on, so a step back puts both back.
#include <deque>

#include "mapedit/mapedit.h"

namespace mapedit {

chizu saved;

namespace {

struct Step {
    chizu tables;
    int16_t x, y;
};

std::deque<Step> done, undone;

// Swaps the tables with a step's, from one list to the other; the cursor
// goes to the step's cell.
bool step(std::deque<Step>& from, std::deque<Step>& to) {
    if (from.empty()) return false;
    to.push_back({take(), from.back().x, from.back().y});
    put(from.back().tables);
    cx = from.back().x;
    cy = from.back().y;
    from.pop_back();
    return true;
}

}  // namespace

void remember(const chizu& before) {
    done.push_back({before, cx, cy});
    if (done.size() > history_size) done.pop_front();
    undone.clear();
}

bool undo() { return step(done, undone); }
bool redo() { return step(undone, done); }

void forget() {
    done.clear();
    undone.clear();
}

bool changed() { return first_difference(take(), saved) >= 0; }

}  // namespace mapedit
