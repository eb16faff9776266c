// picture_query FILE [XPATH...]: exit 1 with the parser's complaints unless FILE is
// well-formed XML; then, for each XPATH (SVG elements as s:name), the number of nodes
// it selects followed by their text, one a line. For the end-to-end tests.
#include <fstream>
#include <iostream>
#include <sstream>

#include "xml_check.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: picture_query FILE [XPATH...]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "picture_query: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    parsed_svg svg(text.str());
    if (!svg.well_formed()) {
        std::cerr << argv[1] << " is not well-formed XML:\n" << svg.errors();
        return 1;
    }
    for (int k = 2; k < argc; ++k) {
        std::cout << svg.count(argv[k]) << "\n";
        for (const std::string& value : svg.values(argv[k])) std::cout << value << "\n";
    }
    return 0;
}
