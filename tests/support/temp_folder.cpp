/*
 * Makes a uniquely named folder with mkdtemp from the stem plus six X's and keeps its canonical
 * path. The destructor removes the folder recursively and ignores errors.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& stem) {
    std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    folder_ = fs::canonical(pattern).string();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void TempFolder::EmptyBut(const std::string& keep) const {
    for (const auto& entry : fs::directory_iterator(folder_)) {
        // Only top-level entries whose name equals keep survive; a removal error throws here,
        // unlike in the destructor.
        if (entry.path().filename() != keep) fs::remove_all(entry.path());
    }
}
