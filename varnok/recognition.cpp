#include "recognition.h"

#include "command_line.h"

int recognize(const run_settings& settings, committee_model& model, pattern_reader& reader,
              FILE* out, FILE* predictions) {
    FILE* file = open_pattern_file(with_default_extension(settings.remember_file_name));
    if (!file) abort_run("can't open remembering pattern file!");
    attach_reader(reader, file);
    std::fprintf(out, "Now in the Recognition Phase:\n\n");
    pattern_record record;
    size_record(record, model.element_count);
    for (long long number = 1; read_elements(reader, record); ++number) {
        respond_to(model, record.image.data());
        char label[32];
        std::snprintf(label, sizeof label, "pattern #%lld is", number);
        print_code(out, label, model.output_bits);
        std::fprintf(out, "\n");
        if (predictions) std::fprintf(predictions, "%d\n", category_code(model.output_bits));
    }
    return std::fclose(file);
}
