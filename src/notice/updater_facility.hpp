#pragma once
// The shell's updater facility: the pages' "plugin:updater|check" and
// "plugin:updater|download_and_install". Both answer later from a thread of
// their own, so neither the event-loop thread nor the runtime waits on the
// network.
//
//   check: no arguments → null, or {"version", "currentVersion", "date", "body"}.
//   download_and_install: {"onEvent": <channel>, "version"?: text} → null once
//     the new program file is in place; the channel receives, in order,
//     {"event":"Started","data":{"contentLength"?: n}}, {"event":"Progress",
//     "data":{"chunkLength": n}} per piece, and {"event":"Finished"}.
//     With "version", the update server must still offer exactly that version.
// Failures reject with a display text; the program file is then unchanged.

#include "notice/updater.hpp"
#include "shell/facility_table.hpp"

namespace vellox::notice {

// The facilities as the shell registers them: the configured endpoint and key
// (environment overrides applied), the extra certificate authority of
// VELLOX_CA_BUNDLE, the running version, this build's platform and the
// program file recorded at start.
void updater_check(shell::FacilityCall call);
void updater_download_and_install(shell::FacilityCall call);

// The same with the settings given.
void answer_update_check(shell::FacilityCall call, UpdaterSettings settings);
void answer_download_and_install(shell::FacilityCall call, UpdaterSettings settings);

}  // namespace vellox::notice
