#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/committee.h"

/// A value of wildly different size and sign from one call to the next (pixels, zeros, tiny
/// and huge), so that any change in the order of additions or in their rounding shows.
float random_value(std::mt19937& rng);

/// The weights of TLU `tlu`, element by element.
std::vector<float> weights_of(const committee_model& model, size_t tlu);

/// Two committees of one TLU over 1 x 3 images: committee 0 answers the sign of the first
/// value, committee 1 the opposite sign, so codes 1, 2 and (for 0) 3 can be told apart.
void build_sign_committees(committee_model& model);

/// save_model's message, "" when it saved.
std::string save_fault(const committee_model& model, const std::string& path);

/// load_model's message, "" when it loaded.
std::string load_fault(const std::string& path, uint64_t memory_budget, committee_model& model);
