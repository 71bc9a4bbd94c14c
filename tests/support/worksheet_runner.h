// Runs the built worksheet program, which loads the pack by file name and
// calls it through its records, as the host does.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// The worksheet's output lines for the expressions, evaluated in one run;
// with_errors interleaves its standard error.
inline std::vector<std::string> run_worksheet(const std::vector<std::string>& expressions,
                                              const std::string& options = "",
                                              bool with_errors = false) {
    std::string command = std::string(PACK_RUNNER) + " " + WORKSHEET_PATH + " " + options;
    for (const std::string& e : expressions) command += " '" + e + "'";
    if (with_errors) command += " 2>&1";
    std::vector<std::string> lines;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return lines;
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    pclose(out);
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}
