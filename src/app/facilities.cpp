#include "app/facilities.hpp"

#include "notice/updater_facility.hpp"
#include "shell/core_facilities.hpp"
#include "shell/opener.hpp"

namespace vellox::app {

shell::FacilityTable build_facility_table() {
  shell::FacilityTable table;
  // The updater registers first, then the opener, then the core's own facilities.
  table.add("plugin:updater|check", notice::updater_check);
  table.add("plugin:updater|download_and_install", notice::updater_download_and_install);
  shell::add_opener_facilities(table);
  shell::add_core_facilities(table);
  return table;
}

}  // namespace vellox::app
