// vkrun: runs a program of the suite on a headless screen and drives it
// with commands read from standard input, one a line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "harness.h"

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: vkrun [--seed N] [--real-time] [--timeout SECONDS] PROGRAM [ARGS...]\n");
    std::exit(2);
}

// Runs one command; false when it is unknown.
bool run(vk::Harness& h, const std::string& word, const std::string& arg) {
    if (word == "keys") h.keys(arg);
    else if (word == "burst") h.burst(arg);
    else if (word == "wait") h.wait();
    else if (word == "idle") h.idle(std::stoi(arg));
    else if (word == "text") std::cout << h.text();
    else if (word == "row") std::cout << h.row(std::stoi(arg)) << "\n";
    else if (word == "pixels") std::cout << h.pixels();
    else if (word == "palette") std::cout << h.palette();
    else if (word == "cursor") std::cout << h.cursor();
    else if (word == "trace") std::cout << h.trace();
    else if (word == "png") h.png(arg);
    else if (word == "status") std::cout << h.status() << "\n";
    else return false;
    std::cout.flush();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    vk::RunOptions options;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string opt = argv[i];
        if (opt == "--real-time") options.real_time = true;
        else if (opt == "--seed" && i + 1 < argc)
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (opt == "--timeout" && i + 1 < argc) options.timeout_s = std::strtod(argv[++i], nullptr);
        else usage();
    }
    if (i >= argc) usage();
    try {
        vk::Harness h(argv[i], std::vector<std::string>(argv + i + 1, argv + argc), options);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            const std::size_t sp = line.find(' ');
            const std::string word = line.substr(0, sp);
            const std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
            bool known = false;
            try {
                known = run(h, word, arg);
            } catch (const std::logic_error&) {  // a number argument that is not a number
                std::fprintf(stderr, "vkrun: %s needs a number: %s\n", word.c_str(), line.c_str());
                return 2;
            }
            if (!known) {
                std::fprintf(stderr, "vkrun: unknown command: %s\n", line.c_str());
                return 2;
            }
        }
    } catch (const vk::HarnessError& e) {
        std::fprintf(stderr, "vkrun: %s\n", e.what());
        return 2;
    }
    return 0;
}
