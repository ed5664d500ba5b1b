// Runs a fuzz target over files and directories of inputs, for builds without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Each target source defines this function, so a replay build links this main with exactly one of
// them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

bool replay(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // The result is ignored because a broken invariant aborts the process inside the target;
    // returning at all means the input passed. An empty file is replayed too, with size 0.
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("-"))
            continue; // libFuzzer options, meaningless here
        const std::filesystem::path path(argument);
        if (std::filesystem::is_directory(path)) {
            // Only the directory's own regular files are replayed; subdirectories are not entered.
            for (const auto &entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    // replay stands left of && so that one unreadable file does not stop the later
                    // ones from running.
                    ok = replay(entry.path()) && ok;
                    ++inputs;
                }
            }
        } else {
            ok = replay(path) && ok;
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    // A run without inputs fails, so an empty corpus directory cannot pass unnoticed.
    return ok && inputs > 0 ? 0 : 1;
}
