/*
 * Checks a minisign signature over an open descriptor by one of two routes, chosen by whether the
 * signature is prehashed. The prehashed route feeds the file through a hasher and checks the
 * digest; the legacy route maps the whole file and checks its bytes. Both read by absolute offset,
 * so the descriptor's current position neither matters nor moves.
 */
#include "notice/signed_file.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vellox::notice {
namespace {

Error read_failure() {
  return Error{fmt::format("cannot read the downloaded update ({})", std::strerror(errno))};
}

Result<MinisignPrehash> hash_file(int fd) {
  MinisignHasher hasher;
  std::array<char, 64 * 1024> piece{};
  off_t offset = 0;
  while (true) {
    ssize_t n = ::pread(fd, piece.data(), piece.size(), offset);
    // A signal that arrives before any byte is read is no failure; the same offset is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return read_failure();
    if (n == 0) return hasher.finish();
    hasher.update(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    // Advances by what was read, not by the buffer size: after a short read of 1000 bytes the next
    // starts at 1000, and only a read of 0 ends the file.
    offset += n;
  }
}

// A read-only mapping of a whole file, unmapped when dropped.
class Mapping {
 public:
  explicit Mapping(std::size_t size) : size_(size) {}
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  // A mapping that failed or was never attempted still holds MAP_FAILED, which must not reach
  // munmap.
  ~Mapping() {
    if (data_ != MAP_FAILED) ::munmap(data_, size_);
  }
  [[nodiscard]] bool map(int fd) {
    data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data_ == MAP_FAILED) return false;
    ::madvise(data_, size_, MADV_SEQUENTIAL);
    return true;
  }
  [[nodiscard]] std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  std::size_t size_;
  void* data_ = MAP_FAILED;
};

Result<> verify_legacy(const MinisignPublicKey& key, const MinisignSignature& signature, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return read_failure();
  // An empty file cannot be mapped.
  if (info.st_size == 0) return verify_minisign(key, signature, {});
  Mapping mapping(static_cast<std::size_t>(info.st_size));
  if (!mapping.map(fd)) return read_failure();
  return verify_minisign(key, signature, mapping.bytes());
}

}  // namespace

Result<> verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                              int fd) {
  if (!signature.prehashed) return verify_legacy(key, signature, fd);
  auto prehash = hash_file(fd);
  if (!prehash) return prehash.error();
  return verify_minisign_prehash(key, signature, *prehash);
}

}  // namespace vellox::notice
