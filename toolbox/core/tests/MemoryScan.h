// Tests: looks through the writable memory of the test process (heap, stacks, anonymous and library data mappings,
// what a core dump would hold of it) for a secret, in 8-bit form and in UTF-16, letter case ignored. The secret is
// kept masked (each byte XOR a key, masked when the test is compiled), so the test's own memory never holds it in
// the clear: it is typed one key at a time and compared one byte at a time.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Toolbox37::testsupport {

inline constexpr uint8_t kSecretMask = 0xA5;

template <size_t N>
struct MaskedSecret {
  std::array<uint8_t, N - 1> bytes{};
  static constexpr size_t size() { return N - 1; }
  // The i-th character in the clear (only ever one at a time).
  char At(size_t i) const { return static_cast<char>(bytes[i] ^ kSecretMask); }
};

// A masked secret from a literal; consteval: the literal itself does not reach the program.
template <size_t N>
consteval MaskedSecret<N> Mask(const char (&text)[N]) {
  MaskedSecret<N> secret;
  for (size_t i = 0; i + 1 < N; ++i) secret.bytes[i] = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ kSecretMask);
  return secret;
}

// Where a copy was found: the mapping (its line of /proc/self/maps), the address and the form.
struct SecretCopy {
  std::string mapping;
  uintptr_t address = 0;
  const char* form = "";
};

namespace detail {
inline uint8_t FoldAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
}  // namespace detail

// Every copy of the secret in the process's readable and writable mappings. Nothing is taken from the heap until
// the scan is over (memory given back would be reused and the copies in it overwritten): the list of mappings, the
// buffer and the places found live in mappings of the scan's own, which it passes over. Mappings larger than 1 GiB
// (a sanitizer's shadow memory) are passed over too.
template <size_t N>
std::vector<SecretCopy> FindSecretInMemory(const MaskedSecret<N>& secret) {
  struct Region {
    uintptr_t begin, end;
    size_t line;  // offset of its line in the maps text
  };
  struct Hit {
    uintptr_t address;
    size_t region;
    bool wide;
  };
  constexpr size_t kMapsBytes = 1 << 20, kMaxRegions = 8192, kMaxHits = 256;
  constexpr size_t kScratch = kMapsBytes + kMaxRegions * sizeof(Region) + kMaxHits * sizeof(Hit);
  void* scratch = ::mmap(nullptr, kScratch, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (scratch == MAP_FAILED) return {{"no memory for the scan", 0, "none"}};
  char* maps = static_cast<char*>(scratch);
  auto* regions = reinterpret_cast<Region*>(maps + kMapsBytes);
  auto* hits = reinterpret_cast<Hit*>(regions + kMaxRegions);
  const auto own = reinterpret_cast<uintptr_t>(scratch);

  size_t mapsSize = 0;
  if (const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC); fd >= 0) {
    for (ssize_t got; mapsSize + 1 < kMapsBytes && (got = ::read(fd, maps + mapsSize, kMapsBytes - 1 - mapsSize)) > 0;)
      mapsSize += static_cast<size_t>(got);
    ::close(fd);
  }
  maps[mapsSize] = '\0';
  size_t regionCount = 0;
  for (size_t at = 0; at < mapsSize && regionCount < kMaxRegions;) {
    size_t end = at;
    while (end < mapsSize && maps[end] != '\n') ++end;
    maps[end] = '\0';
    unsigned long begin = 0, stop = 0;
    char perms[8] = {};
    if (std::sscanf(maps + at, "%lx-%lx %7s", &begin, &stop, perms) == 3 && perms[0] == 'r' && perms[1] == 'w' &&
        stop - begin <= (1ul << 30) && begin != own)
      regions[regionCount++] = {begin, stop, at};
    at = end + 1;
  }

  size_t hitCount = 0;
  constexpr size_t n = MaskedSecret<N>::size();
  const uint8_t first = detail::FoldAscii(static_cast<uint8_t>(secret.At(0)));
  const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  for (size_t r = 0; mem >= 0 && r < regionCount; ++r) {
    const size_t length = regions[r].end - regions[r].begin;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) continue;
    auto* buffer = static_cast<uint8_t*>(mapped);
    for (size_t at = 0; at < length;) {  // pages that cannot be read stay zero
      const ssize_t got = ::pread(mem, buffer + at, length - at, static_cast<off_t>(regions[r].begin + at));
      at += got > 0 ? static_cast<size_t>(got) : 4096;
    }
    for (size_t i = 0; i < length && hitCount + 2 <= kMaxHits; ++i) {
      if (detail::FoldAscii(buffer[i]) != first) continue;
      bool narrow = i + n <= length, wide = i + 2 * n <= length;
      for (size_t j = 1; j < n && (narrow || wide); ++j) {
        const uint8_t c = detail::FoldAscii(static_cast<uint8_t>(secret.At(j)));
        narrow = narrow && detail::FoldAscii(buffer[i + j]) == c;
        wide = wide && detail::FoldAscii(buffer[i + 2 * j]) == c && buffer[i + 2 * j - 1] == 0;
      }
      wide = wide && buffer[i + 2 * n - 1] == 0;
      if (narrow) hits[hitCount++] = {regions[r].begin + i, r, false};
      if (wide) hits[hitCount++] = {regions[r].begin + i, r, true};
    }
    ::munmap(mapped, length);
  }
  std::vector<SecretCopy> copies;
  if (mem < 0) copies.push_back({"/proc/self/mem cannot be opened", 0, "none"});
  else ::close(mem);
  for (size_t h = 0; h < hitCount; ++h)
    copies.push_back({maps + regions[hits[h].region].line, hits[h].address, hits[h].wide ? "UTF-16" : "8-bit"});
  ::munmap(scratch, kScratch);
  return copies;
}

// The copies for a test's failure message.
inline std::string Describe(const std::vector<SecretCopy>& copies) {
  std::string text;
  for (const SecretCopy& c : copies) {
    char address[32];
    std::snprintf(address, sizeof address, "%#lx", static_cast<unsigned long>(c.address));
    text += std::string(c.form) + " at " + address + " in " + c.mapping + "\n";
  }
  return text;
}

}  // namespace Toolbox37::testsupport
