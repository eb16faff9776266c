#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <string>

/// A fresh directory under /tmp for one test, removed with everything in it.
struct temp_dir {
    std::string path;
    temp_dir() {
        char name[] = "/tmp/assocmem-test-XXXXXX";
        path = mkdtemp(name);
    }
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};
