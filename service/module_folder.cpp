#include "module_folder.h"

#include "ascii_case.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstdlib>

using namespace platform::sysutils;

namespace tollmere {

namespace {

// The folder of `path` when its file name is tollmere.so in any case.
bool FolderOfModule(const std::string& path, std::string& result) {
    size_t slash = path.rfind('/');
    std::string_view fileName = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    if (!SameText(fileName, "tollmere.so"))
        return false;
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A module loaded by a relative path still names an absolute folder, so the
    // configuration file does not move when the current folder does.
    char resolved[PATH_MAX];
    if (!folder.empty() && realpath(folder.c_str(), resolved)) {
        folder = resolved;
        if (folder.back() != '/')
            folder += '/';
    }
    result = folder;
    return true;
}

int VisitObject(struct dl_phdr_info* info, size_t, void* data) {
    return FolderOfModule(info->dlpi_name ? info->dlpi_name : "", *static_cast<std::string*>(data)) ? 1 : 0;
}

}  // namespace

std::string FindTollmereModuleFolder() {
    std::string folder;
    // The copy this code runs in comes first: a process may hold several
    // copies of the module, each serving from its own folder.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&FindTollmereModuleFolder), &self) && self.dli_fname &&
        FolderOfModule(self.dli_fname, folder))
        return folder;
    dl_iterate_phdr(VisitObject, &folder);
    return folder;
}

}  // namespace tollmere
