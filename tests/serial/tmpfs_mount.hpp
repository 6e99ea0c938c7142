#pragma once
// A small tmpfs mounted over a test folder for as long as the object lives:
// a disk that fills up after `size` bytes, or one that refuses every write.
// Mounting needs privileges; `mounted()` says whether it worked.

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace vellox::serial::testing {

class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& at, const std::string& options, bool read_only = false)
      : at_(at) {
    std::filesystem::create_directories(at_);
    mounted_ =
        ::mount("tmpfs", at_.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  [[nodiscard]] bool mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace vellox::serial::testing
