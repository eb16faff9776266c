#pragma once

#include <cstdint>

/// One pass as the model file keeps it and the learning curve draws it.
struct pass_record {
    int64_t pass = 0;  ///< counted over every run of the model
    int64_t missed = 0, records = 0;
    double validation = -1;  ///< percent right on the validation set; negative: not validated
};
