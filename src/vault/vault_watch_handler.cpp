/*
 * Passes each report through a chain of filters, by error flag, kind, rename source and paths, and
 * emits one event without details for a report that survives them all.
 */
#include "vault/vault_watch_handler.hpp"

#include <string>

#include "vault/vault_files.hpp"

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
  if (report.kind == WatchKind::RenamedTo &&
      is_temporary_name(report.renamed_from.filename().string())) {
    return;  // an atomic rewrite of the target: its contents changed
  }
  // One matching path drops the whole report, whatever its other paths are.
  for (const auto& path : report.paths) {
    if (path.string().find(".lumadorix") != std::string::npos) return;
    if (path.filename() == "log.jsonl") return;
    if (is_temporary_name(path.filename().string())) return;
  }
  events.emit("vault-changed", "null");
}

}  // namespace vellox::vault
