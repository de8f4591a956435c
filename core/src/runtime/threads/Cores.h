#pragma once
// The number of cores the program uses, which sizes the default worker pool. Declared with the
// threads that size themselves by it; defined with the special settings, whose value it reads first.

// In order: the special setting "threading/number_of_cores" when nonzero; else the environment
// variable "NUMBER_OF_PROCESSORS" when it holds a positive decimal number; else the processors the
// process may run on (platform::ProcessorsAvailable). Never above kMaxCores. The first nonzero
// answer is kept; each look-up writes "using N cores" to standard error. Returns at least 1. Thread-safe.
unsigned GetNumberOfCores();

// A larger configured count is taken as this many.
constexpr unsigned kMaxCores = 256;

// Forgets the kept answer, so that the next call looks again. For tests only.
void ForgetNumberOfCores();
