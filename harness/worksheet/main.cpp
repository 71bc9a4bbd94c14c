// worksheet: evaluates expressions of the pack's functions, as a host would.
//
//   worksheet [--json] [--library PATH] [EXPRESSION ...]
//
// With no expressions it reads one per line from standard input.
#include <cstring>
#include <iostream>
#include <string>

#include "harness/worksheet/evaluation.h"

namespace {
int run(const std::string& line, const PackLoader& pack, bool json) {
    TestHost host;
    Expression e;
    std::string why;
    if (!parse_expression(line, &e, &why)) {
        std::cerr << "worksheet: " << why << "\n";
        return 1;
    }
    Evaluated result = evaluate(e, pack, host);
    if (!result.value) {
        std::cerr << "worksheet: " << result.problem << "\n";
        return 1;
    }
    std::cout << (json ? format_json(result.value) : format_text(result.value)) << "\n";
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::string library = PACK_LIBRARY_PATH;
    std::vector<std::string> expressions;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc)
            library = argv[++i];
        else
            expressions.push_back(argv[i]);
    }
    PackLoader pack(library);
    if (!pack.ok()) {
        std::cerr << "worksheet: cannot load " << library << ": " << pack.error() << "\n";
        return 2;
    }
    int failures = 0;
    if (expressions.empty()) {
        std::string line;
        while (std::getline(std::cin, line))
            if (line.find_first_not_of(" \t") != std::string::npos) failures += run(line, pack, json);
    } else {
        for (const std::string& e : expressions) failures += run(e, pack, json);
    }
    return failures ? 1 : 0;
}
