// Whole processes as the benchmarks start and time them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Starts program with args in this process's environment, with MXB_DEVICE naming device when one
// is given, and with standard output to /dev/null when quiet. 0 when it did not start.
pid_t SpawnProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& device = {}, bool quiet = false);

// Milliseconds from the start of such a run to its end; -1 when it did not start or did not
// exit with 0. (The peak memory of a child is measured by bench/run-all with /usr/bin/time: a
// spawned child's own accounting starts from this process's memory.)
double TimeRun(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& device = {}, bool quiet = false);

double Median(std::vector<double> values);

// What a shell command prints on its standard output.
std::string CommandOutput(const std::string& command);
// The peak memory of one run of a shell command in MiB, as /usr/bin/time counts it (the child
// alone: a spawned child's own count starts with its parent's pages), with MXB_DEVICE naming
// device when one is given; -1 without /usr/bin/time.
double PeakMiB(const std::string& command, const std::filesystem::path& device);
