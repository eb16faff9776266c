/*
 * Reads the remembering file image by image, lets the committees respond to each and prints the
 * resulting code, until the reader has no further record.
 */
#include "recognition.h"

#include "command_line.h"

int recognize(const run_settings& settings, committee_model& model, pattern_reader& reader,
              FILE* out, FILE* predictions) {
    FILE* file = open_for_reading(with_default_extension(settings.remember_file_name));
    if (!file) abort_run("can't open remembering pattern file!");
    attach_reader(reader, file);
    std::fprintf(out, "Now in the Recognition Phase:\n\n");
    pattern_record record;
    size_record(record, model.element_count);
    for (long long number = 1; read_elements(reader, record); ++number) {
        respond_to(model, record.image.data());
        const int16_t code = answer_code(model, settings.known_codes);
        // The label fits exactly at its longest: 9 characters of "pattern #", 19 digits, 3 of "
        // is" and the ending null make 32.
        char label[32], line[sizeof label + 8];
        std::snprintf(label, sizeof label, "pattern #%lld is", number);
        std::fwrite(line, 1, size_t(put_code(line, label, code) - line), out);
        std::fprintf(out, "\n");
        if (predictions) std::fprintf(predictions, "%d\n", code);
    }
    // Damaged data ends the loop just as the end of the file does, so only this check tells them
    // apart; answers already printed stay.
    if (reader.scanner.damaged) {
        std::fclose(file);
        abort_run("remembering pattern file's compressed data is damaged or cut short!");
    }
    return std::fclose(file);
}
