#include "module_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace fs = std::filesystem;

// Any loadable object will do as a stand-in for the module: only its file
// name and folder matter here.
TEST(ModuleFolder, NamesTheFolderOfTheLoadedModuleWhateverTheCase) {
    EXPECT_EQ(FindTollmereModuleFolder(), "");

    fs::path dir = fs::temp_directory_path() / ("module-folder-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(TOLLMERE_BIN_DIR) / "test_extension.so", dir / "TollMere.SO",
                  fs::copy_options::overwrite_existing);
    void* handle = dlopen((dir / "TollMere.SO").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();

    EXPECT_EQ(FindTollmereModuleFolder(), fs::canonical(dir).string() + "/");

    dlclose(handle);
    fs::remove_all(dir);
}
