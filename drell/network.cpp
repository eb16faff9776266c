/*
 * Builds the network as heap records and frees it again. Units are made first, then links, each of
 * which is threaded into two lists at once: the incoming list of its upper unit and the outgoing
 * list of its lower one. Both kinds of record draw on one allowance, and a failure is thrown with
 * the table and lists still fit for release_network.
 */
#include "network.h"

#include <cstddef>
#include <new>

// A record's memory; out_of_memory with `complaint` when the heap or the allowance is spent.
static void* record_memory(record_allowance& memory, std::size_t size, const char* complaint) {
    // An allowance of zero fails without asking the heap. A negative one is never counted down, so
    // it stays unbounded.
    void* record = memory.records_left == 0 ? nullptr : ::operator new(size, std::nothrow);
    if (record == nullptr) throw out_of_memory(complaint);
    if (memory.records_left > 0) --memory.records_left;
    return record;
}

unit_record* create_unit(int16_t number, const char* layer_name, double output,
                         activate_routine activate, double delta, delta_routine compute_delta,
                         record_allowance& memory) {
    void* record = record_memory(memory, sizeof(unit_record), "create_unit: not enough memory");
    // The record is constructed in raw memory from ::operator new, so it must be freed with
    // ::operator delete.
    return new (record)
        unit_record{number, layer_name, output, activate, delta, compute_delta, nullptr, nullptr};
}

link_record* create_link(link_record* in_head, int16_t to_unit, link_record* out_head,
                         int16_t from_unit, int16_t reserved, double weight, double last_change,
                         record_allowance& memory) {
    void* record = record_memory(memory, sizeof(link_record), "create_link: not enough memory");
    return new (record)
        link_record{reserved, weight, last_change, from_unit, to_unit, in_head, out_head};
}

void build_units(unit_table& units, const unit_routines& routines, record_allowance& memory) {
    for (int16_t n = 0; n < unit_count; ++n) {
        if (n < first_hidden)
            units[n] = create_unit(n, "input", 0.0, nullptr, 0.0, nullptr, memory);
        else if (n <= last_hidden)
            units[n] = create_unit(n, "hidden", 0.0, routines.hidden_activate, 0.0,
                                   routines.hidden_delta, memory);
        else if (n <= last_output)
            units[n] = create_unit(n, "output", 0.0, routines.output_activate, 0.0,
                                   routines.output_delta, memory);
        else
            units[n] = create_unit(n, "bias", 1.0, nullptr, 0.0, nullptr, memory);
    }
}

// The newest link goes to the head of both lists.
static void connect(unit_table& units, int16_t from, int16_t to, random_state& rng,
                    record_allowance& memory) {
    double weight = random_weight(rng);
    unit_record& to_unit = *units[to];
    unit_record& from_unit = *units[from];
    // The old heads become the new link's successors. The units are changed only after create_link
    // returns, so a throw leaves both lists as they were.
    link_record* link =
        create_link(to_unit.in_links, to, from_unit.out_links, from, 0, weight, 0.0, memory);
    to_unit.in_links = link;
    from_unit.out_links = link;
}

void build_links(unit_table& units, random_state& rng, record_allowance& memory) {
    // The order of these loops decides which random draw each link gets. They make 3 * (1 + 6) + 7
    // * (1 + 3) = 49 links.
    for (int16_t h = first_hidden; h <= last_hidden; ++h) {
        connect(units, bias_unit, h, rng, memory);
        for (int16_t i = 0; i < first_hidden; ++i) connect(units, i, h, rng, memory);
    }
    for (int16_t o = first_output; o <= last_output; ++o) {
        connect(units, bias_unit, o, rng, memory);
        for (int16_t h = first_hidden; h <= last_hidden; ++h) connect(units, h, o, rng, memory);
    }
}

// A draw of 32731, for example, leaves 4 and gives 4 / 32737.0.
double random_weight(random_state& rng) {
    // Modulus and divisor differ on purpose: every weight stays below 1.
    return (next_random(rng) % 32727) / 32737.0;
}

void release_network(unit_table& units) {
    // Links are freed through the incoming lists alone: each link is in exactly one of them, and
    // following the outgoing lists as well would free it twice. Empty slots are skipped, and
    // clearing each slot makes a second call do nothing.
    for (unit_record*& unit : units) {
        if (unit == nullptr) continue;
        for (link_record* link = unit->in_links; link != nullptr;) {
            link_record* next = link->next_in;
            ::operator delete(link);
            link = next;
        }
        ::operator delete(unit);
        unit = nullptr;
    }
}
