/*
 * Supplies two page scripts: one fixes the window's label, the other diverts link clicks to the
 * opener.
 */
#include "shell/page_scripts.hpp"

#include <nlohmann/json.hpp>

namespace vellox::shell {

// The dump escapes quotes, backslashes and non-ASCII characters, so the label stays inside its
// string literal. defineProperty also leaves the property non-configurable by default, so page
// code cannot redefine it.
std::string window_label_script(std::string_view label) {
  return "Object.defineProperty(window, '__VELLOX_WINDOW_LABEL__', {value: " +
         nlohmann::json(label).dump(-1, ' ', true) + ", writable: false});";
}

// The event's composed path is walked from the clicked element outwards, so a click on an image
// inside a link still finds the link.
std::string_view opener_link_script() {
  return R"js((function () {
  var schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === "A") { anchor = path[i]; break; }
    }
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try { url = new URL(anchor.href); } catch (e) { return; }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers.ipc) return;
    handlers.ipc.postMessage(JSON.stringify({ id: 0, cmd: "plugin:opener|open_url", args: { url: url.toString() } }));
  });
})();)js";
}

}  // namespace vellox::shell
