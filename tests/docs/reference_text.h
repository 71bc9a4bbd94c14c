// The function reference (docs/functions.md) read by its machine rules:
// entries, their call forms and the worksheet examples with the results
// written beside them.
#pragma once

#include <string>
#include <vector>

// One expression of a worksheet block and the lines written after it.
struct Example {
    int line = 0;
    std::string expression;
    std::vector<std::string> expected;
};

struct WorksheetBlock {
    int line = 0;
    std::string entry;  // the entry it stands in; empty outside the entries
    std::vector<Example> examples;
};

// One line of a call block: NAME(arg, ...).
struct CallForm {
    int line = 0;
    std::string text;
    std::string name;  // empty when the line is not of that shape
    int arity = -1;
};

struct Entry {
    int line = 0;
    std::string name;
    int call_blocks = 0;
    std::vector<CallForm> forms;
    std::vector<size_t> blocks;  // indices into Reference::blocks
};

struct Reference {
    std::vector<WorksheetBlock> blocks;  // every worksheet block, in file order
    std::vector<Entry> entries;
    std::vector<std::string> problems;  // slips of the format itself
};

Reference read_reference(const std::string& text);

// Whether the expression calls the function: its name followed by "(", not
// part of a longer name.
bool calls_function(const std::string& expression, const std::string& name);
