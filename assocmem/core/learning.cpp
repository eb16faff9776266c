#include "learning.h"

#include "int16.h"

void learn_pattern(const bam_parameters& params, bam_memory& memory) {
    for (int i = 0; i < params.a_size; ++i) memory.bipolar_a[i] = memory.vector_a[i] > 0 ? 1 : -1;
    for (int j = 0; j < params.b_size; ++j) memory.bipolar_b[j] = memory.vector_b[j] > 0 ? 1 : -1;
    // xty[i][j] += a[i] * b[j] over the block in use, row by row
    for (int i = 0; i < params.a_size; ++i)
        for (int j = 0; j < params.b_size; ++j)
            memory.xty[i][j] = wrap16(memory.xty[i][j] + memory.bipolar_a[i] * memory.bipolar_b[j]);
}
