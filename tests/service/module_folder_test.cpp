#include "module_folder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

using namespace tollmere;

namespace fs = std::filesystem;

// Any loadable object will do as a stand-in for the module: only its file
// name and folder matter here.
TEST(ModuleFolder, NamesTheFolderOfTheLoadedModuleWhateverTheCase) {
    EXPECT_EQ(FindTollmereModuleFolder(), "");

    TempFolder folder("module-folder");
    fs::path dir = folder.Folder();
    fs::copy_file(fs::path(TOLLMERE_BIN_DIR) / "test_extension.so", dir / "TollMere.SO",
                  fs::copy_options::overwrite_existing);
    void* handle = dlopen((dir / "TollMere.SO").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();

    EXPECT_EQ(FindTollmereModuleFolder(), fs::canonical(dir).string() + "/");

    dlclose(handle);
}
