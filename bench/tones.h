// Tone timing through the whole audio path, read back from SDL's disk
// driver, in samples of the stream it wrote: the short steps of a tone run,
// and one long tone of the game's count-up after a removal.
#pragma once

#include <string>
#include <vector>

#include "session.h"

namespace vkbench {

struct ToneFigures {
    int rate = 0;
    std::vector<double> step_ms;   // each measured step of 4, 5 and 10 ms
    double step_worst_ms = 0;      // the largest error of a step
    int countup_steps = 0;         // the count-up's steps of 35 ms
    double countup_posted_ms = 0;  // from its first sound to its nosound, as the game posted them
    double countup_ms = 0;         // its tone as heard in the stream
    std::string failure;           // why a part could not be measured
};

ToneFigures measure_tones(const vk::xtest::Xvfb& x, const fs::path& data, const fs::path& work);

}  // namespace vkbench
