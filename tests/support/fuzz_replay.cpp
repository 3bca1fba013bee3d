// The normal build has no libFuzzer: this main feeds every file of a
// harness's corpus (or the files named) to its entry point, so each input
// that ever broke it is tried again by `make test`. A broken property
// aborts; the input's name, told before it runs, says which one.
// Usage: NAME_replay CORPUS_FOLDER | FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int a = 1; a < argc; ++a) {
        if (std::filesystem::is_directory(argv[a])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[a]))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[a]);
        }
    }
    std::sort(inputs.begin(), inputs.end());  // the same order every run
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs to replay\n", argv[0]);
        return 1;
    }
    // All read first: a harness may change folders, and a name may be relative.
    std::vector<std::string> contents;
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 1;
        }
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::fprintf(stderr, "replaying %s\n", inputs[i].filename().c_str());
        const std::string& bytes = contents[i];
        if (LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0) {
            std::fprintf(stderr, "%s: %s was refused\n", argv[0], inputs[i].c_str());
            return 1;
        }
    }
    std::printf("%zu inputs replayed, every property held\n", inputs.size());
    return 0;
}
