// The tone run that the benchmark plays and measures back: a lead-in, the
// steps of 4, 5 and 10 ms that are measured, and a tail.
#pragma once

struct ToneStep {
    int hertz;
    int ms;
};

constexpr ToneStep tone_steps[] = {{500, 20}, {2000, 4}, {1000, 5},  {3000, 10}, {1000, 4}, {2000, 5},  {1000, 10},
                                   {3000, 4}, {2000, 5}, {3000, 10}, {2000, 4},  {3000, 5}, {2000, 10}, {500, 20}};
