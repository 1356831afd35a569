// The data file validator's checksum of a file with many keys (sections of 10 keys, values of about 20
// characters): loading the file and checking its stored checksum. The work grows linearly with the file (the
// fitted complexity is reported); goal: 40,000 keys well under one second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

#include "filecheck/JWV_0001.h"

namespace {

// A validated data file of `keys` keys besides "[AboutFile]", stamped once by the validator.
std::string MakeFile(const QTemporaryDir& folder, int64_t keys) {
  const std::string path = folder.path().toStdString() + "/limits_" + std::to_string(keys) + ".lim";
  std::ofstream out(path, std::ios::binary);
  out << "[AboutFile]\r\nFormat= JWV_0001\r\nChecksum= \r\nDescription= Limits\r\nReleaseDate= \r\nApprovedBy= \r\n"
         "Comments= \r\nCompatibleAppName= Tester.exe\r\nCompatibleAppVersions= 1.05\r\n";
  for (int64_t k = 0; k < keys; ++k) {
    if (k % 10 == 0) out << "[Limits" << k / 10 << "]\r\n";
    out << "Limit" << k << "= " << 1000 + k * 7 << " {" << k % 97 << ".5}\r\n";
  }
  out.close();
  Chk15_01::JWV_0001 validator;
  if (!validator.File_(path) || !validator.MakeValidCur_()) std::abort();
  return path;
}

void BM_LoadAndCheckChecksum(benchmark::State& state) {
  QTemporaryDir folder;
  const std::string path = MakeFile(folder, state.range(0));
  Chk15_01::JWV_0001 validator;
  for (auto _ : state) {
    if (!validator.File_(path) || !validator.ChecksumValidCur_()) state.SkipWithError("checksum not valid");
  }
  state.SetComplexityN(state.range(0));
  state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadAndCheckChecksum)
    ->RangeMultiplier(4)
    ->Range(2500, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Many sections of one name: every one of them finds the first header of that name and hashes its body again. A
// file of n lines: n / 2 keys under "[Limits]", then n / 2 more "[Limits]" headers (n = 8,000 is a file of about
// 100 KB). The work grows linearly with the file; goal: 16,000 lines well under one second.
void BM_RepeatedSectionNames(benchmark::State& state) {
  QTemporaryDir folder;
  const int64_t lines = state.range(0);
  const std::string path = folder.path().toStdString() + "/repeated_" + std::to_string(lines) + ".lim";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[AboutFile]\r\nFormat= JWV_0001\r\nChecksum= \r\nDescription= Limits\r\nReleaseDate= \r\n"
           "ApprovedBy= \r\nComments= \r\nCompatibleAppName= Tester.exe\r\nCompatibleAppVersions= 1.05\r\n"
           "[Limits]\r\n";
    for (int64_t k = 0; k < lines / 2; ++k) out << "Limit" << k << "= " << 1000 + k * 7 << "\r\n";
    for (int64_t k = 0; k < lines / 2; ++k) out << "[Limits]\r\n";
  }
  Chk15_01::JWV_0001 validator;
  if (!validator.File_(path) || !validator.MakeValidCur_()) std::abort();
  for (auto _ : state) {
    if (!validator.File_(path) || !validator.ChecksumValidCur_()) state.SkipWithError("checksum not valid");
  }
  state.SetComplexityN(lines);
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_RepeatedSectionNames)
    ->RangeMultiplier(4)
    ->Range(1000, 16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
