#include "vault/metadata_name.hpp"

#include <nlohmann/json.hpp>

#include "records/generic_json.hpp"
#include "vault/vault_files.hpp"

namespace vellox::vault {

void update_metadata_name(const std::filesystem::path& folder, const std::string& name) {
  const auto file = folder / "metadata.json";
  if (!exists_at(file)) return;
  auto text = read_text_file(file);
  if (!text) return;
  try {
    auto value = nlohmann::json::parse(*text);  // sorted keys; the last of repeated keys wins
    if (value.is_null()) value = nlohmann::json::object();
    if (!value.is_object()) return;
    value["name"] = name;
    (void)write_file_atomically(file,
                                records::generic_to_json(value, records::JsonStyle::Indented));
  } catch (const nlohmann::json::exception&) {
    // Not JSON (or not writable as such): the file stays as it is.
  }
}

}  // namespace vellox::vault
