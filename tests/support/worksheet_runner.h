// Runs the built worksheet program, which loads the pack by file name and
// calls it through its records, as the host does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace worksheet_runner_detail {
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Runs the shell command; its standard output, and its exit status (-1 when
// it did not exit) if asked.
inline std::string output_of(const std::string& command, int* status = nullptr) {
    std::string text;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    const int ended = pclose(out);
    if (status) *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return text;
}

// A new file, named from the mkstemp template, holding the lines; its name,
// or "" when it cannot be made.
inline std::string file_of(const std::vector<std::string>& lines, std::string name_template) {
    const int fd = mkstemp(name_template.data());
    if (fd < 0) return "";
    close(fd);
    std::ofstream file(name_template);
    for (const std::string& line : lines) file << line << "\n";
    return name_template;
}

inline std::string command_of(const std::vector<std::string>& words, const std::string& options) {
    std::string command = std::string(PACK_RUNNER) + " " + WORKSHEET_PATH + " " + options;
    for (const std::string& w : words) command += " '" + w + "'";
    return command;
}
}  // namespace worksheet_runner_detail

// The worksheet's output lines for the expressions, evaluated in one run;
// with_errors interleaves its standard error.
inline std::vector<std::string> run_worksheet(const std::vector<std::string>& expressions,
                                              const std::string& options = "",
                                              bool with_errors = false) {
    using namespace worksheet_runner_detail;
    return lines_of(output_of(command_of(expressions, options) + (with_errors ? " 2>&1" : "")));
}

// One run with these lines on standard input, one expression each: its
// standard output with its standard error interleaved, line by line.
inline std::vector<std::string> run_worksheet_input(const std::vector<std::string>& lines) {
    using namespace worksheet_runner_detail;
    const std::string in_path = file_of(lines, "/tmp/worksheet-stdin-XXXXXX");
    if (in_path.empty()) return {};
    std::vector<std::string> out = lines_of(output_of(command_of({}, "") + " <" + in_path + " 2>&1"));
    std::remove(in_path.c_str());
    return out;
}

// One run with these command-line words, each passed as it is: the exit
// status and the lines of standard output and of standard error apart.
struct WorksheetRun {
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

namespace worksheet_runner_detail {
// The run of the command, whose standard error goes to a file of its own.
inline WorksheetRun run_apart(const std::string& command) {
    const std::string err_path = file_of({}, "/tmp/worksheet-stderr-XXXXXX");
    if (err_path.empty()) return {};
    WorksheetRun run;
    run.out = lines_of(output_of(command + " 2>" + err_path, &run.status));
    std::ifstream err(err_path);
    run.err = lines_of(std::string(std::istreambuf_iterator<char>(err), {}));
    std::remove(err_path.c_str());
    return run;
}
}  // namespace worksheet_runner_detail

inline WorksheetRun run_worksheet_words(const std::vector<std::string>& words) {
    return worksheet_runner_detail::run_apart(worksheet_runner_detail::command_of(words, ""));
}

// The same, with these lines on standard input and these command-line words.
inline WorksheetRun run_worksheet_lines(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& words = {}) {
    using namespace worksheet_runner_detail;
    const std::string in_path = file_of(lines, "/tmp/worksheet-stdin-XXXXXX");
    if (in_path.empty()) return {};
    WorksheetRun run = run_apart(command_of(words, "") + " <" + in_path);
    std::remove(in_path.c_str());
    return run;
}
