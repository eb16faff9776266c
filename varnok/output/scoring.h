#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "model/committee.h"
#include "model/run_error.h"

/// How the answers for a file with codes came out.
struct score_counts {
    int64_t records = 0;
    int64_t right = 0;
    int64_t foreign = 0;  ///< answers that are no code of the file
    std::map<int16_t, std::map<int16_t, int64_t>> confusion;  ///< [file's code][answer] -> count
    bool labels = false;  ///< the codes are the code book's labels of the file's and answers' words
};

/// Every code of `counts`, the file's and the answers', ascending.
std::vector<int16_t> codes_of(const score_counts& counts);

/// The share of the records answered right, in percent; 0 for no records.
double accuracy_percent(const score_counts& counts);

/// `code` by its name in `names` (when not null and it has one), else by its number.
std::string code_label(int16_t code, const std::vector<std::string>* names);

/// Opens the score file and reads its header; aborts when it cannot be opened or read, or
/// (for a model already sized) does not match the model's sizes.
FILE* open_score_file(const std::string& name, const committee_model& model);

/// Answers every record of the open score file with the model and counts the outcomes;
/// a record's code counts as the committees' bits of it, as training reads it. With
/// `known_only` each answer is the known code nearest the votes. With a code book, the
/// book's labels of the record's word and of the answer are counted instead.
score_counts score_records(FILE* file, committee_model& model, bool known_only = false);

/// The largest code (as the committees learn it; with a code book, the largest label) of the
/// records of the open score file, -1 when it holds none; the file is read again from its
/// start by score_records.
int32_t largest_score_code(FILE* file, const committee_model& model);

/// Of the records of the open pattern file `file` (read from its start), the number (from 1)
/// of the first whose code is no word of the model's code book, its code into `code`; 0 when
/// every record's code is one. The file is read again from its start by the next reader.
int64_t first_record_outside_book(FILE* file, const committee_model& model, int16_t* code);

/// The names of the book's classes by label, for the score's matrix: a class's name, or its
/// label as a number where it has none; labels no class has are empty.
std::vector<std::string> book_label_names(const code_book& book);

/// The names of the codes, one a line of file `name`, the first for code 0; aborts when the
/// file cannot be read, a line is empty, or it names fewer codes than `codes` (at least).
std::vector<std::string> read_class_names(const std::string& name, int32_t codes);

/// Prints the heading, "accuracy: P% (n/N)", the count of answers that are no code of the
/// file and the confusion matrix: the file's codes as rows, the answers as columns, each
/// column as wide as its widest entry, and each row's recall (its records answered right)
/// beside it. Codes with a name in `names` (when not null) are shown by it. Counts of labels
/// are headed as labels.
void print_score(const std::string& name, const score_counts& counts, FILE* out,
                 const std::vector<std::string>* names = nullptr);
