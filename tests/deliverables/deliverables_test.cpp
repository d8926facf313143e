#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The entries of a file's dynamic section that decide where it finds its libraries.
struct DynamicSection {
    std::vector<std::string> needed;       // NEEDED names
    std::vector<std::string> searchPaths;  // RPATH and RUNPATH values
};

// The text in brackets of a `readelf -d` line, as "[libc.so.6]".
std::string Bracketed(const std::string& line) {
    auto open = line.find('['), close = line.rfind(']');
    return open == std::string::npos || close == std::string::npos ? line : line.substr(open + 1, close - open - 1);
}

DynamicSection ReadDynamicSection(const fs::path& file) {
    DynamicSection section;
    const std::string command = "readelf -d '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    if (!out) throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out.get())) {
        const std::string line = buffer;
        if (line.find("(NEEDED)") != std::string::npos) section.needed.push_back(Bracketed(line));
        if (line.find("(RPATH)") != std::string::npos || line.find("(RUNPATH)") != std::string::npos)
            section.searchPaths.push_back(Bracketed(line));
    }
    return section;
}

}  // namespace

// Every library the build makes lands in the build's program folder; a
// deliverable that names one, or searches a folder for it, runs only there.
TEST(Deliverables, NameOnlySystemLibrariesAndSearchNoFolderOfTheirOwn) {
    const fs::path bin = TOLLMERE_BIN_DIR;
    for (const char* name : {"tollmere.so", "isapi-host", "varnholt"}) {
        SCOPED_TRACE(name);
        DynamicSection section = ReadDynamicSection(bin / name);
        EXPECT_FALSE(section.needed.empty()) << "readelf found no dynamic section";
        for (const std::string& library : section.needed)
            EXPECT_FALSE(fs::exists(bin / library)) << library << " is one of the project's own libraries";
        EXPECT_EQ(section.searchPaths, std::vector<std::string>{});
    }
}
