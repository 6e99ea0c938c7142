#pragma once
// What the desktop front-end hands a window's page: one JSON message at a
// time, to the page transport's `window.__velloxReceive`. Main thread only.

#include <webkit2/webkit2.h>

#include <string>

namespace vellox::shell::desktop {

// Hands `message` to the page as a string argument: data, never script
// source. `done` (with `data`) runs on the main loop once the page has taken it.
void send_to_page(WebKitWebView* view, const std::string& message,
                  GAsyncReadyCallback done = nullptr, gpointer data = nullptr);

}  // namespace vellox::shell::desktop
