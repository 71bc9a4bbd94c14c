// worksheet: evaluates expressions of the pack's functions, as a host would.
//
//   worksheet [--json] [--library PATH] [--pgm FILE] [EXPRESSION ...]
//
// With no expressions it reads one per line from standard input, blank lines
// skipped. Every expression prints one line, in order: its result, or the
// worksheet's refusal when it does not parse or cannot be handed to the pack,
// so that a batch lines up with its input. With --pgm each array result is
// also written as a grey-level image (values rounded and clamped to 0..255,
// row r of the array as row r of the image), so that a picture such as
// basis_display2d's can be looked at: the first to FILE, the next ones to FILE
// numbered before its extension (out.pgm, out-2.pgm, ...).
//
// Options are the words below that begin with "--" (and -h); any other
// argument, -1.5 or a mistyped -x alike, is an expression. No expression
// begins with "--", so a mistyped option is told as such.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "harness/worksheet/evaluation.h"

namespace {
bool write_pgm(const aMatrix* m, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << m->cols << " " << m->rows << "\n255\n";
    for (int r = 0; r < m->rows; ++r)
        for (int c = 0; c < m->cols; ++c) {
            const double v = m->re ? m->re[c * m->ld + r] : 0.0;
            const double grey = std::isnan(v) ? 0.0 : std::clamp(std::round(v), 0.0, 255.0);
            out.put(static_cast<char>(static_cast<unsigned char>(grey)));
        }
    return static_cast<bool>(out);
}

// Where the n-th array result's picture goes: FILE itself for the first, then
// FILE with -n before its extension (out.pgm, out-2.pgm; out, out-2). A dot
// that begins the file name (.pgm) starts no extension.
std::string pgm_path(const std::string& file, int n) {
    if (n == 1) return file;
    const size_t name = file.find_last_of('/') + 1;  // 0 when there is no '/'
    const size_t dot = file.find_last_of('.');
    const size_t cut = dot != std::string::npos && dot > name ? dot : file.size();
    return file.substr(0, cut) + "-" + std::to_string(n) + file.substr(cut);
}

const char usage[] =
    "usage: worksheet [--json] [--library PATH] [--pgm FILE] [EXPRESSION ...]\n"
    "Evaluates each EXPRESSION with the wavelet pack's functions and prints its\n"
    "result; with no EXPRESSION, one expression per line from standard input.\n"
    "  --json          print each result as one JSON value\n"
    "  --library PATH  load the pack from PATH instead of the built one\n"
    "  --pgm FILE      also write each array result as a grey-level image: the\n"
    "                  first to FILE, the next ones numbered before its extension\n"
    "                  (--pgm out.pgm: out.pgm, out-2.pgm, out-3.pgm, ...)\n"
    "  -h, --help      print this and exit\n"
    "Each expression prints one line, in order (blank input lines are skipped):\n"
    "its result, or the worksheet's own answer when it does not parse or cannot\n"
    "be handed to the pack, also told on standard error:\n"
    "  error (parse): WHY at column N  --json: {\"parse_error\": \"WHY\", \"column\": N}\n"
    "  error (worksheet): WHY          --json: {\"worksheet_error\": \"WHY\"}\n"
    "Exit status: 0 when every expression printed a result (an error value of\n"
    "the pack is one); 1 when one did not, or a picture could not be written;\n"
    "2, before any expression is evaluated, for an unknown option, an option\n"
    "without its value or a pack that cannot be loaded.\n"
    "Expressions and lambdas (x -> -x^2): README.md, \"The worksheet\" and\n"
    "\"Worksheet user functions\"; the functions: docs/functions.md.\n";

// A mistake on the command line: what it is, then the usage; exit status 2.
int usage_error(const std::string& why) {
    std::cerr << "worksheet: " << why << "\n" << usage;
    return 2;
}

// The refusal takes the result's line; standard error tells it too, for
// whoever watches a terminal while the results go to a file. Answers 1, a
// failure, as run does.
int refuse(const Refusal& refusal, bool json) {
    std::cout << (json ? format_refusal_json(refusal) : format_refusal_text(refusal)) << std::endl;
    std::cerr << "worksheet: " << refusal.text() << "\n";
    return 1;
}

// *pictures counts the array results written with --pgm so far.
int run(const std::string& line, const PackLoader& pack, bool json, const std::string& pgm,
        int* pictures) {
    TestHost host;
    Expression e;
    ParseError error;
    if (!parse_expression(line, &e, &error)) return refuse(Refusal::parse(error), json);
    Evaluated result = evaluate(e, pack, host);
    if (!result.value) return refuse(Refusal::worksheet(result.problem), json);
    std::cout << (json ? format_json(result.value) : format_text(result.value)) << std::endl;
    for (const std::string& note : result.notes) std::cerr << "worksheet: " << note << "\n";
    if (!pgm.empty() && result.value->tag == TAG_ARRAY) {
        const std::string path = pgm_path(pgm, ++*pictures);
        if (!write_pgm(static_cast<const aMatrix*>(result.value), path)) {
            std::cerr << "worksheet: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::string library = PACK_LIBRARY_PATH;
    std::string pgm;
    std::vector<std::string> expressions;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-h" || word == "--help") {
            std::cout << usage;
            return 0;
        }
        if (word.rfind("--", 0) != 0) {
            expressions.push_back(word);
        } else if (word == "--json") {
            json = true;
        } else if (word == "--library" || word == "--pgm") {
            if (i + 1 == argc) return usage_error(word + " needs a value");
            (word == "--library" ? library : pgm) = argv[++i];
        } else {
            return usage_error("unknown option " + word);
        }
    }
    PackLoader pack(library);
    if (!pack.ok()) {
        std::cerr << "worksheet: cannot load " << library << ": " << pack.error() << "\n";
        return 2;
    }
    int failures = 0;
    int pictures = 0;
    if (expressions.empty()) {
        std::string line;
        while (std::getline(std::cin, line))
            if (line.find_first_not_of(" \t") != std::string::npos) failures += run(line, pack, json, pgm, &pictures);
    } else {
        for (const std::string& e : expressions) failures += run(e, pack, json, pgm, &pictures);
    }
    return failures ? 1 : 0;
}
