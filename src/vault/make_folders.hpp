#pragma once
// Creates folders without following links: each folder on the way is opened
// as a folder that is not a link, from "/" down, so a link put in the way
// (also one put there while the call runs) makes the call fail instead of
// carrying the new folders elsewhere. Thread-safe.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace vellox::vault {

// The folders that one make_folders call created, outermost first. Move-only.
class MadeFolders {
 public:
  // Removes the created folders again, innermost first, each only while it is
  // empty; through the folder that held it, so no link is followed.
  void undo();

 private:
  friend Result<MadeFolders> make_folders(const std::filesystem::path& folder);

  struct Made {
    UniqueFd parent;  // the folder that holds it, opened as a path
    std::string name;
  };
  std::vector<Made> made_;
};

// Creates the absolute folder `folder` and every missing folder above it; an
// existing folder is no error. A link or a file in the way fails with the
// system's text ("Too many levels of symbolic links", "Not a directory").
[[nodiscard]] Result<MadeFolders> make_folders(const std::filesystem::path& folder);

}  // namespace vellox::vault
