#pragma once
// Hands a folder to the system's file manager. Linux: `xdg-open` found on PATH,
// started from an argument vector (never through a shell), not waited for;
// a background thread reaps the child when it ends. Thread-safe.

#include <filesystem>

#include "core/result.hpp"

namespace vellox::vault {

// Starts the file manager on `folder`. Fails with the system's text when the program cannot start.
[[nodiscard]] Result<> open_folder_in_file_manager(const std::filesystem::path& folder);

}  // namespace vellox::vault
