#include "vault/commands.hpp"

#include "core/command_table.hpp"

namespace vellox::vault {

void register_commands(core::CommandTable& /*table*/) {}

}  // namespace vellox::vault
