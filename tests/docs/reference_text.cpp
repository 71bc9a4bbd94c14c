/*
 * Reads the reference text in one pass over its lines into entries, call forms and worksheet
 * examples. read_reference follows headings and fenced blocks, and hands the lines of a block to
 * call_form or worksheet_block together with the entry it stands in, if any. Most slips are noted
 * with their line number and reading goes on; a block that is never closed ends it. A misshapen
 * call line is not noted here but kept as a form without a name, for the checks to tell.
 */
#include "tests/docs/reference_text.h"

#include <cctype>
#include <sstream>

namespace {
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The cast is needed because isalnum is undefined for negative values, which a plain char can have
// for bytes outside ASCII.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool is_name(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!is_name_char(c)) return false;
    return true;
}

// Strips spaces only; a tab stays and makes is_name refuse the text.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string at(int line) { return "line " + std::to_string(line); }

// NAME(a, b, c): the name and the number of argument names; no name when the
// line has another shape.
CallForm call_form(const std::string& text, int line) {
    // Starts out as the refused form, with no name and arity -1. Each early return hands it back
    // with its line and text, which the message needs.
    CallForm form{line, text, "", -1};
    const size_t open = text.find('(');
    if (open == std::string::npos || text.empty() || text.back() != ')') return form;
    const std::string name = text.substr(0, open);
    // Drops both parentheses: for "dwt(a, b)", 9 characters with the parenthesis at 3, it takes 4
    // characters from position 4, "a, b".
    const std::string inside = text.substr(open + 1, text.size() - open - 2);
    int arity = 0;
    // Empty parentheses, or only spaces between them, skip the loop and give arity 0.
    if (!trimmed(inside).empty()) {
        std::istringstream args(inside);
        for (std::string arg; std::getline(args, arg, ',');) {
            if (!is_name(trimmed(arg))) return form;
            ++arity;
        }
        // getline yields no empty piece after a final comma, so "f(a,)" would otherwise pass as
        // one argument. "f(a,,b)" is already refused in the loop, where the empty piece is not a
        // name.
        if (inside.back() == ',') return form;
    }
    if (!is_name(name)) return form;
    form.name = name;
    form.arity = arity;
    return form;
}

WorksheetBlock worksheet_block(const std::vector<std::string>& lines, int first_line,
                               const std::string& entry, std::vector<std::string>& problems) {
    // first_line is the first line inside the block, so the block itself is placed at its opening
    // fence, one line above.
    WorksheetBlock block{first_line - 1, entry, {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = first_line + static_cast<int>(i);
        if (starts_with(lines[i], "> ")) {
            block.examples.push_back({line, lines[i].substr(2), {}});
        } else if (block.examples.empty()) {
            problems.push_back(at(line) + ": a result line before any expression (\"> \") in its worksheet block");
        } else {
            // Kept exactly as written, blank lines included, because example_problems compares
            // whole lines.
            block.examples.back().expected.push_back(lines[i]);
        }
    }
    if (block.examples.empty()) problems.push_back(at(block.line) + ": a worksheet block without an expression");
    return block;
}
}  // namespace

// Goes on past matches inside longer names: for dwt in "idwt(dwt(x))", the match at 1 follows an i
// and is passed over, and the one at 5 follows a parenthesis and counts.
bool calls_function(const std::string& expression, const std::string& name) {
    for (size_t at = expression.find(name + "("); at != std::string::npos;
         at = expression.find(name + "(", at + 1))
        if (at == 0 || !is_name_char(expression[at - 1])) return true;
    return false;
}

Reference read_reference(const std::string& text) {
    Reference ref;
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);

    // The entry that blocks now belong to, or null outside the entries. It points into
    // ref.entries, which may move when it grows, so it is set anew after each push_back.
    Entry* entry = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (starts_with(line, "```")) {
            const std::string kind = trimmed(line.substr(3));
            size_t end = i + 1;
            while (end < lines.size() && trimmed(lines[end]) != "```") ++end;
            if (end == lines.size()) {
                ref.problems.push_back(at(number) + ": a code block that is never closed");
                // With no closing fence there is no telling where the block ends, so the rest of
                // the text is not read and its entries will be missing.
                break;
            }
            const std::vector<std::string> body(lines.begin() + static_cast<long>(i) + 1,
                                                lines.begin() + static_cast<long>(end));
            if (kind == "worksheet") {
                ref.blocks.push_back(worksheet_block(body, number + 1, entry ? entry->name : "", ref.problems));
                // An index stays valid while ref.blocks grows, where a pointer might not.
                if (entry) entry->blocks.push_back(ref.blocks.size() - 1);
            } else if (kind == "call") {
                if (!entry) ref.problems.push_back(at(number) + ": a call block outside the entries");
                else {
                    ++entry->call_blocks;
                    for (size_t k = 0; k < body.size(); ++k)
                        entry->forms.push_back(call_form(body[k], number + 1 + static_cast<int>(k)));
                }
            }
            // Moves to the closing fence, which the loop then steps over; otherwise it would be
            // read as opening another block. Lines inside a block are thus never taken for
            // headings, and blocks of other kinds are skipped.
            i = end;
            continue;
        }
        if (!starts_with(line, "#")) continue;
        // A heading of any level ends the current entry. After a malformed entry heading it stays
        // null, so a call block below it is told as outside the entries.
        entry = nullptr;
        if (!starts_with(line, "### `")) continue;
        // For a heading of dwt, 9 characters long, this takes 3 characters from position 5. A
        // heading too short or without the closing backquote gives an empty name, which is_name
        // refuses.
        const std::string name = line.size() > 6 && line.back() == '`' ? line.substr(5, line.size() - 6) : "";
        if (!is_name(name)) {
            ref.problems.push_back(at(number) + ": an entry heading not of the form ### `NAME`: " + line);
            continue;
        }
        ref.entries.push_back({number, name, 0, {}, {}});
        entry = &ref.entries.back();
    }
    return ref;
}
