// Saving the desktop program's settings (fourteen values, each written under
// the lock to the re-read file and renamed into place) against the floor of
// one durable replacement of the same file (temporary file, fsync, rename).
// Both run on the same disk, in a temporary folder.
#include "options.h"
#include "registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private settings folder for the run, holding a saved set of settings.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "settings-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        unsetenv("WARDENFELL_USER_REGISTRY_DIR");
        TOptions options;
        options.TollmereURLs() = {"http://a/tollmere.dll/soap/ITollmereService", "http://b/tollmere.dll/soap/ITollmereService"};
        options.SaveToRegistry();
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void BM_SaveSettings(benchmark::State& state) {
    Folder folder;
    TOptions options;
    for (auto _ : state)
        options.SaveToRegistry();
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorOneDurableReplace(benchmark::State& state) {
    Folder folder;
    fs::path file = HiveFilePath(HKEY_CURRENT_USER);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string content = text.str();
    std::string temp = file.string() + ".floor";
    for (auto _ : state) {
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || write(fd, content.data(), content.size()) != ssize_t(content.size()) || fsync(fd) != 0)
            state.SkipWithError("cannot write");
        close(fd);
        rename(temp.c_str(), file.c_str());
    }
}
BENCHMARK(BM_FloorOneDurableReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
