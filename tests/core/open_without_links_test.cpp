// Opening by a path that holds no link, walked by the kernel and one folder at
// a time: a link anywhere on the way is refused and creates nothing, and a
// file that must be a regular one is never waited on when it is a FIFO, a
// socket or a device.

#include "core/open_without_links.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "support/answer_within.hpp"
#include "support/fifo.hpp"
#include "support/pty_pair.hpp"

namespace vellox::core {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder with plain files, a subfolder and links of several kinds.
class OpenWithoutLinksTest : public ::testing::Test {
 protected:
  OpenWithoutLinksTest() {
    std::random_device random;
    // The temporary folder may itself be reached through a link, and then even the plain cases
    // would end in ELOOP. Resolving it first leaves only the links made below on the way. The
    // random number keeps test processes running at once apart.
    dir_ = fs::weakly_canonical(fs::temp_directory_path()) /
           ("vellox_open_without_links_" + std::to_string(random()));
    fs::create_directories(dir_ / "d");
    std::ofstream(dir_ / "f") << "f";
    std::ofstream(dir_ / "d" / "g") << "g";
    fs::create_symlink(dir_ / "f", dir_ / "link to f");
    fs::create_directory_symlink(dir_ / "d", dir_ / "link to d");
    fs::create_symlink("d", dir_ / "relative link to d");
    // The target is never made: an open with O_CREAT that followed this link would create it, and
    // its presence would show that.
    fs::create_symlink(dir_ / "made through a link", dir_ / "leads nowhere");
  }
  // remove_all deletes a link itself and does not follow it.
  ~OpenWithoutLinksTest() override { fs::remove_all(dir_); }

  fs::path dir_;
};

struct Case {
  std::string name;
  std::string path;  // under the test's folder; an absolute one as it is
  int flags;
  int error;  // 0: opens
};

TEST_F(OpenWithoutLinksTest, BothWalksRefuseALinkAnywhereOnTheWayAndCreateNothingThroughOne) {
  const std::vector<Case> cases = {
      {"a file", "f", O_RDONLY, 0},
      {"a file in a folder", "d/g", O_RDONLY, 0},
      {"a folder as a path", "d", O_PATH | O_DIRECTORY, 0},
      {"a new file", "d/new", O_WRONLY | O_CREAT | O_EXCL, 0},
      {"a link as the file", "link to f", O_RDONLY, ELOOP},
      {"a link as the file, as a path", "link to f", O_PATH, ELOOP},
      {"a link on the way", "link to d/g", O_RDONLY, ELOOP},
      {"a relative link on the way", "relative link to d/g", O_RDONLY, ELOOP},
      {"a link as the folder", "link to d", O_PATH | O_DIRECTORY, ELOOP},
      {"created through a link that leads nowhere", "leads nowhere", O_WRONLY | O_CREAT, ELOOP},
      {"a file under a file", "f/x", O_RDONLY, ENOTDIR},
      {"a missing file", "d/missing", O_RDONLY, ENOENT},
      {"a \"..\" component", "d/../f", O_RDONLY, EINVAL},
  };
  for (const LinkFreeWalk walk : {LinkFreeWalk::Kernel, LinkFreeWalk::ByFolder}) {
    const bool by_kernel = walk == LinkFreeWalk::Kernel;
    // Opening / as a path asks for little more than the system call itself, so ENOSYS here means
    // the kernel lacks it. The loop then goes on with the walk by folder.
    if (by_kernel && !open_without_links("/", O_PATH, 0, walk) && errno == ENOSYS) {
      std::cout << "the kernel has no openat2: only the walk by folder is tested\n";
      continue;
    }
    for (const auto& c : cases) {
      SCOPED_TRACE((by_kernel ? "kernel: " : "by folder: ") + c.name);
      // O_EXCL fails on an existing file, so what the first walk created must go before the
      // second. A missing file is no error for remove.
      fs::remove(dir_ / "d" / "new");
      errno = 0;
      const UniqueFd fd = open_without_links(dir_ / c.path, c.flags, 0644, walk);
      // A successful call may leave any errno behind, so it is read only when there is no
      // descriptor; 0 stands for success as in the table.
      EXPECT_EQ(fd ? 0 : errno, c.error) << std::strerror(errno);
    }
    EXPECT_FALSE(fs::exists(dir_ / "made through a link"));
    // A relative path gets EINVAL from both walks, the same answer as a ".." component.
    EXPECT_EQ(open_without_links("relative/f", O_RDONLY, 0, walk).get(), -1);
    EXPECT_EQ(errno, EINVAL);
  }
}

// A bound UNIX socket at `path`, kept while it lives.
class BoundSocket {
 public:
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the size less one keep the path ended by a null character. A longer
    // path would be cut short and bound under another name, so the test's folder must have a short
    // one.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  [[nodiscard]] bool bound() const { return bound_; }

 private:
  UniqueFd fd_;
  bool bound_ = false;
};

TEST_F(OpenWithoutLinksTest, ARegularFileIsOpenedAndAnythingElseRefusedWithoutWaitingOnIt) {
  testing::make_fifo(dir_ / "fifo");
  const BoundSocket socket(dir_ / "socket");
  ASSERT_TRUE(socket.bound());
  testing::PtyPair pty;
  struct RegularCase {
    std::string name;
    fs::path path;
    int flags;
    std::string answer;  // "" when it opens
  };
  // A plain open answers ENXIO for a socket, and for a FIFO opened with O_WRONLY | O_NONBLOCK
  // while nobody reads it. Both are expected to give the same text as the other special files.
  const std::vector<RegularCase> cases = {
      {"a file", dir_ / "f", O_RDONLY, ""},
      {"a file to append to", dir_ / "f", O_RDWR | O_APPEND | O_CREAT, ""},
      {"a file made", dir_ / "d" / "made", O_RDWR | O_APPEND | O_CREAT, ""},
      {"a FIFO to read", dir_ / "fifo", O_RDONLY, "Not a regular file"},
      {"a FIFO to append to", dir_ / "fifo", O_WRONLY | O_APPEND | O_CREAT, "Not a regular file"},
      {"a socket", dir_ / "socket", O_RDONLY, "Not a regular file"},
      {"a terminal device", pty.path(), O_RDWR, "Not a regular file"},
      {"a folder", dir_ / "d", O_RDONLY, "Is a directory"},
      {"a link", dir_ / "link to f", O_RDONLY, "Too many levels of symbolic links"},
      {"a missing file", dir_ / "missing", O_RDONLY, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening a FIFO can block until its other end is opened, which would hang the test; the
    // second function is there to wake the FIFO.
    const auto opened =
        testing::answer_within([&] { return open_regular_file(c.path, c.flags, 0644); },
                               [&] { testing::wake_fifo(dir_ / "fifo"); });
    EXPECT_EQ(opened ? "" : opened.error().text, c.answer);
    if (opened) {
      // The descriptor handed back must be a blocking one, so that later reads and writes behave
      // as on a plainly opened file.
      EXPECT_EQ(::fcntl(opened->get(), F_GETFL) & O_NONBLOCK, 0);
    }
  }
  EXPECT_TRUE(fs::is_regular_file(dir_ / "d" / "made"));
}

}  // namespace
}  // namespace vellox::core
