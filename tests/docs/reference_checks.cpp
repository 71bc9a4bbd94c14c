/*
 * Compares a parsed function reference with the functions a loaded pack registers and with what
 * the worksheet prints. The pack is first reduced to names and accepted argument counts, by
 * probing where a record has no fixed count; the checks of entries and call forms then work on
 * that list alone. The example check instead feeds each block to the worksheet and splits the
 * output at separator lines. The checks keep no state and return their problems as text, so an
 * empty list means agreement, and they can run in any order.
 */
#include "tests/docs/reference_checks.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "harness/test_host.h"
#include "tests/support/worksheet_runner.h"

namespace {
// The highest count tried, inclusive. A variadic function that takes more arguments would have
// those counts left out of its list.
constexpr int kMostArguments = 12;
// Printed after every expression, so that each result is known by what
// precedes it, however many lines it and its notes have.
const char kSeparator[] = "\"-- end of example --\"";

std::string where(const Entry& e) { return "`" + e.name + "` (line " + std::to_string(e.line) + ")"; }

// Joins with commas and a final "or": {3, 4, 5} becomes "3, 4 or 5", {2, 4} becomes "2 or 4", and
// an empty list "none".
std::string counts_text(const std::vector<int>& counts) {
    std::string text;
    for (size_t i = 0; i < counts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    return text.empty() ? "none" : text;
}

// The pointer leads into the given vector and is valid only while that vector is unchanged; null
// means the name is not registered.
const Registered* find(const std::vector<Registered>& pack, const std::string& name) {
    for (const Registered& r : pack)
        if (r.name == name) return &r;
    return nullptr;
}

std::string lines_text(const std::vector<std::string>& lines) {
    if (lines.empty()) return "(nothing)";
    std::string text;
    // The 12 spaces match the width of the labels "  expected: ", "  printed:  " and "  notes:
    // ", so further lines stand under the first.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n            " : "") + lines[i];
    return text;
}

// Searching backwards from position 0 can match only at the start of the line, so this is a prefix
// test.
bool is_note(const std::string& line) { return line.rfind("worksheet: ", 0) == 0; }
}  // namespace

std::vector<Registered> registered_functions(const PackLoader& pack) {
    std::vector<Registered> found;
    for (const PackFunction& f : pack.functions()) {
        Registered r{f.name, {}};
        // A negative arity marks a variadic record. Only such a record enters the loop below,
        // whose condition tests the arity as well as n.
        if (f.arity >= 0) r.arities.push_back(f.arity);
        for (int n = 0; f.arity < 0 && n <= kMostArguments; ++n) {
            // Each probe gets a new host, so nothing left by one call can affect the next.
            TestHost host;
            std::vector<Anyval*> values;
            for (int i = 0; i < n; ++i) values.push_back(host.scalar(1.0));
            const char* text = error_text(pack.call(host.context(), f, values));
            // Only this exact text counts as a refusal. Any other error, such as one about the
            // value of an argument, shows that the count itself was accepted. As n rises, the
            // counts come out ascending.
            if (!text || std::strcmp(text, "Wrong number of Arguments") != 0) r.arities.push_back(n);
        }
        found.push_back(r);
    }
    return found;
}

std::vector<std::string> format_problems(const Reference& ref) {
    std::vector<std::string> problems = ref.problems;
    for (const Entry& e : ref.entries) {
        if (e.call_blocks != 1)
            problems.push_back(where(e) + " has " + std::to_string(e.call_blocks) +
                               " call blocks; it needs exactly one");
        for (const CallForm& form : e.forms) {
            // An empty name marks a line that could not be read as a call. It is tested first
            // because it would also differ from the entry's name and be told as a wrong name.
            if (form.name.empty())
                problems.push_back(where(e) + ": call line " + std::to_string(form.line) +
                                   " is not NAME(arg, arg, ...): " + form.text);
            else if (form.name != e.name)
                problems.push_back(where(e) + ": call line " + std::to_string(form.line) + " names `" +
                                   form.name + "`: " + form.text);
        }
        bool called = false;
        // The entry holds indices into the blocks of the reference. One matching example in any of
        // its blocks is enough.
        for (size_t b : e.blocks)
            for (const Example& x : ref.blocks[b].examples) called = called || calls_function(x.expression, e.name);
        if (!called) problems.push_back(where(e) + " has no worksheet example that calls " + e.name);
    }
    return problems;
}

std::vector<std::string> missing_entries(const Reference& ref, const std::vector<Registered>& pack) {
    std::vector<std::string> problems;
    for (const Registered& r : pack) {
        std::string lines;
        int count = 0;
        // The lines of all entries with this name are gathered for the message, as in "3, 11" for
        // two entries. The count is raised after it is tested, so the first line gets no comma.
        for (const Entry& e : ref.entries)
            if (e.name == r.name) lines += (count++ ? ", " : "") + std::to_string(e.line);
        if (count == 0) problems.push_back("`" + r.name + "` is registered but has no entry");
        if (count > 1)
            problems.push_back("`" + r.name + "` has " + std::to_string(count) + " entries (lines " + lines + ")");
    }
    return problems;
}

std::vector<std::string> unregistered_entries(const Reference& ref, const std::vector<Registered>& pack) {
    std::vector<std::string> problems;
    for (const Entry& e : ref.entries)
        if (!find(pack, e.name)) problems.push_back("entry " + where(e) + " names a function that is not registered");
    return problems;
}

std::vector<std::string> arity_problems(const Reference& ref, const std::vector<Registered>& pack) {
    std::vector<std::string> problems;
    for (const Entry& e : ref.entries) {
        const Registered* r = find(pack, e.name);
        // An entry that is not registered has no counts to compare with; unregistered_entries
        // tells of it.
        if (!r) continue;
        std::map<int, int> forms;  // arity -> call lines of it
        // Lines that are malformed or name another function are left to format_problems, so a slip
        // of that kind does not also appear as a wrong count.
        for (const CallForm& form : e.forms)
            if (form.name == e.name) ++forms[form.arity];
        // A count that is not accepted is told once, however many lines have it. Repeated lines
        // are told only for an accepted count.
        for (const auto& [arity, lines] : forms) {
            if (std::find(r->arities.begin(), r->arities.end(), arity) == r->arities.end())
                problems.push_back(where(e) + ": a call form of " + std::to_string(arity) + " arguments, but " +
                                   e.name + " takes " + counts_text(r->arities));
            else if (lines > 1)
                problems.push_back(where(e) + ": " + std::to_string(lines) + " call forms of " +
                                   std::to_string(arity) + " arguments");
        }
        // The other direction: each accepted count needs a line. Changing the only 4-argument form
        // to 3 arguments thus gives two problems, 3 given twice and 4 missing.
        for (int arity : r->arities)
            if (!forms.count(arity))
                problems.push_back(where(e) + ": " + e.name + " takes " + std::to_string(arity) +
                                   " arguments, but no call form has " + std::to_string(arity));
    }
    return problems;
}

std::vector<std::string> example_problems(const Reference& ref) {
    std::vector<std::string> problems;
    for (const WorksheetBlock& block : ref.blocks) {
        std::vector<std::string> input;
        for (const Example& x : block.examples) {
            input.push_back(x.expression);
            input.push_back(kSeparator);
        }
        const std::vector<std::string> out = run_worksheet_input(input);
        // The position in the output carries over from one example to the next, so the examples
        // must be walked in the order they were sent.
        auto line = out.begin();
        for (const Example& x : block.examples) {
            std::vector<std::string> printed, notes;
            // Collects up to the separator, which is compared with its quotation marks, as the
            // worksheet prints a string. Notes are kept apart and do not count in the comparison.
            for (; line != out.end() && *line != kSeparator; ++line) (is_note(*line) ? notes : printed).push_back(*line);
            const bool ended = line == out.end();
            // Steps over the separator. At the end of the output there is none, and the iterator
            // must not move further.
            if (!ended) ++line;
            // Matching text is not enough if the separator never came. Once the output has ended,
            // every later example of the block is reported as well, with nothing printed.
            if (printed == x.expected && !ended) continue;
            std::string text = (block.entry.empty() ? std::string("outside the entries") : "`" + block.entry + "`") +
                               ", line " + std::to_string(x.line) + ": " + x.expression +
                               "\n  expected: " + lines_text(x.expected) + "\n  printed:  " + lines_text(printed);
            if (!notes.empty()) text += "\n  notes:    " + lines_text(notes);
            if (ended) text += "\n  (the worksheet stopped before this expression was done)";
            problems.push_back(text);
        }
    }
    return problems;
}
