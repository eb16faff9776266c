/*
 * stat follows links before the comparison; an empty or unresolvable name matches nothing, itself
 * included.
 */
#include "same_file.h"

#include <sys/stat.h>

bool same_file(const std::string& a, const std::string& b) {
    struct stat x, y;
    if (a.empty() || b.empty() || stat(a.c_str(), &x) != 0 || stat(b.c_str(), &y) != 0)
        return false;
    return S_ISREG(x.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
