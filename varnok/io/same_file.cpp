/*
 * Compares names by what stat finds behind them, following links; where neither exists yet, by
 * directory and last name.
 */
#include "same_file.h"

#include <sys/stat.h>

namespace {

// The directory and the last name of `path`.
void split_path(const std::string& path, std::string* directory, std::string* name) {
    // "new" gives "." and "new"; "/x" gives "/" and "x"; "d/" gives "d" and an empty name.
    size_t slash = path.rfind('/');
    *directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    struct stat x, y;
    if (a.empty() || b.empty() || stat(a.c_str(), &x) != 0 || stat(b.c_str(), &y) != 0)
        return false;
    // One type check is enough, since equal device and inode make `y` the same file.
    return S_ISREG(x.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool same_output(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b || same_file(a, b)) return true;
    struct stat x, y;
    if (stat(a.c_str(), &x) == 0 || stat(b.c_str(), &y) == 0) return false;
    // Neither is made yet: the same name in the same directory.
    std::string da, na, db, nb;
    split_path(a, &da, &na);
    split_path(b, &db, &nb);
    // An empty last name (after a trailing slash) or a dot name means a directory, not a file to
    // be made.
    if (na != nb || na.empty() || na == "." || na == "..") return false;
    return stat(da.c_str(), &x) == 0 && stat(db.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}
