#pragma once
// Runs the benchmarks as Google Benchmark's own entry does, except that the result is 1 when a
// benchmark ended with an error or none ran, so a run that could not measure (no game data, a
// client that did not start, a map that cannot be read, a filter that matches nothing) is not
// taken for one that did.

int run_benchmarks(int argc, char** argv);
