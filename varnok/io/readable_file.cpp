/*
 * Opens files for reading and checks the opened descriptor, not the name, to turn directories
 * away.
 */
#include "readable_file.h"

#include <sys/stat.h>

FILE* open_for_reading(const std::string& name) {
    FILE* file = std::fopen(name.c_str(), "r");
    struct stat info;
    if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
