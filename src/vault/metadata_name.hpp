#pragma once
// Sets the display name in a session folder's metadata.json after a rename or
// a save: the file is read as generic JSON; an object gets its "name" member
// set (added when missing, every other member kept), null becomes an object
// holding only "name", any other value leaves the file as it is. The value is
// written back whole (atomically), indented by two spaces, keys sorted, with
// no line end after it. Every failure leaves the file as it was and is not
// reported.

#include <filesystem>
#include <string>

namespace vellox::vault {

void update_metadata_name(const std::filesystem::path& folder, const std::string& name);

}  // namespace vellox::vault
