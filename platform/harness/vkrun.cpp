// vkrun: runs a program of the suite on a headless screen and drives it
// with commands read from standard input, one a line.
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands.h"
#include "harness.h"
#include "platform/command_line.h"

namespace {

// For a wrong command line: text to standard error and status 2, while --help prints to standard
// output and ends with 0.
[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: vkrun [--seed N] [--real-time] [--timeout SECONDS] PROGRAM [ARGS...]\n");
    std::exit(2);
}

const char* const help_text = R"(Usage: vkrun [--seed N] [--real-time] [--timeout SECONDS] PROGRAM [ARGS...]
Runs PROGRAM, a program of the Vesk suite (a path, or a name in vkrun's own
folder), on a screen without a window, and drives it with commands read from
standard input, one a line:

  keys TEXT    types the keys, each when the program waits for one; {Up}
               {Down} {Left} {Right} {Enter} {Esc} {BS} {Space} {Tab} name
               keys, {KP0}-{KP9} {KP-} {KP/} {KP*} {KP+} {KP=} {KP,} {KP.}
               the keypad's
  burst TEXT   queues all the keys at once
  wait         until the program waits for a key, or has ended
  idle MS      lets MS milliseconds pass with no key, then waits
  text, row N  prints the text screen, or one row (1-25), as UTF-8
  pixels, palette, cursor, trace
               prints the shown page, the colours, the text cursor, the
               tones and pauses since the last trace
  png FILE     writes the screen as the window shows it
  status       prints running, waiting or exited N
  click X Y    a click of the left button at pixel X Y of the 640x400
               screen; click X Y right, of the right button
  drag X1 Y1 X2 Y2
               the left button pressed at X1 Y1, moved to X2 Y2, released
  wheel N      the wheel turned N notches (positive away from you) where
               the mouse was last; wheel N shift, with Shift held
               (the mouse reaches only a program that reads it: mapedit)
  title        prints what a window's title would say: the program's name
               ("* " before it while it holds unsaved edits), and after " - "
               a held quit key or the last save's notice while it shows;
               an empty line once the program has ended

  --seed N            the programs' random seed
  --real-time         pauses take their real time (else time is virtual)
  --timeout SECONDS   how long wait waits (10; inf for ever)
  --help, --version   show this, or the version, and end

Exit status: 0 when every command ran; 2 with a message when one is unknown
or wrong, wait times out, the program ended before keys, or it cannot be
started. More: man vkrun
)";

// Thrown by whole and seconds and caught in main's option loop, where the option's name is known
// for the message.
struct NotANumber {};

// The whole text as a whole number, else NotANumber: "4x" is not 4.
template <typename T>
T whole(const std::string& text) {
    T v{};
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Three ways to fail: no text, no number or one too large for T, and characters left over. For
    // the unsigned seed, "-1" fails too, as from_chars takes a minus sign only for signed types.
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) throw NotANumber{};
    return v;
}

// Seconds, "inf" among them; one too large to count means no limit.
double seconds(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, because strtod then stops at the closing zero just as it does
    // after a good number. NaN needs one as well, since v < 0 is false for it. "1.5s" fails on the
    // s left over; "inf" passes and later means no limit.
    if (text.empty() || *end != '\0' || std::isnan(v) || v < 0) throw NotANumber{};
    return v;
}

// Carries out one parsed command. Which fields of c matter depends on the verb, and parse_command
// has already checked their ranges.
void run(vk::Harness& h, const vk::Command& c) {
    switch (c.verb) {
        case vk::Verb::keys: h.keys(c.text); break;
        case vk::Verb::burst: h.burst(c.text); break;
        case vk::Verb::wait: h.wait(); break;
        case vk::Verb::idle: h.idle(c.number); break;
        case vk::Verb::text: std::cout << h.text(); break;
        // A line end is added here and for status and title, which return a bare line.
        case vk::Verb::row: std::cout << h.row(c.number) << "\n"; break;
        case vk::Verb::pixels: std::cout << h.pixels(); break;
        case vk::Verb::palette: std::cout << h.palette(); break;
        case vk::Verb::cursor: std::cout << h.cursor(); break;
        case vk::Verb::trace: std::cout << h.trace(); break;
        case vk::Verb::png: h.png(c.text); break;
        case vk::Verb::status: std::cout << h.status() << "\n"; break;
        case vk::Verb::click: h.click(c.at[0], c.at[1], c.other); break;
        case vk::Verb::drag: h.drag(c.at[0], c.at[1], c.at[2], c.at[3]); break;
        case vk::Verb::wheel: h.wheel(c.number, c.other); break;
        case vk::Verb::title: std::cout << h.title() << "\n"; break;
    }
    // Whoever feeds the commands can read the answer before sending the next one. Flushing also
    // makes a failed write show in the state of std::cout, which main tests after each command.
    std::cout.flush();
}

}  // namespace

int main(int argc, char** argv) {
    vk::RunOptions options;
    int i = 1;
    // Options end at the first argument without a leading dash, the program; what follows is
    // passed on to it, dashes and all.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string opt = argv[i];
        try {
            if (opt == "--help" || opt == "--version") {
                // The temporary string lives until printf has returned, so its c_str stays valid
                // for the call.
                std::printf("%s", opt == "--help" ? help_text : (vk::version_line("vkrun") + "\n").c_str());
                return 0;
            }
            if (opt == "--real-time") options.real_time = true;
            else if (opt == "--seed" && i + 1 < argc) options.seed = whole<unsigned>(argv[++i]);
            else if (opt == "--timeout" && i + 1 < argc) options.timeout_s = seconds(argv[++i]);
            else usage();
        } catch (const NotANumber&) {
            // The index has already moved on to the value, so argv[i] is the text refused while
            // opt still names the option.
            std::fprintf(stderr, "vkrun: %s needs a number: %s\n", opt.c_str(), argv[i]);
            return 2;
        }
    }
    if (i >= argc) usage();
    // By default the signal would end vkrun on the spot, without the Harness destructor that ends
    // the program.
    std::signal(SIGPIPE, SIG_IGN);  // a closed output is seen as a failed write
    try {
        // Lives inside the try block, so leaving it by end of input, return or exception runs the
        // destructor and ends a program still running. On an exception that happens before the
        // message below is printed.
        vk::Harness h(argv[i], std::vector<std::string>(argv + i + 1, argv + argc), options);
        std::string line;
        while (std::getline(std::cin, line)) {
            // Accepts scripts with CR LF line ends; otherwise the CR would stick to the last
            // argument.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Just empty lines are skipped. A line of blanks goes to parse_command, finds no word
            // there and is an error.
            if (line.empty()) continue;
            // Lines are parsed one by one as they come, so the commands before a wrong line have
            // already taken effect when it stops the run.
            run(h, vk::parse_command(line));
            if (!std::cout) {
                std::fprintf(stderr, "vkrun: the output was closed; the program is ended\n");
                return 2;
            }
        }
    } catch (const std::exception& e) {  // a line that is no command, the driver's failures, a screen not made
        std::fprintf(stderr, "vkrun: %s\n", e.what());
        return 2;
    }
    // Reached at the end of input with all commands carried out; the program's own exit status
    // plays no part and is read with the status command.
    return 0;
}
