#include "vault/vault_watch_handler.hpp"

#include <string>

namespace vellox::vault {

void vault_watch_handler(const WatchReport& report, core::EventSink& events) {
  if (report.is_error) return;
  switch (report.kind) {
    case WatchKind::Created:
    case WatchKind::Removed:
    case WatchKind::RenamedFrom:
    case WatchKind::RenamedTo:
      break;
    default:
      return;
  }
  for (const auto& path : report.paths) {
    if (path.string().find(".lumadorix") != std::string::npos) return;
    if (path.filename() == "log.jsonl") return;
  }
  events.emit("vault-changed", "null");
}

}  // namespace vellox::vault
