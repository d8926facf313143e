#include "module_folder.h"

#include "text_lines.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstdlib>

namespace {

// The folder of path when its file name is tollmere.so, else nothing.
bool FolderOfModule(const std::string& path, std::string& out) {
    size_t slash = path.rfind('/');
    std::string_view fileName = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    if (!SameTextIgnoringCase(fileName, "tollmere.so"))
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
    out = folder;
    return true;
}

int VisitObject(struct dl_phdr_info* info, size_t, void* data) {
    std::string path = info->dlpi_name ? info->dlpi_name : "";
    return FolderOfModule(path, *static_cast<std::string*>(data)) ? 1 : 0;
}

}  // namespace

std::string FindTollmereModuleFolder() {
    std::string folder;
    // Inside the module, its own file decides: a process may hold several
    // copies loaded from different folders, each with its own configuration.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&FindTollmereModuleFolder), &self) && self.dli_fname &&
        FolderOfModule(self.dli_fname, folder))
        return folder;
    dl_iterate_phdr(VisitObject, &folder);
    return folder;
}
