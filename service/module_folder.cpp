#include "module_folder.h"

#include "text_lines.h"

#include <link.h>
#include <climits>
#include <cstdlib>

namespace {

int VisitObject(struct dl_phdr_info* info, size_t, void* data) {
    std::string path = info->dlpi_name ? info->dlpi_name : "";
    size_t slash = path.rfind('/');
    std::string_view fileName = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    if (!SameTextIgnoringCase(fileName, "tollmere.so"))
        return 0;
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A module loaded by a relative path still names an absolute folder, so the
    // configuration file does not move when the current folder does.
    char resolved[PATH_MAX];
    if (!folder.empty() && realpath(folder.c_str(), resolved)) {
        folder = resolved;
        if (folder.back() != '/')
            folder += '/';
    }
    *static_cast<std::string*>(data) = folder;
    return 1;
}

}  // namespace

std::string FindTollmereModuleFolder() {
    std::string folder;
    dl_iterate_phdr(VisitObject, &folder);
    return folder;
}
