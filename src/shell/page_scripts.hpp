#pragma once
// Scripts the desktop front-end adds to every page at document start.

#include <string>
#include <string_view>

namespace vellox::shell {

// Tells the page's transport its window label (as a JSON string, never pasted raw).
[[nodiscard]] std::string window_label_script(std::string_view label);

// The opener's link rule: a click on an http, https, mailto or tel link that
// targets "_blank" (or any such link with Ctrl or Shift held) goes to
// "plugin:opener|open_url" instead of navigating the page. Primary button
// only; Alt, Meta and clicks the page already handled are left alone.
[[nodiscard]] std::string_view opener_link_script();

}  // namespace vellox::shell
