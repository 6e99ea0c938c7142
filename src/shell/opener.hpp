#pragma once
// The opener facility: opens allowed URLs with the desktop's default handler.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "shell/access_list.hpp"
#include "shell/facility_table.hpp"

namespace vellox::shell {

void add_opener_facilities(FacilityTable& table);

// Whether `url` may be opened: it matches a "url" pattern of an allow list
// and none of a deny list, and no program was named. Otherwise the text
// "Not allowed to open url {url}" (+ " with {program}" when one was named).
[[nodiscard]] Result<> check_url_scope(const std::vector<Scope>& scopes, std::string_view url,
                                       const std::optional<std::string>& program);

}  // namespace vellox::shell
