// The benchmark programs' entry, for those without options of their own.

#include "benchrun.h"

int main(int argc, char** argv) { return run_benchmarks(argc, argv); }
