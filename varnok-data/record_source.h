#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data_settings.h"
#include "idx_reader.h"
#include "image_reshape.h"
#include "text_records.h"

/// The records of the input of one from- command, read in file order.
struct record_source {
    data_command kind = data_command::none;
    std::string name;              ///< the input named in messages (the images for IDX)
    std::string labels_name;       ///< IDX only
    idx_file images, labels;       ///< IDX only: their sizes, checked against the whole files
    FILE* stream = nullptr;        ///< read a record (CSV and libsvm: a line) at a time
    FILE* label_stream = nullptr;  ///< IDX only
    std::vector<uint8_t> item;     ///< IDX only: the image last read
    std::string line;              ///< CSV and libsvm: the line last read
    int64_t line_number = 0;       ///< of the line last read, from 1
    image_shape shape;
    label_place place = label_place::first;
    bool csv_header = false;
    uint32_t next = 0;  ///< IDX: the next record
    record_source() = default;
    record_source(const record_source&) = delete;
    record_source& operator=(const record_source&) = delete;
    ~record_source();
};

/// One record as read: its values (shape.rows x shape.columns) and label.
struct source_record {
    std::vector<float> values;
    int32_t label = 0;
    int64_t line = 0;  ///< text inputs: its line
};

enum class read_status { record, end, fault };

/// Reads the input files the settings name and their headers; false with a message.
bool open_source(const data_settings& settings, record_source& source, std::string* error);

/// The next record; at a fault, a message naming the file and the record or line.
read_status next_record(record_source& source, source_record& record, std::string* error);

/// Back to the first record (a text input is opened again); false with a message when it
/// cannot be.
bool restart_source(record_source& source, std::string* error);

/// Where `record` (number `index` from 0) stands, for messages: "FILE: line N" or
/// "FILE: record N".
std::string record_place(const record_source& source, const source_record& record, int64_t index);
