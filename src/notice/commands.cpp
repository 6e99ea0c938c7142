#include "notice/commands.hpp"

#include "core/command_table.hpp"

namespace vellox::notice {

void register_commands(core::CommandTable& /*table*/) {}

}  // namespace vellox::notice
