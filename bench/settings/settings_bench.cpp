// Saving the desktop program's settings (fourteen values in one locked change
// of the re-read file) against the floor of one durable replacement of the
// same file: temporary file written and synced, renamed over it, folder synced.
// Both run on the same disk, in a temporary folder, in the same run; the goal
// is one save within twice the floor.
#include "options.h"
#include "registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

using namespace platform::registry;
using namespace varnholt;

namespace fs = std::filesystem;

namespace {

constexpr const char* kSave = "BM_SaveSettings";
constexpr const char* kFloor = "BM_FloorOneDurableReplace";
constexpr double kGoal = 2.0;  // times the floor

// A private settings folder for the run, holding a saved set of settings.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "settings-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        setenv("WARDENFELL_USER_REGISTRY_DIR", path.c_str(), 1);
        TOptions options;
        options.TollmereURLs() = {"http://a/tollmere.dll/soap/ITollmereService", "http://b/tollmere.dll/soap/ITollmereService"};
        options.SetTollmerePassword("secret");
        options.SetProxyPassword("proxy secret");
        options.SaveToRegistry();
    }
    ~Folder() { fs::remove_all(path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path path;
};

void BM_SaveSettings(benchmark::State& state) {
    Folder folder;
    TOptions options;
    for (auto _ : state)
        options.SaveToRegistry();
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

bool ReplaceDurably(const std::string& content, const std::string& temp, const fs::path& file) {
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && write(fd, content.data(), content.size()) == ssize_t(content.size()) && fsync(fd) == 0;
    ok = fd >= 0 && close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), file.c_str()) == 0;
    int dir = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    return ok;
}

void BM_FloorOneDurableReplace(benchmark::State& state) {
    Folder folder;
    fs::path file = HiveFilePath(HKEY_CURRENT_USER);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    const std::string content = text.str();
    const std::string temp = file.string() + ".floor";
    for (auto _ : state)
        if (!ReplaceDurably(content, temp, file))
            state.SkipWithError("cannot replace the file");
}
BENCHMARK(BM_FloorOneDurableReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console table, then the save's cost in floors against the goal.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!ms_.count(kSave) || !ms_.count(kFloor))
            return;
        double ratio = ms_[kSave] / ms_[kFloor];
        std::printf("\none save: %.3f ms; one durable replacement (floor): %.3f ms; save/floor %.2f "
                    "(goal at most %.1f: %s)\n",
                    ms_[kSave], ms_[kFloor], ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
