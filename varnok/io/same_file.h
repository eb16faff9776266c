#pragma once

#include <string>

/// True when both names lead to one existing plain file, compared by device and inode, so
/// another path or a link to it counts too. Devices and FIFOs never count: /dev/stdin and
/// /dev/stdout may well be one terminal, and writing one destroys nothing.
bool same_file(const std::string& a, const std::string& b);

/// True when writing to both names would make or replace one file: one name twice, one
/// existing file (as same_file says), or one name not yet made in one directory (the
/// directory compared by device and inode), as "x" and "./x" are.
bool same_output(const std::string& a, const std::string& b);
