#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The entries of a file's dynamic section that decide where it finds its libraries.
struct DynamicSection {
    std::vector<std::string> needed;       // NEEDED names
    std::vector<std::string> searchPaths;  // RPATH and RUNPATH values
};

// The lines a command writes, with its errors among them.
std::vector<std::string> OutputLines(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!out) throw std::runtime_error("cannot run " + command);
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out.get())) lines.emplace_back(buffer);
    return lines;
}

// The text in brackets of a `readelf -d` line, as "[libc.so.6]".
std::string Bracketed(const std::string& line) {
    auto open = line.find('['), close = line.rfind(']');
    return open == std::string::npos || close == std::string::npos ? line : line.substr(open + 1, close - open - 1);
}

DynamicSection ReadDynamicSection(const fs::path& file) {
    DynamicSection section;
    for (const std::string& line : OutputLines("readelf -d '" + file.string() + "'")) {
        if (line.find("(NEEDED)") != std::string::npos) section.needed.push_back(Bracketed(line));
        if (line.find("(RPATH)") != std::string::npos || line.find("(RUNPATH)") != std::string::npos)
            section.searchPaths.push_back(Bracketed(line));
    }
    return section;
}

// The names of the symbols the file defines for others to bind to.
std::vector<std::string> ExportedNames(const fs::path& file) {
    std::vector<std::string> names;
    for (const std::string& line : OutputLines("nm -D --defined-only '" + file.string() + "'")) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        names.push_back(name.empty() ? line : name);
    }
    return names;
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

// The layers linked into the module stay its own: a host or another module
// loaded beside it binds to nothing but the extension's three entry points
// and the hook by which a test hands the module its clock.
TEST(Deliverables, TheModuleExportsOnlyTheExtensionEntryPointsAndItsTestHook) {
    EXPECT_EQ(ExportedNames(fs::path(TOLLMERE_BIN_DIR) / "tollmere.so"),
              (std::vector<std::string>{"GetExtensionVersion", "HttpExtensionProc", "TEST_UseClock",
                                        "TerminateExtension"}));
}
