/*
 * Connects the vault's command names to the functions that do the work. Each handler reads its
 * text arguments in order, answers with the error of the first that fails, and calls the vault
 * function only when it has them all; to_answer turns the result into the reply. The command names
 * and argument keys are matched as text, so a change here must be made in the callers too.
 */
#include "vault/commands.hpp"

#include "core/command_table.hpp"
#include "vault/init_vault.hpp"
#include "vault/vault_items.hpp"

namespace vellox::vault {

void register_commands(core::CommandTable& table) {
  table.add("init_vault", [](core::Call& call) -> core::Answer {
    auto path = call.text("vaultPath");
    if (!path) return path.error();
    // The app is passed as the event sink, which the vault's watcher goes on using after this
    // command has answered.
    return core::to_answer(init_vault(call.vault_state(), call.app(), *path));
  });
  table.add("create_folder", [](core::Call& call) -> core::Answer {
    auto parent = call.text("parentPath");
    if (!parent) return parent.error();
    auto name = call.text("name");
    if (!name) return name.error();
    return core::to_answer(create_folder(call.vault_state(), *parent, *name));
  });
  table.add("rename_item", [](core::Call& call) -> core::Answer {
    auto rel = call.text("relPath");
    if (!rel) return rel.error();
    auto name = call.text("newName");
    if (!name) return name.error();
    return core::to_answer(rename_item(call.vault_state(), *rel, *name));
  });
  table.add("move_item", [](core::Call& call) -> core::Answer {
    auto rel = call.text("relPath");
    if (!rel) return rel.error();
    auto parent = call.text("newParent");
    if (!parent) return parent.error();
    return core::to_answer(move_item(call.vault_state(), *rel, *parent));
  });
  table.add("delete_item", [](core::Call& call) -> core::Answer {
    auto rel = call.text("relPath");
    if (!rel) return rel.error();
    return core::to_answer(delete_item(call.vault_state(), *rel));
  });
  table.add("open_in_finder", [](core::Call& call) -> core::Answer {
    auto rel = call.text("relPath");
    if (!rel) return rel.error();
    return core::to_answer(open_in_finder(call.vault_state(), *rel));
  });
}

}  // namespace vellox::vault
