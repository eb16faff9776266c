#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

/// What `check` is told about the file.
struct check_options {
    bool images_only = false;  ///< a remembering file: no header, no codes
    int32_t rows = 0;          ///< images only: 0 when not given
    int32_t columns = 0;
};

/// A fault found, at the line where it shows.
struct check_fault {
    int64_t line = 0;
    std::string text;
};

/// What reading the file as varnok does gave.
struct check_result {
    bool header_read = false;  ///< training file: "hdr" and three numbers
    int16_t committees = 0, rows = 0, columns = 0;
    std::vector<check_fault> faults;   ///< in the order of their lines
    int64_t records = 0;               ///< records varnok reads whole
    int64_t values = 0;                ///< values of those records
    float low = 0, high = 0;           ///< range of those values
    std::map<int16_t, int64_t> codes;  ///< each code as varnok reads it, and its records
    bool layout_checked = false;       ///< the file is laid out as the converters write it
};

/// Reads `file` from its start as varnok's reader does, and notes every fault on the way.
check_result check_pattern_file(FILE* file, const check_options& options);

/// The report of `result`: the header, each fault with its line, then the summary.
void print_check_report(const check_result& result, const check_options& options,
                        const std::string& name, FILE* out);
